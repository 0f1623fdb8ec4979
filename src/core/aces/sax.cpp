/*
 * Wraps an expat parser that reads a stream in 1 MiB chunks and passes start tags, end tags and
 * trimmed element text to a SaxHandler. The callbacks record the byte offset where each tag ends,
 * so every element is reported with a stream position, and progress is reported at each end tag.
 * Three things end a parse: a handler exception, a stop request, or any entity declaration.
 * Handler exceptions are stored and rethrown from ParseChunks after expat returns. A parse error
 * adds a line giving its position and reason, followed by a source excerpt, and AddError caps the
 * number of listed errors.
 */
#include "core/aces/sax.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/util/text_util.h"

namespace orrindale {

namespace {

// Size of each buffer handed to expat; a read shorter than this is taken as the end of input.
constexpr int kReadSize = 1 << 20;
// Maximum number of bytes the error excerpt takes on each side of the error position.
constexpr int kExcerptReach = 40;

// Casts the stored parser pointer back to expat's handle type.
XML_Parser P(void* p) {
    return static_cast<XML_Parser>(p);
}

int OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info);

// Errors met inside a text while an entity is expanded: what was collected of that text is only
// part of it and is dropped, never kept as a value.
bool EndsTextPartway(XML_Error error) {
    switch (error) {
        case XML_ERROR_UNDEFINED_ENTITY:
        case XML_ERROR_RECURSIVE_ENTITY_REF:
        case XML_ERROR_ASYNC_ENTITY:
        case XML_ERROR_BINARY_ENTITY_REF:
        case XML_ERROR_ATTRIBUTE_EXTERNAL_ENTITY_REF:
        case XML_ERROR_EXTERNAL_ENTITY_HANDLING:
        case XML_ERROR_PARAM_ENTITY_REF:
        case XML_ERROR_ENTITY_DECLARED_IN_PE:
        case XML_ERROR_AMPLIFICATION_LIMIT_BREACH:
            return true;
        default:
            return false;
    }
}

}  // namespace

// A null encoding lets the document's byte order mark or declaration choose the encoding. Each
// callback receives this object as its user data.
Sax::Sax(SaxHandler& handler, std::string fileName) : handler_(handler), fileName_(std::move(fileName)) {
    parser_ = XML_ParserCreate(nullptr);
    if (!parser_) throw std::bad_alloc();
    XML_SetUserData(P(parser_), this);
    XML_SetElementHandler(P(parser_), &Sax::OnStart, &Sax::OnEnd);
    XML_SetCharacterDataHandler(P(parser_), &Sax::OnText);
    XML_SetXmlDeclHandler(P(parser_), &Sax::OnXmlDecl);
    // Lets files declaring windows-1252 parse instead of failing on an unknown encoding.
    XML_SetUnknownEncodingHandler(P(parser_), &OnUnknownEncoding, nullptr);
    XML_SetEntityDeclHandler(P(parser_), &Sax::OnEntityDecl);
}

Sax::~Sax() {
    XML_ParserFree(P(parser_));
}

// A null character-data handler makes expat skip text callbacks entirely. Text already collected
// in text_ is kept.
void Sax::SetTextWanted(bool wanted) {
    if (wanted == textWanted_) return;
    textWanted_ = wanted;
    XML_SetCharacterDataHandler(P(parser_), wanted ? &Sax::OnText : nullptr);
}

std::int64_t Sax::CurrentLine() const {
    return static_cast<std::int64_t>(XML_GetCurrentLineNumber(P(parser_)));
}

// Text collected over several OnText calls is delivered once at the next tag, trimmed; text that
// is only blanks is dropped.
void Sax::FlushText() {
    if (text_.empty()) return;
    std::string_view t = TrimBlanks(text_);
    if (!t.empty()) handler_.Characters(t);
    text_.clear();
}

// Only the first exception is kept. A non-resumable stop makes XML_ParseBuffer return
// XML_ERROR_ABORTED, and ParseChunks then rethrows the stored exception.
void Sax::Fail(std::exception_ptr error) {
    if (!handlerError_) handlerError_ = error;
    XML_StopParser(P(parser_), XML_FALSE);
}

void Sax::OnStart(void* data, const char* name, const char** atts) {
    auto* self = static_cast<Sax*>(data);
    if (self->handlerError_) return;  // the parse is ending; the parser may still report this tag
    try {
        self->FlushText();
        SaxAttributes attributes(atts);
        // The element is reported at the byte just after the previous tag, not at its own '<'. In
        // "<a>\n<b>", b gets position 3.
        std::int64_t position = self->lastTagEnd_;
        XML_Parser p = P(self->parser_);
        // The event's start index plus its byte count is the offset just past '>': "<b>" starting
        // at 4 ends at 7.
        self->lastTagEnd_ =
            static_cast<std::int64_t>(XML_GetCurrentByteIndex(p)) + XML_GetCurrentByteCount(p);
        self->handler_.StartElement(name, attributes, position);
    } catch (...) {
        self->Fail(std::current_exception());
    }
}

void Sax::OnEnd(void* data, const char* name) {
    auto* self = static_cast<Sax*>(data);
    if (self->handlerError_) return;
    try {
        self->FlushText();
        XML_Parser p = P(self->parser_);
        self->lastEndPos_ =
            static_cast<std::int64_t>(XML_GetCurrentByteIndex(p)) + XML_GetCurrentByteCount(p);
        self->lastTagEnd_ = self->lastEndPos_;
        self->handler_.EndElement(name, self->lastEndPos_);
        // Reports the end-tag offset in the unpacked stream against the total passed to Parse.
        if (self->progress_) self->progress_(self->lastEndPos_, self->total_);
        // Stop requests are checked only here and between chunks, so a parse stops after an
        // element closes.
        if (self->stopRequested_.load(std::memory_order_relaxed)) XML_StopParser(p, XML_FALSE);
    } catch (...) {
        self->Fail(std::current_exception());
    }
}

void Sax::OnText(void* data, const char* s, int len) {
    auto* self = static_cast<Sax*>(data);
    // Blank runs between elements are the bulk of all character data; skip them cheaply.
    if (self->text_.empty()) {
        // Leading bytes up to 32 are skipped only while nothing has been collected, so blanks
        // inside a text are kept; FlushText trims trailing ones.
        int i = 0;
        while (i < len && static_cast<unsigned char>(s[i]) <= 32) ++i;
        if (i == len) return;
        s += i;
        len -= i;
    }
    self->text_.append(s, static_cast<std::size_t>(len));
}

void Sax::OnXmlDecl(void* data, const char*, const char* encoding, int) {
    auto* self = static_cast<Sax*>(data);
    // Kept so DetectEncoding can use it for encoding_ and for error excerpts.
    if (encoding) self->declaredEncoding_ = encoding;
}

// ACES files never declare entities; a file that does is at best not an ACES file and at worst
// built to expand a little text into gigabytes. The parse ends at the first declaration.
void Sax::OnEntityDecl(void* data, const char* name, int parameterEntity, const char*, int, const char*,
                       const char*, const char*, const char*) {
    auto* self = static_cast<Sax*>(data);
    // Only the first declaration is recorded.
    if (!self->refusedEntityLine_.empty()) return;
    self->refusedEntityLine_ = "\"" + self->fileName_ + "\", line " + std::to_string(self->CurrentLine()) +
                               ": the document type declares the " + (parameterEntity ? "parameter " : "") +
                               "entity \"" + std::string(name ? name : "") +
                               "\"; ACES files declare no entities, so the file was not read further.";
    // ParseChunks sees XML_ERROR_ABORTED and returns; Parse then appends this line last.
    XML_StopParser(P(self->parser_), XML_FALSE);
}

void Sax::AddError(std::string line) {
    // Beyond kMaxErrorLines, errors are only counted.
    if (errors_.size() < kMaxErrorLines)
        errors_.push_back(std::move(line));
    else
        ++omittedErrors_;
}

// Resets the count, so calling this from both ParseChunks and Parse adds the summary line only
// once.
void Sax::AddOmittedErrorsLine() {
    if (omittedErrors_ == 0) return;
    errors_.push_back("... and " + std::to_string(omittedErrors_) + " more errors; only the first " +
                      std::to_string(kMaxErrorLines) + " are listed.");
    omittedErrors_ = 0;
}

namespace {
int OnUnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    // expat knows UTF-8, UTF-16, ISO-8859-1 and US-ASCII; files written on Windows often declare
    // windows-1252, which is a single-byte map.
    std::string_view n(name ? name : "");
    // Any other name is rejected, and expat reports the encoding as unknown.
    if (DetectEncoding("", n) != TextEncoding::Windows1252) return XML_STATUS_ERROR;
    // Every byte maps to one code point, so no conversion function is needed.
    for (int i = 0; i < 256; ++i)
        info->map[i] = static_cast<int>(Windows1252ToUnicode(static_cast<unsigned char>(i)));
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}
}  // namespace

// Always adds two lines: the position and reason, then the excerpt, which may be empty. The column
// is made one-based.
void Sax::RecordParseError() {
    XML_Parser p = P(parser_);
    auto line = static_cast<long long>(XML_GetCurrentLineNumber(p));
    auto col = static_cast<long long>(XML_GetCurrentColumnNumber(p)) + 1;
    const char* reason = XML_ErrorString(XML_GetErrorCode(p));
    errors_.push_back("Line: " + std::to_string(line) + " Col: " + std::to_string(col) +
                      " Error: " + (reason ? reason : "unknown error"));
    // The source around the error: the rest of its line before and after it, within reach.
    std::string excerpt;
    int offset = 0, size = 0;
    const char* context = XML_GetInputContext(p, &offset, &size);
    if (context && size > 0 && offset >= 0 && offset <= size) {
        // Walks back and forward up to kExcerptReach bytes, stopping at line breaks.
        int b = offset, e = offset;
        while (b > 0 && offset - b < kExcerptReach && context[b - 1] != '\n' && context[b - 1] != '\r') --b;
        while (e < size && e - offset < kExcerptReach && context[e] != '\n' && context[e] != '\r') ++e;
        TextEncoding enc = DetectEncoding(firstBytes_, declaredEncoding_);
        if (enc == TextEncoding::Utf16LE || enc == TextEncoding::Utf16BE) {
            // Keep whole code units.
            if ((b & 1) != 0) --b;
            if (((e - b) & 1) != 0) ++e;
            e = std::min(e, size);
        }
        excerpt = DecodeToUtf8(std::string_view(context + b, static_cast<std::size_t>(e - b)), enc);
        std::string_view t = TrimBlanks(excerpt);
        excerpt = std::string(t);
    }
    errors_.push_back(excerpt);
}

// Order of the added lines: any parse error, then the omitted-errors summary, then the
// refused-entity line.
void Sax::Parse(std::istream& in, std::int64_t total) {
    total_ = total;
    ParseChunks(in);
    AddOmittedErrorsLine();
    if (!refusedEntityLine_.empty()) errors_.push_back(refusedEntityLine_);
}

void Sax::ParseChunks(std::istream& in) {
    XML_Parser p = P(parser_);
    for (;;) {
        // Reading straight into expat's own buffer avoids a copy.
        void* buffer = XML_GetBuffer(p, kReadSize);
        if (!buffer) throw std::bad_alloc();
        in.read(static_cast<char*>(buffer), kReadSize);
        std::streamsize got = in.gcount();
        // Only bad() is fatal; the eof and fail flags set by a short read are the normal end.
        if (in.bad()) throw std::runtime_error("read error");
        // The first four bytes are kept so byte order marks can be detected.
        if (firstBytes_.size() < 4)
            firstBytes_.append(static_cast<char*>(buffer), static_cast<std::size_t>(std::min<std::streamsize>(
                                                               got, 4 - firstBytes_.size())));
        // If the input is an exact multiple of kReadSize, one more pass reads 0 bytes and passes
        // last as true.
        bool last = got < kReadSize;
        XML_Status status = XML_ParseBuffer(p, static_cast<int>(got), last ? XML_TRUE : XML_FALSE);
        encoding_ = DetectEncoding(firstBytes_, declaredEncoding_);
        // Handler exceptions are rethrown only after expat has returned, never through expat's own
        // stack frames.
        if (handlerError_) std::rethrow_exception(handlerError_);
        if (status == XML_STATUS_SUSPENDED) return;
        if (status == XML_STATUS_ERROR) {
            if (XML_GetErrorCode(p) == XML_ERROR_ABORTED) return;  // Stop, or a declared entity
            // The text collected so far is only part of a text cut off by the entity error, so it
            // is dropped.
            if (EndsTextPartway(XML_GetErrorCode(p))) {
                text_.clear();
            } else {
                // A text node that ended at the broken tag was complete: deliver it first.
                FlushText();
            }
            // Writes the omitted-errors summary before the parse error, so the parse error's two
            // lines come last.
            AddOmittedErrorsLine();
            RecordParseError();
            return;
        }
        if (last) return;
        if (stopRequested_.load(std::memory_order_relaxed)) return;
    }
}

}  // namespace orrindale
