// A packed ACES file's bytes through the reader: the input is taken for a .zip, a .gz or plain XML
// by its first bytes, loaded, and the raw XML of every record read back from the unpacked copy.
// A damaged archive must end in the reader's error, never in a crash or another exception.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "core/aces/data_provider.h"
#include "fuzz_support.h"

namespace {

using namespace orrindale;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DataProvider* provider = [] {
        // Unpacked copies go to the scratch folder, not the user's cache.
        setenv("XDG_CACHE_HOME", fuzz::ScratchDir().c_str(), 1);
        return new DataProvider();
    }();
    const std::string file = fuzz::WriteScratchFile("input.pack", data, size);
    try {
        provider->Load(file);
    } catch (const DataProviderError&) {
        return 0;  // damaged, not an archive, no ACES member, or a record over the reader's limits
    } catch (const std::exception& e) {
        fuzz::Crash(std::string("Load threw an exception of an unexpected type: ") + e.what());
    }
    try {
        for (int i = provider->Count() - 1; i >= 0; --i) provider->RowSource(i);
    } catch (const DataProviderError&) {
        // The archive's damage can lie past the records read.
    } catch (const std::exception& e) {
        fuzz::Crash(std::string("reading the loaded records threw: ") + e.what());
    }
    return 0;
}
