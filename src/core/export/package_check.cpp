#include "core/export/package_check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <zip.h>

#include "core/util/text_util.h"

namespace orrindale {

namespace {

// The smallest zip: an end-of-directory record alone.
constexpr long long kSmallestZip = 22;
constexpr std::size_t kChunk = 1 << 18;
// Enough of a part's start to find its root element, and of its end to find the end tag.
constexpr std::size_t kEdge = 512;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string SystemText(int error) {
    return std::generic_category().message(error);
}

bool IsXmlPart(const std::string& name) {
    auto endsWith = [&](const char* suffix) {
        std::size_t n = std::strlen(suffix);
        return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
    };
    return endsWith(".xml") || endsWith(".rels");
}

// The name of the root element: the first tag that is no declaration, comment or instruction.
std::string RootName(const std::string& head) {
    std::size_t i = 0;
    while ((i = head.find('<', i)) != std::string::npos) {
        if (i + 1 < head.size() && head[i + 1] != '?' && head[i + 1] != '!') {
            std::size_t end = head.find_first_of(" \t\r\n/>", i + 1);
            if (end == std::string::npos) return {};
            return head.substr(i + 1, end - i - 1);
        }
        ++i;
    }
    return {};
}

bool EndsWithEndTag(std::string_view tail, const std::string& root) {
    tail = TrimRightBlanks(tail);
    std::string endTag = "</" + root + ">";
    if (tail.size() >= endTag.size() && tail.compare(tail.size() - endTag.size(), endTag.size(), endTag) == 0)
        return true;
    return tail.size() >= 2 && tail.compare(tail.size() - 2, 2, "/>") == 0 &&
           tail.find('<') != std::string::npos &&
           tail.rfind("<" + root) != std::string::npos;  // an empty root element
}

// What is wrong with a part the zip library could not open or read, by the library's error.
std::string PartProblem(const std::string& name, zip_error_t* error) {
    switch (zip_error_code_zip(error)) {
        case ZIP_ER_NOZIP:
            return "the part " + name + " has no local header";
        case ZIP_ER_COMPNOTSUPP:
        case ZIP_ER_ENCRNOTSUPP:
            return "the part " + name + " uses an unknown compression";
        case ZIP_ER_EOF:
        case ZIP_ER_SEEK:
            return "the part " + name + " is cut short";
        case ZIP_ER_READ:
            return "the part " + name + " cannot be read";
        case ZIP_ER_CRC:
        case ZIP_ER_INCONS:
            // The part inflated to other bytes or another size than its directory entry records.
            return "the part " + name + " is incomplete";
        case ZIP_ER_MEMORY:
            return "out of memory";
        default:
            return "the part " + name + " is damaged";
    }
}

// Reads the whole part (the zip library checks its size and checksum at the end) and, for an XML
// part, checks that it ends with the end tag of its root element: a part whose writes were lost
// can still be a well-formed deflate stream of the bytes that did arrive.
std::string CheckPart(zip_t* archive, zip_uint64_t index, const std::string& name) {
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) return PartProblem(name, zip_get_error(archive));
    std::vector<char> buffer(kChunk);
    std::string head;
    std::string tail;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0) return PartProblem(name, zip_file_get_error(file.get()));
        if (got == 0) break;
        const auto n = static_cast<std::size_t>(got);
        if (head.size() < kEdge) head.append(buffer.data(), std::min(n, kEdge));
        tail.append(buffer.data(), n);
        if (tail.size() > kEdge) tail.erase(0, tail.size() - kEdge);
    }
    if (IsXmlPart(name)) {
        std::string root = RootName(head);
        if (root.empty() || !EndsWithEndTag(tail, root)) return "the part " + name + " is incomplete";
    }
    return {};
}

}  // namespace

std::string CheckPackage(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return "the written workbook cannot be read back: " + SystemText(errno);
    if (st.st_size < kSmallestZip) return "the written workbook is empty or cut short";

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
    zip_t* opened = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!opened) {
        if (source) zip_source_free(source);
        const int code = zip_error_code_zip(&error);
        const int system = zip_error_system_type(&error) == ZIP_ET_SYS ? zip_error_code_system(&error) : 0;
        zip_error_fini(&error);
        if (code == ZIP_ER_NOZIP) return "the written workbook has no zip directory (it is cut short)";
        if (system != 0) return "the written workbook cannot be read back: " + SystemText(system);
        if (code == ZIP_ER_MEMORY) return "out of memory";
        return "the written workbook has a damaged zip directory";
    }
    zip_error_fini(&error);
    std::unique_ptr<zip_t, ZipCloser> archive(opened);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count <= 0) return "the written workbook has a damaged zip directory";
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        if (!name) return "the written workbook has a damaged zip directory";
        std::string problem = CheckPart(archive.get(), index, name);
        if (!problem.empty()) return problem;
    }
    return {};
}

}  // namespace orrindale
