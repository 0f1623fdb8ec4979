// A damaged Access file through the reader: open it, read every user table whole and every cell
// of it in each form the program asks for; then open it as a VCdb and as a PCdb, read its version
// date and decode a few identifiers through it. The input is cut to a whole number of pages (of
// the size its header's version asks for), so that mutations reach past the size check.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/refdb/access_database.h"
#include "core/refdb/lookup_value.h"
#include "core/refdb/reference_databases.h"
#include "fuzz_support.h"

namespace {

using namespace orrindale;

void ReadEveryTable(const std::string& file) {
    auto db = AccessDatabase::Open(file);
    for (const std::string& name : db->TableNames()) {
        const AccessTable& table = db->Table(name);
        for (std::size_t col = 0; col < table.Columns().size(); ++col) {
            for (std::size_t row = 0; row < table.RowCount(); ++row) {
                table.IsNull(row, col);
                table.Text(row, col);
                table.Integer(row, col);
                table.DateTime(row, col);
            }
            if (table.RowCount() > 0) {
                if (auto key = table.Integer(0, col)) {
                    if (table.RowsWithKey(col, *key).empty())
                        fuzz::Crash("a key read from a row finds no row");
                }
            }
        }
    }
}

// The reference-database module over the file; files that are not of the kind asked for are
// refused with InvalidDatabaseError, damage with AccessError.
void OpenAsReference(const std::string& file) {
    ReferenceDatabases module;
    try {
        module.OpenVCdb(file);
        FormatVersionDate(module.GetVCdbVersionDate());
        for (int id : {1, 2, 118815}) {
            module.LookupBaseVehicle(id).GetText();
            module.LookupEngineBase(id).GetText();
            module.LookupTransmission(id).GetText();
            module.LookupGeneric(ek::Make, id, 0).GetText();
        }
    } catch (const InvalidDatabaseError&) {
    } catch (const AccessError&) {
    }
    try {
        module.OpenPCdb(file);
        FormatVersionDate(module.GetPCdbVersionDate());
        for (int id : {1, 22, 1896}) {
            module.LookupPartType(id).GetText();
            module.LookupPosition(id).GetText();
        }
    } catch (const InvalidDatabaseError&) {
    } catch (const AccessError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t pageSize = size > 0x14 && data[0x14] == 0 ? 2048 : 4096;
    size -= size % pageSize;
    const std::string file = fuzz::WriteScratchFile("input.mdb", data, size);
    try {
        try {
            ReadEveryTable(file);
        } catch (const AccessError&) {
        }
        OpenAsReference(file);
    } catch (const std::exception& e) {
        fuzz::Crash(std::string("exception of an unexpected type: ") + e.what());
    }
    return 0;
}
