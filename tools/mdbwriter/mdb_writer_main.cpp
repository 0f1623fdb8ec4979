// orrindale-mdbwriter SOURCE_DIR OUTPUT.mdb
// Builds a Jet 4 Access database from a folder of CSV table sources (one <Table>.csv each).
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "csv_table_reader.h"
#include "jet4_writer.h"

namespace fs = std::filesystem;
using namespace orrindale::mdbwriter;

int main(int argc, char** argv) {
    // A wrong argument count exits with 2, distinct from the 1 returned for any failure below.
    if (argc != 3) {
        std::fprintf(stderr, "usage: orrindale-mdbwriter SOURCE_DIR OUTPUT.mdb\n");
        return 2;
    }
    try {
        fs::path source = argv[1];
        std::error_code ec;
        // The error_code overload makes a missing or unreadable path report as not a folder
        // instead of throwing a filesystem error.
        if (!fs::is_directory(source, ec)) throw std::runtime_error(source.string() + ": not a folder");
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(source)) {
            if (entry.is_regular_file() && entry.path().extension() == ".csv") files.push_back(entry.path());
        }
        if (files.empty()) throw std::runtime_error(source.string() + ": no .csv table sources");
        // Sorting fixes the table order in the database, since directory iteration order is
        // unspecified.
        std::sort(files.begin(), files.end());

        Jet4Writer writer;
        std::vector<Value> row;
        // AddTable switches the writer's current table, so each file's rows must all be added
        // before the next file's table starts.
        for (const fs::path& file : files) {
            CsvTableReader reader(file);
            try {
                // The file name without its extension becomes the table name, e.g. Orders.csv
                // gives Orders.
                writer.AddTable(file.stem().string(), reader.Columns());
            } catch (const std::exception& e) {
                // Rethrown with the file path so the message names the source that failed.
                throw std::runtime_error(file.string() + ": " + e.what());
            }
            while (reader.NextRow(row)) {
                try {
                    writer.AddRow(row);
                } catch (const std::exception& e) {
                    throw std::runtime_error(file.string() + ": " + e.what());
                }
            }
        }
        // Written only once, after every table and row is held in memory.
        writer.Write(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orrindale-mdbwriter: %s\n", e.what());
        return 1;
    }
    return 0;
}
