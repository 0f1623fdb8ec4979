/*
 * Reads a file in one go by streaming its buffer into a string; a failed open or a bad stream
 * gives false.
 */
#include "csv/whole_file.h"

#include <fstream>
#include <sstream>

namespace orrindale {

bool ReadWholeFile(const std::filesystem::path& file, std::string& bytes) {
    bytes.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = std::move(s).str();
    return !in.bad();
}

}  // namespace orrindale
