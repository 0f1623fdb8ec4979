// An ACES file's bytes through the reader: records, header, footer and error lines; then the raw
// XML of every record, its fingerprint, and every cell of every record in the three layouts,
// decoded through the demo reference databases, with a sort on the first columns.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "core/aces/data_provider.h"
#include "core/refdb/reference_databases.h"
#include "core/view/view_config.h"
#include "core/view/view_controller.h"
#include "fuzz_support.h"

namespace {

using namespace orrindale;

struct Context {
    ReferenceDatabases databases;
    DataProvider provider{&databases};
    Context() {
        databases.OpenVCdb(fuzz::BuildPath("demo/vcdb.mdb"));
        databases.OpenPCdb(fuzz::BuildPath("demo/pcdb.mdb"));
    }
};

void ReadEveryRecord(DataProvider& provider, std::size_t fileSize) {
    for (int i = 0; i < provider.Count(); ++i) {
        const AppObject& record = provider.GetRecord(i);
        if (record.StartPos() < 0 || record.Length() < 0 ||
            static_cast<std::uint64_t>(record.StartPos() + record.Length()) > fileSize)
            fuzz::Crash("record " + std::to_string(i) + " lies outside the file");
        std::string source = provider.RowSource(i);
        std::string fingerprint = record.Fingerprint(provider.Pool());
        if (fingerprint.size() != 32)
            fuzz::Crash("fingerprint of " + std::to_string(fingerprint.size()) + " chars");
    }
}

void ReadEveryCell(DataProvider& provider, ReferenceDatabases& databases) {
    for (int mode : {ViewConfig::kStandard, ViewConfig::kSeparate, ViewConfig::kReport}) {
        ViewController controller(provider, databases, mode);
        for (int row = 0; row < controller.RowCount(); ++row)
            for (int col = 1; col <= controller.ColumnCount(); ++col) controller.GetCellText(row, col);
        if (mode == ViewConfig::kReport) controller.GetNotes();
        if (mode == ViewConfig::kStandard && controller.ColumnCount() >= 2) {
            provider.SetSortColumns({SortColumn{1, false}, SortColumn{2, true}});
            provider.Sort();
            provider.SetSortColumns({});
            provider.Sort();
            controller.GetDistinctValues(1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Context* context = new Context();
    DataProvider& provider = context->provider;
    const std::string file = fuzz::WriteScratchFile("input.xml", data, size);
    try {
        provider.Load(file);
    } catch (const DataProviderError&) {
        return 0;  // a record over the reader's limits: the load stops with a message
    } catch (const std::exception& e) {
        fuzz::Crash(std::string("Load threw an exception of an unexpected type: ") + e.what());
    }
    try {
        ReadEveryRecord(provider, size);
        ReadEveryCell(provider, context->databases);
    } catch (const std::exception& e) {
        fuzz::Crash(std::string("reading the loaded records threw: ") + e.what());
    }
    return 0;
}
