#pragma once

// Helpers for the Access reader and writer tests (in a namespace of their own, apart from
// other tests' helpers): a CSV reader that keeps NULL (empty unquoted
// field) apart from empty text, running a command, and the files the tests read.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "csv/csv_records.h"
#include "support/test_support.h"

namespace orrindale::access_test {

using test::BinaryDir;

using CsvCell = std::optional<std::string>;  // nullopt: an empty unquoted field
using CsvRow = std::vector<CsvCell>;

// Parses comma-separated text with LF or CR LF line ends. Throws on malformed text.
inline std::vector<CsvRow> ParseCsv(const std::string& text) {
    std::vector<CsvRow> rows;
    for (const csv::Record& record : csv::ReadRecords(text)) {
        CsvRow row;
        for (const csv::Field& field : record)
            row.push_back(field.quoted || !field.text.empty() ? CsvCell(field.text) : std::nullopt);
        rows.push_back(std::move(row));
    }
    return rows;
}

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output
};

// Runs a shell command and collects its standard output.
inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
    int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline bool HaveMdbTools() {
    return RunCommand("command -v mdb-export >/dev/null 2>&1").exitCode == 0;
}

// mdb-export of a table, dates in the reader's format and binary values as they are. Its
// warnings (types it does not know) go to standard error and are left out.
inline CommandResult MdbExport(const std::filesystem::path& file, const std::string& table) {
    const std::string format = ShellQuote("%Y-%m-%d %H:%M:%S");
    return RunCommand("mdb-export -b raw -D " + format + " -T " + format + " " + ShellQuote(file.string()) +
                      " " + ShellQuote(table) + " 2>/dev/null");
}

inline std::filesystem::path FixtureDatabase(const std::string& name) {
    return BinaryDir() / "fixtures" / (name + ".mdb");
}

inline std::filesystem::path WriterPath() {
#ifdef ORRINDALE_MDBWRITER
    return ORRINDALE_MDBWRITER;
#else
    return BinaryDir() / "tools" / "mdbwriter" / "orrindale-mdbwriter";
#endif
}

}  // namespace orrindale::access_test
