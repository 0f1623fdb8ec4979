/*
 * Helpers that build compressed test input in memory. Gzip deflates a string into gzip format with
 * one zlib call. WriteZip uses libzip to create a zip archive in a TempDir from (name, bytes)
 * pairs. Both throw std::runtime_error when the library reports a failure.
 */
#pragma once

#include <zip.h>
#include <zlib.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace orrindale::test {

// The bytes of a gzip file holding data.
inline std::string Gzip(const std::string& data) {
    z_stream z{};
    // A window size of 15 + 16 asks zlib for a gzip header and trailer instead of the zlib
    // wrapper.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // The output buffer is sized from deflateBound plus a margin, so a single Z_FINISH call can
    // write everything.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // Z_STREAM_END is returned only if the whole stream fit in the buffer; any other code means
    // the output is incomplete.
    int rc = deflate(&z, Z_FINISH);
    // The buffer is cut to the bytes actually written and the stream is freed before the result is
    // checked, so the error path leaks nothing.
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

// Writes a .zip in dir holding the members (name, bytes), deflated unless stored; returns its path.
inline std::filesystem::path WriteZip(const TempDir& dir, const std::string& name,
                                      const std::vector<std::pair<std::string, std::string>>& members,
                                      bool stored = false) {
    std::filesystem::path path = dir.path() / name;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip_open");
    for (const auto& [member, bytes] : members) {
        // The last argument 0 means libzip does not free the buffer. The bytes are read when
        // zip_close runs, so members must stay alive until then, which they do for the whole call.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_int64_t index = zip_file_add(archive, member.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error("zip_file_add");
        // The method is set per member: stored copies the bytes as they are, otherwise they are
        // deflated.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // Nothing is written to disk until zip_close, so a failure to write shows up here.
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
    return path;
}

}  // namespace orrindale::test
