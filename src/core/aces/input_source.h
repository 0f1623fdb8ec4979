#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/aces/data_provider.h"

namespace orrindale {

// An archive that cannot be read: damaged, truncated, not the kind its name says, or a member
// that would unpack to far more than it could hold. The message names the file.
class ArchiveError : public DataProviderError {
  public:
    using DataProviderError::DataProviderError;
};

// A name that may point into a .zip: "catalogue.zip:folder/member.xml". A name that exists as a
// file is taken whole, so file names holding ".zip:" still open.
struct SourceName {
    std::string path;    // the file on disk
    std::string member;  // the archive member; empty for the whole file
};
SourceName SplitSourceName(const std::string& name);

// Whether a file name ends in extension (given in lower case, with its dot), the name's ASCII
// letters compared ignoring case: "A.ZIP" has the extension ".zip".
bool HasExtension(std::string_view fileName, std::string_view extension);

enum class InputKind { Plain, Gzip, Zip };

// The kind of file at path, from its first bytes (a .zip or .gz named otherwise still opens);
// a name ending in .zip or .gz that holds something else throws ArchiveError.
InputKind DetectInputKind(const std::string& path);

// The first element of an XML text: its name and its version attribute.
struct RootElement {
    std::string name;
    std::string version;
};
// Reads in until the first start tag; an empty name when there is none.
RootElement PeekRootElement(std::istream& in);

struct ArchiveMember {
    std::string name;
    std::int64_t size = 0;
    bool aces = false;  // its root element is ACES
};
// The XML members of a .zip (names ending in .xml, without folders and the resource-fork copies
// some packers add), in archive order, each told ACES or not by its root element.
std::vector<ArchiveMember> ListXmlMembers(const std::string& zipPath);

// When a packed member counts as a zip bomb: when it unpacks, or claims to, to more than ratio
// times its packed size and more than floor bytes.
struct UnpackLimits {
    std::int64_t ratio = 100;
    std::int64_t floor = std::int64_t{4} << 30;
};

// Unpacked bytes of one file: a plain file, a .gz, or one member of a .zip. Reads stream; nothing
// is unpacked to disk. A member that unpacks to more than 100 times its packed size and more than
// 4 GB, or claims to, is refused as a zip bomb.
class InputSource {
  public:
    // name: a file, or ARCHIVE.zip:MEMBER. A .zip named without a member opens its only ACES file;
    // with none or several, ArchiveError says which XML files it holds. Only regular files are
    // opened: a file that cannot be, or is a folder, a named pipe or a device, throws
    // InputFileError.
    static std::unique_ptr<InputSource> Open(const std::string& name, const UnpackLimits& limits = {});
    // One member of a .zip, whatever the archive's file is called.
    static std::unique_ptr<InputSource> OpenMember(const std::string& zipPath, const std::string& member,
                                                   const UnpackLimits& limits = {});
    virtual ~InputSource();

    std::istream& Stream() { return *stream_; }
    InputKind Kind() const { return kind_; }
    bool Compressed() const { return kind_ != InputKind::Plain; }
    // The file on disk (the archive for a member).
    const std::string& Path() const { return path_; }
    // The member read, for a .zip; empty otherwise.
    const std::string& Member() const { return member_; }
    // The name for messages and titles: the file, or ARCHIVE.zip:MEMBER.
    std::string DisplayName() const { return member_.empty() ? path_ : path_ + ":" + member_; }

    // Progress of a parse that has consumed `unpacked` bytes, as (position, total) of one scale:
    // bytes of the file for plain files and .gz (packed bytes read so far), unpacked bytes of the
    // member for a .zip, whose size the archive states.
    std::pair<std::int64_t, std::int64_t> Progress(std::int64_t unpacked) const;

    // Reads up to size bytes; returns fewer only at the end. Throws ArchiveError on damage.
    std::size_t Read(char* buffer, std::size_t size);

    // What unpacks one kind of file; defined with the reader.
    class Decoder;

  private:
    InputSource(InputKind kind, std::string path, std::string member, const UnpackLimits& limits);

    class StreamBuffer;
    std::unique_ptr<Decoder> decoder_;
    std::unique_ptr<std::streambuf> buffer_;
    std::unique_ptr<std::istream> stream_;
    InputKind kind_;
    std::string path_;
    std::string member_;
    UnpackLimits limits_;
    std::int64_t unpacked_ = 0;
};

// The raw bytes of records of a packed file by position: unpacks up to the furthest position
// asked for and keeps everything unpacked so far in a copy in the user's cache folder, so each
// byte is unpacked once and later reads are a file read. The copy is removed from the folder as
// soon as it is made and disappears with this object (or the process).
class UnpackedCopy {
  public:
    // path: the file on disk; member: the .zip member to unpack, empty for a .gz. The member is
    // named apart from the path because the archive need not be called .zip.
    UnpackedCopy(std::string path, std::string member);
    ~UnpackedCopy();
    UnpackedCopy(const UnpackedCopy&) = delete;
    UnpackedCopy& operator=(const UnpackedCopy&) = delete;

    // Up to length bytes from start (fewer at the end of the data).
    std::string Read(std::int64_t start, std::int64_t length);
    std::int64_t UnpackedSoFar() const { return unpacked_; }

  private:
    void UnpackTo(std::int64_t end);

    std::string path_;
    std::string member_;
    std::string name_;  // for messages: the file, or ARCHIVE:MEMBER
    std::unique_ptr<InputSource> source_;
    int fd_ = -1;
    std::int64_t unpacked_ = 0;
    bool ended_ = false;
    std::mutex mutex_;
};

// The user's cache folder for unpacked copies: $XDG_CACHE_HOME or ~/.cache, then
// "Kestrin Group LLC/Orrindale". Created when missing.
std::string UnpackedCopyFolder();

}  // namespace orrindale
