/*
 * Gives the tests their fixed folders, whose paths are compiled in from the ORRINDALE_* macros,
 * and a scratch-folder type. TempDir picks an unused name under the system temporary folder in its
 * constructor. Write drops files into that folder, and the destructor removes the whole tree.
 * ReadFile reads a file back through ReadWholeFile and turns a failure into an exception.
 */
#include "support/test_support.h"

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>

#include <unistd.h>

#include "csv/whole_file.h"

namespace orrindale::test {

std::filesystem::path FixturesDir() {
    return ORRINDALE_FIXTURES_DIR;
}
std::filesystem::path SourceDir() {
    return ORRINDALE_SOURCE_DIR;
}
std::filesystem::path BinaryDir() {
    return ORRINDALE_BINARY_DIR;
}
std::string FixtureDatabase(const std::string& name) {
    // The database is looked for under the build folder, not FixturesDir: for name "vcdb" this
    // gives <build>/fixtures/vcdb.mdb.
    return (BinaryDir() / "fixtures" / (name + ".mdb")).string();
}
std::filesystem::path SharedDataDir() {
    return ORRINDALE_SHARED_DATA_DIR;
}

TempDir::TempDir() {
    // Shared by every TempDir of the process, so two folders made in one process differ by this
    // count even when the random part repeats.
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("orrindale-test-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++) + "-" + std::to_string(rd() % 100000));
        // create_directory returns false when the name already exists, so a clash only leads to
        // another candidate; after 100 clashes the constructor throws.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Gives the owner full rights on the folder first, so a test that removed them does not block
    // remove_all; errors go to ec because a throwing destructor would end the program.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(std::string_view name, std::string_view bytes) const {
    auto file = path_ / std::string(name);
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check after writing covers both a failed open and a failed write, since a stream that
    // did not open also fails the write.
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) throw std::runtime_error("cannot read " + file.string());
    return bytes;
}

}  // namespace orrindale::test
