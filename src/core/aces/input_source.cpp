/*
 * Opens a named input and serves its decoded bytes through a std::istream; the input may be a
 * plain file, a gzip file, or one member of a zip archive named as path.zip:member.
 * SplitSourceName separates the archive path from the member. DetectInputKind reads the leading
 * magic bytes, and Open builds the matching decoder; for a zip with no named member it picks the
 * single XML member whose root element, read by expat, is ACES. The StreamBuffer refills from
 * InputSource::Read, which applies the gzip size limit, while the zip decoder checks its own
 * limits. UnpackedCopy decodes lazily into an unlinked temporary file, so later reads by byte
 * offset can be served under a mutex.
 */
#include "core/aces/input_source.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/util/input_file.h"
#include "core/util/system_util.h"

namespace orrindale {

namespace {

// Refill size of the StreamBuffer. Reads larger than what is buffered go straight to the decoder
// through xsgetn.
constexpr std::size_t kStreamBufferSize = 1 << 16;

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// The error_code overload makes a missing or unreadable path count as not a file instead of
// throwing.
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

[[noreturn]] void ThrowOpen(const std::string& path, const std::string& why) {
    throw DataProviderError("Cannot open " + Quoted(path) + ": " + why);
}

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string ZipErrorText(zip_error_t* error) {
    const char* text = error ? zip_error_strerror(error) : nullptr;
    return text ? text : "unknown error";
}

// A zip member's name is a resource-fork copy or folder entry, never a catalogue file.
bool IsXmlMemberName(std::string_view name) {
    if (name.empty() || name.back() == '/') return false;
    // Entries under __MACOSX/ and base names starting with "._" are refused. For example,
    // "__MACOSX/cat.xml" and "data/._cat.xml" are rejected while "data/cat.xml" is accepted.
    if (name.rfind("__MACOSX/", 0) == 0) return false;
    std::size_t slash = name.rfind('/');
    std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    if (base.rfind("._", 0) == 0) return false;
    return HasExtension(base, ".xml");
}

// Opens the archive or throws the reason with the file's name.
zip_t* OpenZip(const std::string& path) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive) return archive;
    // Every branch throws. A missing signature and an inconsistent archive become ArchiveError,
    // and every other libzip code, including a missing file, becomes DataProviderError through
    // ThrowOpen.
    switch (code) {
        case ZIP_ER_NOZIP:
            throw ArchiveError(Quoted(path) + " is not a zip archive, or it is truncated");
        case ZIP_ER_INCONS:
            throw ArchiveError(Quoted(path) + " is a damaged zip archive (" + ZipErrorText(code) + ")");
        case ZIP_ER_NOENT:
            ThrowOpen(path, "No such file or directory");
        default:
            ThrowOpen(path, ZipErrorText(code));
    }
}

// zip_discard closes the archive without writing anything back, which suits an archive opened
// read-only.
struct ZipCloser {
    void operator()(zip_t* archive) const {
        if (archive) zip_discard(archive);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names and kinds
// ---------------------------------------------------------------------------------------------

bool HasExtension(std::string_view fileName, std::string_view extension) {
    // Only the file name's letters are lowered, so the extension must be passed in lower case.
    // "CAT.XML" matches ".xml", but nothing matches ".XML".
    if (fileName.size() < extension.size()) return false;
    for (std::size_t i = 0; i < extension.size(); ++i) {
        char a = fileName[fileName.size() - extension.size() + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != extension[i]) return false;
    }
    return true;
}

SourceName SplitSourceName(const std::string& name) {
    // A name that is itself an existing file is taken whole, even when it contains ".zip:".
    if (IsRegularFile(name)) return {name, {}};
    // The last ".zip:" whose left side is a file: members may hold ".zip:" themselves only after it.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The search runs from the right, and the at == 0 guard keeps at - 1 from wrapping. For
    // example, if "a.zip:b.zip" is not a file but "a.zip" is, then "a.zip:b.zip:c.xml" gives path
    // "a.zip" and member "b.zip:c.xml". The lowered copy is used only for the search, so the
    // result keeps the original case.
    for (std::size_t at = lower.rfind(".zip:"); at != std::string::npos;
         at = at == 0 ? std::string::npos : lower.rfind(".zip:", at - 1)) {
        std::string path = name.substr(0, at + 4);
        if (IsRegularFile(path)) return {path, name.substr(at + 5)};
    }
    // When no prefix is a file, the whole name is returned as a path, and opening it reports the
    // error.
    return {name, {}};
}

InputKind DetectInputKind(const std::string& path) {
    // Zeroed so that a short file cannot match a signature by leftover bytes.
    unsigned char magic[4] = {0, 0, 0, 0};
    ssize_t got = 0;
    int fd = -1;
    try {
        // Never opens a named pipe or a device; what cannot be opened is told by the open that
        // follows.
        fd = OpenRegularFile(path);
        // A single read of at most four bytes. A failed read returns -1, which fails every length
        // test below.
        got = ::read(fd, magic, sizeof magic);
        ::close(fd);
    } catch (const InputFileError&) {
        // An fd of -1 marks an unopenable file. The extension checks are then skipped and Plain is
        // returned, leaving the error to the decoder's own open.
        fd = -1;
    }
    // "PK" followed by 3,4 starts a local file header, and "PK" followed by 5,6 starts the end
    // record that an empty archive begins with.
    if (got >= 4 && magic[0] == 'P' && magic[1] == 'K' &&
        ((magic[2] == 3 && magic[3] == 4) || (magic[2] == 5 && magic[3] == 6)))
        return InputKind::Zip;
    if (got >= 2 && magic[0] == 0x1f && magic[1] == 0x8b) return InputKind::Gzip;
    // The fd is already closed and is only used as an "opened" flag here. A readable .zip or .gz
    // file without its signature is refused rather than read as plain XML.
    if (fd >= 0 && HasExtension(path, ".zip")) throw ArchiveError(Quoted(path) + " is not a zip archive");
    if (fd >= 0 && HasExtension(path, ".gz")) throw ArchiveError(Quoted(path) + " is not a gzip file");
    return InputKind::Plain;
}

namespace {

// Shared between PeekRootElement and PeekStart through expat's user data.
struct PeekState {
    XML_Parser parser = nullptr;
    RootElement root;
    bool found = false;
};

// Runs only for the first start tag, because it stops the parser. The attribute array holds
// name/value pairs and ends with a null name; the last "version" found wins.
void PeekStart(void* data, const char* name, const char** atts) {
    auto* state = static_cast<PeekState*>(data);
    state->root.name = name;
    for (const char** p = atts; *p; p += 2)
        if (std::strcmp(*p, "version") == 0) state->root.version = p[1];
    state->found = true;
    XML_StopParser(state->parser, XML_FALSE);
}

}  // namespace

RootElement PeekRootElement(std::istream& in) {
    // The root element comes after at most a declaration, comments and a document type; a
    // megabyte is far more than any real prologue.
    constexpr std::size_t kChunk = 1 << 14;
    constexpr std::size_t kLimit = 1 << 20;
    PeekState state;
    // Freed however the peek ends: a damaged archive throws from the stream's read.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                        &XML_ParserFree);
    if (!parser) throw std::bad_alloc();
    state.parser = parser.get();
    XML_SetUserData(state.parser, &state);
    XML_SetStartElementHandler(state.parser, &PeekStart);
    std::string chunk(kChunk, '\0');
    std::size_t total = 0;
    // The loop stops on the first start tag, at the megabyte limit, at the end of the stream, or
    // on a parse error, such as input that is not XML.
    while (!state.found && total < kLimit) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        auto got = static_cast<int>(in.gcount());
        total += static_cast<std::size_t>(got);
        // A short read means the stream has ended, so the chunk is passed to expat as the final
        // one and the loop stops after it.
        bool last = got < static_cast<int>(chunk.size());
        XML_Status status = XML_Parse(state.parser, chunk.data(), got, last ? XML_TRUE : XML_FALSE);
        if (status == XML_STATUS_ERROR || last) break;
    }
    // An empty RootElement means no start tag was seen, for example in an empty file, a non-XML
    // file or an over-long prologue.
    return state.found ? state.root : RootElement{};
}

// ---------------------------------------------------------------------------------------------
// Decoders
// ---------------------------------------------------------------------------------------------

class InputSource::Decoder {
  public:
    virtual ~Decoder() = default;
    // Up to size bytes; 0 only at the end. Throws on damage.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
    // Returns (done, total) for progress display. The argument is the count of bytes unpacked so
    // far, which a decoder may use or ignore.
    virtual std::pair<std::int64_t, std::int64_t> Progress(std::int64_t unpacked) const = 0;
};

namespace {

class PlainDecoder final : public InputSource::Decoder {
  public:
    explicit PlainDecoder(const std::string& path) : path_(path) {
        fd_ = OpenRegularFile(path);
        struct stat st {};
        if (::fstat(fd_, &st) == 0) size_ = static_cast<std::int64_t>(st.st_size);
    }
    ~PlainDecoder() override {
        if (fd_ >= 0) ::close(fd_);
    }
    std::size_t Read(char* buffer, std::size_t size) override {
        std::size_t done = 0;
        // Keeps reading until the buffer is full, retrying interrupted calls, so a short result
        // always means end of file.
        while (done < size) {
            ssize_t got = ::read(fd_, buffer + done, size - done);
            if (got < 0) {
                if (errno == EINTR) continue;
                throw DataProviderError("Cannot read " + Quoted(path_) + ": " + std::strerror(errno));
            }
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }
    std::pair<std::int64_t, std::int64_t> Progress(std::int64_t unpacked) const override {
        // For a plain file, the unpacked bytes are the file bytes, so they are measured against
        // the file size; a failed fstat leaves the size at 0.
        return {unpacked, size_};
    }

  private:
    std::string path_;
    int fd_ = -1;
    std::int64_t size_ = 0;
};

class GzipDecoder final : public InputSource::Decoder {
  public:
    explicit GzipDecoder(const std::string& path) : path_(path) {
        int fd = OpenRegularFile(path);
        struct stat st {};
        if (::fstat(fd, &st) == 0) size_ = static_cast<std::int64_t>(st.st_size);
        // gzdopen takes over the descriptor only on success, so the failure path closes it here.
        file_ = gzdopen(fd, "rb");
        if (!file_) {
            ::close(fd);
            ThrowOpen(path, "out of memory");
        }
        gzbuffer(file_, 1 << 18);
    }
    ~GzipDecoder() override { gzclose_r(file_); }

    std::size_t Read(char* buffer, std::size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            // gzread takes an unsigned count and returns an int, so each call is capped at 1 GiB
            // to keep the result in range.
            auto want = static_cast<unsigned>(std::min<std::size_t>(size - done, 1u << 30));
            int got = gzread(file_, buffer + done, want);
            if (got <= 0) {
                // A truncated file reads as a short end; zlib tells it apart only here.
                int code = Z_OK;
                const char* text = gzerror(file_, &code);
                if (got < 0 || (code != Z_OK && code != Z_STREAM_END)) {
                    // zlib puts its name of the file in front: "<fd:3>: incorrect data check".
                    std::string why = text && *text ? text : "read error";
                    // For example, "<fd:3>: incorrect data check" becomes "incorrect data check".
                    if (auto at = why.find(">: "); why.rfind("<fd:", 0) == 0 && at != std::string::npos)
                        why = why.substr(at + 3);
                    throw ArchiveError(Quoted(path_) + " is a damaged gzip file (" + why + ")");
                }
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        return done;
    }
    std::pair<std::int64_t, std::int64_t> Progress(std::int64_t) const override {
        // The unpacked size of a gzip file is not known ahead, so progress counts compressed bytes
        // consumed, from gzoffset, against the file size.
        return {std::min<std::int64_t>(static_cast<std::int64_t>(gzoffset(file_)), size_), size_};
    }
    std::int64_t PackedSize() const { return size_; }

  private:
    std::string path_;
    gzFile file_ = nullptr;
    std::int64_t size_ = 0;
};

class ZipDecoder final : public InputSource::Decoder {
  public:
    ZipDecoder(const std::string& path, const std::string& member, const UnpackLimits& limits)
        : path_(path), member_(member), limits_(limits) {
        archive_.reset(OpenZip(path));
        zip_int64_t index = zip_name_locate(archive_.get(), member.c_str(), ZIP_FL_ENC_GUESS);
        if (index < 0) throw ArchiveError(Quoted(path) + " has no member \"" + member + "\"");
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0)
            throw ArchiveError(Quoted(path) + " is a damaged zip archive (" +
                               ZipErrorText(zip_get_error(archive_.get())) + ")");
        // Sizes libzip does not report stay 0. With a packed size of 0, the bomb test reduces to
        // the floor alone.
        if (st.valid & ZIP_STAT_SIZE) size_ = static_cast<std::int64_t>(st.size);
        if (st.valid & ZIP_STAT_COMP_SIZE) packed_ = static_cast<std::int64_t>(st.comp_size);
        // The member's stated size is checked before any data is read.
        if (IsBomb(size_)) ThrowBomb("claims to unpack to " + std::to_string(size_));
        file_ = zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0);
        if (!file_)
            throw ArchiveError("Cannot read \"" + member + "\" in " + Quoted(path) + ": " +
                               ZipErrorText(zip_get_error(archive_.get())));
    }
    ~ZipDecoder() override {
        if (file_) zip_fclose(file_);
    }

    std::size_t Read(char* buffer, std::size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            zip_int64_t got = zip_fread(file_, buffer + done, size - done);
            if (got < 0)
                throw ArchiveError(Quoted(path_) + " is a damaged zip archive: \"" + member_ +
                                   "\": " + ZipErrorText(zip_file_get_error(file_)));
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
            unpacked_ += got;
            // For example, with a ratio of 100 and 1000 packed bytes, a read is refused once the
            // output passes both the floor and 100000 bytes. The message prints unpacked_ - 1 as
            // the amount exceeded.
            if (IsBomb(unpacked_)) ThrowBomb("unpacks to more than " + std::to_string(unpacked_ - 1));
            // The stated size also bounds the actual output, so a member that yields more than its
            // header claims is refused.
            if (unpacked_ > size_)
                throw ArchiveError(Quoted(path_) + " is a damaged zip archive: \"" + member_ +
                                   "\" holds more than the " + std::to_string(size_) + " bytes it states");
        }
        return done;
    }
    std::pair<std::int64_t, std::int64_t> Progress(std::int64_t unpacked) const override {
        return {std::min(unpacked, size_), size_};
    }

  private:
    bool IsBomb(std::int64_t unpacked) const {
        // Both conditions must hold. The floor lets small members unpack at any ratio, and the
        // ratio lets large archives through as long as they compress modestly.
        return unpacked > limits_.floor && unpacked > limits_.ratio * packed_;
    }
    [[noreturn]] void ThrowBomb(const std::string& what) const {
        throw ArchiveError(Quoted(path_) + ": \"" + member_ + "\" " + what + " bytes from " +
                           std::to_string(packed_) + " packed bytes; it is refused as a zip bomb");
    }

    std::string path_;
    std::string member_;
    UnpackLimits limits_;
    ZipPtr archive_;
    zip_file_t* file_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t packed_ = 0;
    std::int64_t unpacked_ = 0;
};

}  // namespace

// Adapts InputSource::Read to std::istream, with a single buffer refilled on each underflow.
class InputSource::StreamBuffer final : public std::streambuf {
  public:
    explicit StreamBuffer(InputSource& source) : source_(source), buffer_(kStreamBufferSize) {}

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        std::size_t got = source_.Read(buffer_.data(), buffer_.size());
        // A zero-byte read from the source is the end of input, reported as eof.
        if (got == 0) return traits_type::eof();
        setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
        return traits_type::to_int_type(*gptr());
    }
    // Large reads go straight into the caller's buffer.
    std::streamsize xsgetn(char* s, std::streamsize n) override {
        // Drains what is already buffered, then reads the remainder directly. A short total means
        // the source ended.
        std::streamsize done = std::min<std::streamsize>(n, egptr() - gptr());
        if (done > 0) {
            std::memcpy(s, gptr(), static_cast<std::size_t>(done));
            // The count is at most the 64 KiB buffer, so the cast to int for gbump cannot
            // overflow.
            gbump(static_cast<int>(done));
        }
        if (done < n)
            done += static_cast<std::streamsize>(source_.Read(s + done, static_cast<std::size_t>(n - done)));
        return done;
    }

  private:
    InputSource& source_;
    std::vector<char> buffer_;
};

// ---------------------------------------------------------------------------------------------
// InputSource
// ---------------------------------------------------------------------------------------------

InputSource::InputSource(InputKind kind, std::string path, std::string member, const UnpackLimits& limits)
    : kind_(kind), path_(std::move(path)), member_(std::move(member)), limits_(limits) {
    buffer_ = std::make_unique<StreamBuffer>(*this);
    stream_ = std::make_unique<std::istream>(buffer_.get());
    // A damaged archive ends a read with its error, not with a short file.
    stream_->exceptions(std::ios::badbit);
}

InputSource::~InputSource() = default;

// Called by StreamBuffer and by UnpackedCopy. Every decoded block passes through here.
std::size_t InputSource::Read(char* buffer, std::size_t size) {
    std::size_t got = decoder_->Read(buffer, size);
    if (kind_ == InputKind::Gzip) {
        // A gzip file states no trustworthy size, so only what it unpacks to counts.
        unpacked_ += static_cast<std::int64_t>(got);
        // The packed size is the gzip file's size, raised to at least 1 so an empty or unsized
        // file still gives a positive limit.
        std::int64_t packed = std::max<std::int64_t>(decoder_->Progress(0).second, 1);
        if (unpacked_ > limits_.floor && unpacked_ > limits_.ratio * packed)
            throw ArchiveError(Quoted(path_) + " unpacks to more than " + std::to_string(unpacked_ - 1) +
                               " bytes from " + std::to_string(packed) +
                               " packed bytes; it is refused as a zip bomb");
    }
    return got;
}

std::pair<std::int64_t, std::int64_t> InputSource::Progress(std::int64_t unpacked) const {
    return decoder_->Progress(unpacked);
}

std::unique_ptr<InputSource> InputSource::Open(const std::string& name, const UnpackLimits& limits) {
    SourceName split = SplitSourceName(name);
    InputKind kind = InputKind::Plain;
    if (split.member.empty()) {
        // Both branches detect the kind, but naming a member additionally requires the path to be
        // a zip archive.
        kind = DetectInputKind(split.path);
    } else {
        kind = DetectInputKind(split.path);
        if (kind != InputKind::Zip) throw ArchiveError(Quoted(split.path) + " is not a zip archive");
    }
    if (kind == InputKind::Zip && split.member.empty()) {
        std::vector<ArchiveMember> members = ListXmlMembers(split.path);
        std::vector<std::string> aces;
        for (const auto& m : members)
            if (m.aces) aces.push_back(m.name);
        // Exactly one ACES member is taken automatically. Otherwise the error lists each XML
        // member, for example "cat.xml (ACES), notes.xml", and asks for a member name.
        if (aces.size() == 1) {
            split.member = aces.front();
        } else {
            std::string list;
            for (const auto& m : members)
                list += (list.empty() ? "" : ", ") + m.name + (m.aces ? " (ACES)" : "");
            if (members.empty()) throw ArchiveError(Quoted(split.path) + " holds no XML file");
            if (aces.empty())
                throw ArchiveError(Quoted(split.path) + " holds no ACES file; its XML files: " + list);
            throw ArchiveError(Quoted(split.path) + " holds " + std::to_string(aces.size()) +
                               " ACES files (" + list + "); name one as " + split.path + ":MEMBER");
        }
    }
    // Zip inputs go through OpenMember so the decoder is given the chosen member.
    if (kind == InputKind::Zip) return OpenMember(split.path, split.member, limits);
    std::unique_ptr<InputSource> source(new InputSource(kind, split.path, split.member, limits));
    switch (kind) {
        case InputKind::Plain:
            source->decoder_ = std::make_unique<PlainDecoder>(split.path);
            break;
        case InputKind::Gzip:
            source->decoder_ = std::make_unique<GzipDecoder>(split.path);
            break;
        // A zip source has already been returned above.
        case InputKind::Zip:
            break;
    }
    return source;
}

std::unique_ptr<InputSource> InputSource::OpenMember(const std::string& zipPath, const std::string& member,
                                                     const UnpackLimits& limits) {
    std::unique_ptr<InputSource> source(new InputSource(InputKind::Zip, zipPath, member, limits));
    source->decoder_ = std::make_unique<ZipDecoder>(zipPath, member, limits);
    return source;
}

std::vector<ArchiveMember> ListXmlMembers(const std::string& zipPath) {
    ZipPtr archive(OpenZip(zipPath));
    std::vector<ArchiveMember> members;
    zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // Entries whose information cannot be read are skipped without a message.
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) != 0) continue;
        if (!(st.valid & ZIP_STAT_NAME) || !IsXmlMemberName(st.name)) continue;
        ArchiveMember member;
        member.name = st.name;
        if (st.valid & ZIP_STAT_SIZE) member.size = static_cast<std::int64_t>(st.size);
        members.push_back(std::move(member));
    }
    // The archive is closed before peeking, because each OpenMember opens its own handle.
    archive.reset();
    for (auto& member : members) {
        try {
            // Called without limits, so the declared default limits apply to the peek.
            std::unique_ptr<InputSource> source = InputSource::OpenMember(zipPath, member.name);
            // The root name must be exactly "ACES"; no namespace prefix or change of case is
            // accepted.
            member.aces = PeekRootElement(source->Stream()).name == "ACES";
        } catch (const ArchiveError&) {
            // A member that cannot be read is listed, not taken for an ACES file; opening it
            // gives its error.
        }
    }
    return members;
}

// ---------------------------------------------------------------------------------------------
// Unpacked copy
// ---------------------------------------------------------------------------------------------

std::string UnpackedCopyFolder() {
    std::string folder = GetCacheFolder();
    // Falls back to the system temporary folder. A failure to create the folder is not reported
    // here but surfaces when the temporary file is made.
    if (folder.empty()) folder = std::filesystem::temp_directory_path().string();
    folder += "/Kestrin Group LLC/Orrindale";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

// name_ is the path:member form that Open accepts and is used only in messages.
UnpackedCopy::UnpackedCopy(std::string path, std::string member)
    : path_(std::move(path)),
      member_(std::move(member)),
      name_(member_.empty() ? path_ : path_ + ":" + member_) {}

UnpackedCopy::~UnpackedCopy() {
    if (fd_ >= 0) ::close(fd_);
}

// Decodes forward until at least end bytes are copied or the source ends, and never goes back. The
// caller holds the mutex.
void UnpackedCopy::UnpackTo(std::int64_t end) {
    if (unpacked_ >= end || ended_) return;
    if (!source_) {
        try {
            // The source is opened on the first read that needs data beyond what is copied.
            source_ = member_.empty() ? InputSource::Open(path_) : InputSource::OpenMember(path_, member_);
        } catch (const InputFileError& e) {
            // The file was removed or replaced by something that is not a file since the load.
            throw DataProviderError(e.what());
        }
        std::string folder = UnpackedCopyFolder();
        std::string pattern = folder + "/unpacked-XXXXXX.xml";
        // A suffix length of 4 keeps ".xml" after the random part. O_CLOEXEC keeps the descriptor
        // out of child processes.
        fd_ = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
        if (fd_ < 0) {
            source_.reset();
            throw DataProviderError("Cannot make the unpacked copy of " + Quoted(name_) + " in " +
                                    Quoted(folder) + ": " + std::strerror(errno));
        }
        // Nothing is left behind, whatever way the program ends.
        ::unlink(pattern.c_str());
    }
    // Decoding goes in 1 MiB steps, so the copy can run up to that far past the requested end.
    std::vector<char> buffer(1 << 20);
    while (unpacked_ < end) {
        std::size_t got = source_->Read(buffer.data(), buffer.size());
        if (got == 0) {
            ended_ = true;
            // ended_ stops further decoding once the source is exhausted, and the source is
            // released.
            source_.reset();
            break;
        }
        std::size_t written = 0;
        while (written < got) {
            // Writing at an explicit offset leaves the descriptor's own position unused, which is
            // what pread relies on too.
            ssize_t w = ::pwrite(fd_, buffer.data() + written, got - written,
                                 static_cast<off_t>(unpacked_ + static_cast<std::int64_t>(written)));
            if (w < 0) {
                if (errno == EINTR) continue;
                throw DataProviderError("Cannot write the unpacked copy of " + Quoted(name_) + ": " +
                                        std::strerror(errno));
            }
            written += static_cast<std::size_t>(w);
        }
        unpacked_ += static_cast<std::int64_t>(got);
    }
}

// Returns the bytes in [start, start + length) that the input holds, fewer at its end, under the
// mutex so callers on several threads take turns.
std::string UnpackedCopy::Read(std::int64_t start, std::int64_t length) {
    std::lock_guard lock(mutex_);
    if (start < 0 || length <= 0) return {};
    UnpackTo(start + length);
    // For example, with 1000 bytes unpacked, start 900 and length 200 give 100 bytes, and start
    // 1200 gives none.
    std::int64_t available = std::max<std::int64_t>(0, std::min(length, unpacked_ - start));
    std::string bytes(static_cast<std::size_t>(available), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done,
                              static_cast<off_t>(start + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR) continue;
        // A read error or an early end stops the loop without throwing, and the result is cut to
        // what was read.
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace orrindale
