// orrindale-dbgen OUTDIR
//
// Writes the CSV sources of a full-size synthetic VCdb (OUTDIR/vcdb) and PCdb (OUTDIR/pcdb) in the
// published table layouts; orrindale-mdbwriter turns each folder into an Access file. The data is
// the same on every run, and it is what orrindale-acesgen draws its identifiers from.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "synth/catalog.h"

namespace fs = std::filesystem;
using orrindale::synth::Table;

namespace {

// Writes the synthetic catalogue out as CSV files, one folder per database. main builds the
// catalogue once, then WriteDatabase clears each folder's old .csv files and calls WriteTable for
// every table. WriteTable writes a heading line of the "Name:type" columns and then one line per
// row, with AppendField quoting text fields only where needed. IsNumeric takes the type after the
// colon, so "MakeID:int" gives "int" and is numeric; a column with no colon is tested whole,
// because npos + 1 wraps to 0.
bool IsNumeric(const std::string& column) {
    const auto type = column.substr(column.find(':') + 1);
    return type == "long" || type == "int" || type == "byte" || type == "double";
}

// Numeric fields go out bare, so an empty one is an empty field (NULL). A text field is quoted
// when it is empty (so "" stays apart from NULL), has a space at either end, or holds a comma,
// quote or line break; inner quotes are doubled, so say "hi" becomes "say ""hi""" in quotes.
void AppendField(std::string& out, const std::string& value, bool numeric) {
    if (numeric) {  // empty means NULL
        out += value;
        return;
    }
    bool quote = value.empty() || value.front() == ' ' || value.back() == ' ';
    for (char ch : value)
        if (ch == ',' || ch == '"' || ch == '\n' || ch == '\r') quote = true;
    if (!quote) {
        out += value;
        return;
    }
    out += '"';
    for (char ch : value) {
        if (ch == '"') out += '"';
        out += ch;
    }
    out += '"';
}

void WriteTable(const fs::path& dir, const Table& table) {
    // The whole file is built in memory and written with a single fwrite.
    std::string out;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (i) out += ',';
        out += table.columns[i];
    }
    out += '\n';
    // The numeric flags are worked out once per table, not once per field.
    std::vector<bool> numeric;
    for (const auto& c : table.columns) numeric.push_back(IsNumeric(c));
    for (const auto& row : table.rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) out += ',';
            AppendField(out, row[i], numeric[i]);
        }
        out += '\n';
    }
    const fs::path path = dir / (table.name + ".csv");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error(path.string() + ": cannot create file: " + std::strerror(errno));
    // fclose runs even when the write came up short, so the file is always closed; either failure
    // throws.
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0 || !ok)
        throw std::runtime_error(path.string() + ": write failed: " + std::strerror(errno));
}

void WriteDatabase(const fs::path& dir, const std::vector<Table>& tables) {
    // create_directories does not fail when the folder already exists; files that are not .csv are
    // left in place.
    fs::create_directories(dir);
    // Stale tables from an older run would end up in the database too.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".csv") fs::remove(entry.path());
    for (const auto& t : tables) WriteTable(dir, t);
}

}  // namespace

int main(int argc, char** argv) {
    // An argument starting with '-' gets the usage text, so that an option is never taken as an
    // output folder.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(
            stderr,
            "usage: orrindale-dbgen OUTDIR\n"
            "Writes the CSV sources of a synthetic full-size VCdb (OUTDIR/vcdb) and PCdb (OUTDIR/pcdb).\n");
        return 2;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        // The catalogue is built before anything is written, so a bad data file throws before the
        // output folders are touched.
        const auto catalog = orrindale::synth::BuildCatalog();
        const fs::path out = argv[1];
        WriteDatabase(out / "vcdb", catalog.vcdb);
        WriteDatabase(out / "pcdb", catalog.pcdb);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Make, engine base and submodel counts come from the table rows; models and base vehicles
        // come from the catalogue's own lists.
        std::fprintf(
            stderr,
            "orrindale-dbgen: %zu makes, %zu models, %zu base vehicles, %zu engine bases, %zu submodels, "
            "%zu part types, %zu positions in %.2f s\n",
            catalog.Vcdb("Make").rows.size(), catalog.models.size(), catalog.baseVehicles.size(),
            catalog.Vcdb("EngineBase").rows.size(), catalog.Vcdb("SubModel").rows.size(),
            catalog.Pcdb("Parts").rows.size(), catalog.Pcdb("Positions").rows.size(), seconds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orrindale-dbgen: %s\n", e.what());
        return 1;
    }
}
