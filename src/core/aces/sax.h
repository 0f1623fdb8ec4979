#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/aces/text_encoding.h"

namespace orrindale {

// The attributes of a start tag, looked up by exact name; a missing attribute reads as empty.
class SaxAttributes {
  public:
    explicit SaxAttributes(const char** pairs) : pairs_(pairs) {}
    std::string_view Get(std::string_view name) const {
        for (const char** p = pairs_; *p; p += 2)
            if (name == *p) return p[1];
        return {};
    }
    bool Empty() const { return pairs_[0] == nullptr; }

  private:
    const char** pairs_;
};

class SaxHandler {
  public:
    virtual ~SaxHandler() = default;
    // position: byte offset just past the previous tag (0 for the first element). After an end tag
    // that is the end tag's end; after a start tag, the start tag's end, so that a record right
    // after its parent's start tag does not claim the text in front of that tag.
    virtual void StartElement(std::string_view name, const SaxAttributes& attributes,
                              std::int64_t position) = 0;
    // position: byte offset just past this end tag.
    virtual void EndElement(std::string_view name, std::int64_t position) = 0;
    // One call per text node, trimmed of leading and trailing bytes up to the space character;
    // empty texts never arrive.
    virtual void Characters(std::string_view text) = 0;
};

// Event-driven front end over expat. Positions are 64-bit byte offsets in the file, exact for
// every encoding; texts and names arrive as UTF-8.
class Sax {
  public:
    // The error list keeps this many lines, then one saying how many more there were; a file of
    // millions of faulty elements must not take memory in proportion.
    static constexpr std::size_t kMaxErrorLines = 10000;

    // fileName: the file parsed, for messages that name it.
    explicit Sax(SaxHandler& handler, std::string fileName = {});
    ~Sax();
    Sax(const Sax&) = delete;
    Sax& operator=(const Sax&) = delete;

    using ProgressFunction = std::function<void(std::int64_t position, std::int64_t total)>;
    // Called after every end tag with the position just past it and the size of the input.
    void SetProgressFunction(ProgressFunction progress) { progress_ = std::move(progress); }

    // Parses the stream from its current position to its end (total: its size, for progress).
    // Malformed XML ends the parse with two lines in Errors; so does a document type that
    // declares an entity (ACES files declare none), with one line naming the file. An exception
    // thrown by the handler ends the parse and leaves Parse unchanged.
    void Parse(std::istream& in, std::int64_t total);

    // Asks the parse to end after the event being handled; safe to call from any thread.
    void Stop() { stopRequested_.store(true, std::memory_order_relaxed); }

    // Lines past kMaxErrorLines are only counted; the end of the parse adds one line with the
    // count, then the parser's own error, which is always kept.
    void AddError(std::string line);
    const std::vector<std::string>& Errors() const { return errors_; }

    // Whether character data is wanted until the next start tag. Turning it off skips the work of
    // collecting texts the handler would drop; it is on at the start of a parse.
    void SetTextWanted(bool wanted);

    // Line of the event being handled (1-based), for messages.
    std::int64_t CurrentLine() const;
    // Encoding of the file, known once the parse has started.
    TextEncoding Encoding() const { return encoding_; }

  private:
    static void OnStart(void* self, const char* name, const char** atts);
    static void OnEnd(void* self, const char* name);
    static void OnText(void* self, const char* s, int len);
    static void OnXmlDecl(void* self, const char* version, const char* encoding, int standalone);
    static void OnEntityDecl(void* self, const char* name, int parameterEntity, const char* value,
                             int valueLength, const char* base, const char* systemId, const char* publicId,
                             const char* notationName);

    void FlushText();
    void Fail(std::exception_ptr error);
    void RecordParseError();
    void ParseChunks(std::istream& in);
    void AddOmittedErrorsLine();

    SaxHandler& handler_;
    ProgressFunction progress_;
    void* parser_ = nullptr;
    std::string fileName_;
    std::vector<std::string> errors_;
    std::size_t omittedErrors_ = 0;
    std::string refusedEntityLine_;  // set when a declared entity stopped the parse
    std::int64_t lastEndPos_ = 0;
    std::int64_t lastTagEnd_ = 0;
    std::int64_t total_ = 0;
    std::string text_;
    bool textWanted_ = true;
    std::atomic<bool> stopRequested_{false};
    std::exception_ptr handlerError_;
    std::string firstBytes_;
    std::string declaredEncoding_;
    TextEncoding encoding_ = TextEncoding::Utf8;
};

}  // namespace orrindale
