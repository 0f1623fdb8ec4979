#include "core/export/package_check.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace orrindale {

namespace {

constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::size_t kChunk = 1 << 18;

std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

class File {
  public:
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Open() const { return fd_ >= 0; }
    std::int64_t Size() const {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 ? st.st_size : -1;
    }
    bool Read(std::int64_t offset, void* buffer, std::size_t size) const {
        auto* out = static_cast<unsigned char*>(buffer);
        while (size > 0) {
            ssize_t n = ::pread(fd_, out, size, offset);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            out += n;
            offset += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

  private:
    int fd_;
};

struct Entry {
    std::string name;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t localOffset = 0;
};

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

bool EndsWithEndTag(std::string tail, const std::string& root) {
    while (!tail.empty() && static_cast<unsigned char>(tail.back()) <= ' ') tail.pop_back();
    std::string endTag = "</" + root + ">";
    if (tail.size() >= endTag.size() && tail.compare(tail.size() - endTag.size(), endTag.size(), endTag) == 0)
        return true;
    return tail.size() >= 2 && tail.compare(tail.size() - 2, 2, "/>") == 0 &&
           tail.find('<') != std::string::npos &&
           tail.rfind("<" + root) != std::string::npos;  // an empty root element
}

std::string CheckEntry(const File& file, const Entry& entry, std::int64_t directoryOffset) {
    unsigned char local[30];
    if (!file.Read(entry.localOffset, local, sizeof local) || U32(local) != kLocalHeader)
        return "the part " + entry.name + " has no local header";
    std::int64_t dataStart =
        static_cast<std::int64_t>(entry.localOffset) + 30 + U16(local + 26) + U16(local + 28);
    if (dataStart + entry.compressedSize > directoryOffset) return "the part " + entry.name + " is cut short";
    if (entry.method != 0 && entry.method != Z_DEFLATED)
        return "the part " + entry.name + " uses an unknown compression";

    z_stream z{};
    if (entry.method == Z_DEFLATED && inflateInit2(&z, -MAX_WBITS) != Z_OK) return "out of memory";
    std::vector<unsigned char> in(kChunk);
    std::vector<unsigned char> out(kChunk);
    std::string head;
    std::string tail;
    std::uint64_t total = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    bool ended = entry.method == 0;
    std::string problem;

    auto take = [&](const unsigned char* data, std::size_t n) {
        crc = crc32(crc, data, static_cast<uInt>(n));
        total += n;
        if (head.size() < 512)
            head.append(reinterpret_cast<const char*>(data), std::min<std::size_t>(n, 512));
        tail.append(reinterpret_cast<const char*>(data), n);
        if (tail.size() > 512) tail.erase(0, tail.size() - 512);
    };

    std::int64_t offset = dataStart;
    std::uint64_t left = entry.compressedSize;
    while (left > 0 && problem.empty()) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunk));
        if (!file.Read(offset, in.data(), n)) {
            problem = "the part " + entry.name + " cannot be read";
            break;
        }
        offset += static_cast<std::int64_t>(n);
        left -= n;
        if (entry.method == 0) {
            take(in.data(), n);
            continue;
        }
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
        while (z.avail_in > 0 && !ended) {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            int rc = inflate(&z, Z_NO_FLUSH);
            take(out.data(), out.size() - z.avail_out);
            if (rc == Z_STREAM_END) {
                ended = true;
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                problem = "the part " + entry.name + " is damaged";
                break;
            }
        }
    }
    if (entry.method == Z_DEFLATED) inflateEnd(&z);
    if (!problem.empty()) return problem;
    if (!ended || total != entry.size || crc != entry.crc) return "the part " + entry.name + " is incomplete";
    if (IsXmlPart(entry.name)) {
        std::string root = RootName(head);
        if (root.empty() || !EndsWithEndTag(tail, root)) return "the part " + entry.name + " is incomplete";
    }
    return {};
}

}  // namespace

std::string CheckPackage(const std::string& path) {
    File file(path);
    if (!file.Open())
        return "the written workbook cannot be read back: " + std::generic_category().message(errno);
    const std::int64_t size = file.Size();
    if (size < 22) return "the written workbook is empty or cut short";

    // The end-of-directory record is the last 22 bytes plus a comment of up to 65535 bytes.
    std::int64_t tailSize = std::min<std::int64_t>(size, 22 + 65535);
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
    if (!file.Read(size - tailSize, tail.data(), tail.size()))
        return "the written workbook cannot be read back";
    std::int64_t eocd = -1;
    for (std::int64_t i = tailSize - 22; i >= 0; --i) {
        if (U32(&tail[static_cast<std::size_t>(i)]) == kEndOfDirectory) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0) return "the written workbook has no zip directory (it is cut short)";
    const unsigned char* end = &tail[static_cast<std::size_t>(eocd)];
    const std::int64_t eocdOffset = size - tailSize + eocd;
    const std::uint16_t count = U16(end + 10);
    const std::uint32_t directorySize = U32(end + 12);
    const std::uint32_t directoryOffset = U32(end + 16);
    if (static_cast<std::int64_t>(directoryOffset) + directorySize > eocdOffset || count == 0)
        return "the written workbook has a damaged zip directory";

    std::vector<unsigned char> directory(directorySize);
    if (!file.Read(directoryOffset, directory.data(), directory.size()))
        return "the written workbook cannot be read back";
    std::size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        if (pos + 46 > directory.size() || U32(&directory[pos]) != kDirectoryEntry)
            return "the written workbook has a damaged zip directory";
        const unsigned char* e = &directory[pos];
        Entry entry;
        entry.method = U16(e + 10);
        entry.crc = U32(e + 16);
        entry.compressedSize = U32(e + 20);
        entry.size = U32(e + 24);
        std::size_t nameLength = U16(e + 28);
        std::size_t extraLength = U16(e + 30);
        std::size_t commentLength = U16(e + 32);
        entry.localOffset = U32(e + 42);
        if (pos + 46 + nameLength > directory.size())
            return "the written workbook has a damaged zip directory";
        entry.name.assign(reinterpret_cast<const char*>(e + 46), nameLength);
        pos += 46 + nameLength + extraLength + commentLength;
        std::string problem = CheckEntry(file, entry, directoryOffset);
        if (!problem.empty()) return problem;
    }
    return {};
}

}  // namespace orrindale
