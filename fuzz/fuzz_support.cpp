/*
 * Scratch-file and path helpers for the fuzz targets. ScratchDir makes one folder for this process
 * on its first call and registers the folder's removal at exit. WriteScratchFile writes input
 * bytes into that folder through WriteFile. Crash turns a broken invariant into an abort.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace orrindale::fuzz {

namespace fs = std::filesystem;

namespace {

void RemoveScratchDir() {
    std::error_code ec;
    fs::remove_all(ScratchDir(), ec);
}

}  // namespace

const std::string& ScratchDir() {
    // The process id in the name keeps fuzz processes that run side by side out of each other's
    // files. create_directories has no error_code here, so a folder that cannot be made throws on
    // the first call.
    static const std::string dir = [] {
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path path = base / ("orrindale-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(path);
        return path.string();
    }();
    // Registered once, on the first call, after the folder exists. RemoveScratchDir passes an
    // error_code, so a failed removal at exit does not throw.
    static const bool cleanup = [] { return std::atexit(RemoveScratchDir) == 0; }();
    (void)cleanup;
    return dir;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream is closed before it is tested, so a write that fails only on the final flush is
    // still reported.
    out.close();
    if (!out) throw std::runtime_error("cannot write the scratch file " + path);
}

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::string path = (fs::path(ScratchDir()) / name).string();
    WriteFile(path, data, size);
    return path;
}

std::string BuildPath(const std::string& relative) {
    return (fs::path(ORRINDALE_FUZZ_BINARY_DIR) / relative).string();
}

std::string SourcePath(const std::string& relative) {
    return (fs::path(ORRINDALE_FUZZ_SOURCE_DIR) / relative).string();
}

void Crash(const std::string& what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
    std::fflush(stderr);
    // abort rather than exit, so libFuzzer counts the run as a crash and keeps the input.
    std::abort();
}

}  // namespace orrindale::fuzz
