#include "core/aces/schema_validator.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

#include "core/aces/input_source.h"

namespace orrindale {

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Trimmed(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// ---- What libxml2 may load -------------------------------------------------------------------
//
// libxml2 loads every external resource (a DTD, an entity, an included schema) through one
// process-wide loader. Ours refuses everything on the network, and on disk allows only the
// schema being compiled and the .xsd files it includes or imports; while a document is
// validated nothing at all is loaded.

struct LoadPolicy {
    bool schemaFiles = false;  // compiling a schema: local .xsd files may be read
    std::string mainSchema;    // the schema file named by the user, whatever its extension
};
thread_local LoadPolicy tLoadPolicy;

bool IsLocalPath(const char* url) {
    std::string_view u(url);
    if (u.rfind("file://", 0) == 0) return true;
    return u.find("://") == std::string_view::npos;
}

xmlParserInputPtr GuardedEntityLoader(const char* url, const char* id, xmlParserCtxtPtr context) {
    const LoadPolicy& policy = tLoadPolicy;
    if (url && policy.schemaFiles && IsLocalPath(url) &&
        (url == policy.mainSchema || HasExtension(url, ".xsd")))
        return xmlNoNetExternalEntityLoader(url, id, context);
    return nullptr;
}

void InitLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(&GuardedEntityLoader);
    });
}

// Routes libxml2's messages on this thread to a handler of ours while it lives: the structured
// ones to handler, the plain ones nowhere (they would go to the standard error otherwise).
class ErrorRouting {
  public:
    ErrorRouting(void* context, xmlStructuredErrorFunc handler)
        : structured_(xmlStructuredError),
          structuredContext_(xmlStructuredErrorContext),
          generic_(xmlGenericError),
          genericContext_(xmlGenericErrorContext) {
        xmlSetStructuredErrorFunc(context, handler);
        xmlSetGenericErrorFunc(nullptr, &Ignore);
    }
    ~ErrorRouting() {
        xmlSetStructuredErrorFunc(structuredContext_, structured_);
        xmlSetGenericErrorFunc(genericContext_, generic_);
    }
    ErrorRouting(const ErrorRouting&) = delete;
    ErrorRouting& operator=(const ErrorRouting&) = delete;

  private:
    static void Ignore(void*, const char*, ...) {}
    xmlStructuredErrorFunc structured_;
    void* structuredContext_;
    xmlGenericErrorFunc generic_;
    void* genericContext_;
};

// ---- Compiling the schema ----------------------------------------------------------------------

struct SchemaErrors {
    std::string mainSchema;
    std::vector<std::string> lines;
};

void CollectSchemaError(void* context, xmlErrorPtr error) {
    auto* errors = static_cast<SchemaErrors*>(context);
    if (!error || error->level == XML_ERR_WARNING || errors->lines.size() >= 5) return;
    std::string line;
    // An included schema is named; the main one is named by the message around this line.
    if (error->file && errors->mainSchema != error->file) line += Quoted(error->file) + ", ";
    if (error->line > 0) line += "line " + std::to_string(error->line) + ": ";
    line += Trimmed(error->message ? error->message : "unknown error");
    errors->lines.push_back(std::move(line));
}

// ---- Validating a document ---------------------------------------------------------------------

// The state of one validation, reached from libxml2's callbacks. Some of them get the schema
// plug's own pointer instead of ours, so the running validation is found through the thread.
struct Run {
    InputSource* source = nullptr;
    xmlParserCtxtPtr parser = nullptr;
    SchemaValidationResult* result = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    const std::function<void(std::int64_t, std::int64_t)>* onProgress = nullptr;
    std::exception_ptr readError;
    std::int64_t unpacked = 0;
    std::int64_t nextProgress = 0;
    bool stopped = false;  // the parse was ended; later messages are its echoes

    void Add(std::int64_t line, std::string message) {
        if (result->violations.size() < SchemaValidator::kMaxViolations)
            result->violations.push_back({line, std::move(message)});
        else
            ++result->omitted;
    }
    void Stop() {
        stopped = true;
        xmlStopParser(parser);
    }
};
thread_local Run* tRun = nullptr;

constexpr std::int64_t kProgressStep = 1 << 20;

int ReadInput(void* context, char* buffer, int length) {
    Run* run = static_cast<Run*>(context);
    if (run->stopped) return -1;
    // A read that fails ends the parse; stopping the parser from inside its read is not safe.
    if (run->cancel->load(std::memory_order_relaxed)) {
        run->result->cancelled = true;
        run->stopped = true;
        return -1;
    }
    std::size_t got = 0;
    try {
        got = run->source->Read(buffer, static_cast<std::size_t>(length));
    } catch (...) {
        run->readError = std::current_exception();
        run->stopped = true;
        return -1;
    }
    run->unpacked += static_cast<std::int64_t>(got);
    if (*run->onProgress && (run->unpacked >= run->nextProgress || got == 0)) {
        run->nextProgress = run->unpacked + kProgressStep;
        auto [position, total] = run->source->Progress(run->unpacked);
        (*run->onProgress)(position, total);
    }
    return static_cast<int>(got);
}

void OnError(void*, xmlErrorPtr error) {
    Run* run = tRun;
    if (!run || run->stopped || !error || error->level == XML_ERR_WARNING) return;
    std::int64_t line = error->line > 0 ? error->line : xmlSAX2GetLineNumber(run->parser);
    run->Add(line, Trimmed(error->message ? error->message : "unknown error"));
    // A document that is not well-formed cannot be read on: one message says where it broke.
    if (error->level == XML_ERR_FATAL) run->Stop();
}

// ACES files never declare entities; a file that does is at best not an ACES file and at worst
// built to expand a little text into gigabytes. Validation ends at the first declaration.
void OnEntityDecl(void*, const xmlChar* name, int type, const xmlChar*, const xmlChar*, xmlChar*) {
    Run* run = tRun;
    if (!run || run->stopped) return;
    bool parameter = type == XML_INTERNAL_PARAMETER_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY;
    run->Add(xmlSAX2GetLineNumber(run->parser),
             std::string("the document type declares the ") + (parameter ? "parameter " : "") + "entity \"" +
                 (name ? reinterpret_cast<const char*>(name) : "") +
                 "\"; ACES files declare no entities, so the file was not read further.");
    run->Stop();
}

int LocateError(void*, const char** file, unsigned long* line) {
    Run* run = tRun;
    if (file) *file = nullptr;
    if (line) *line = run ? static_cast<unsigned long>(xmlSAX2GetLineNumber(run->parser)) : 0;
    return 0;
}

// ---- Choosing the schema of a version ----------------------------------------------------------

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The numbers of a version ("4.2" → 4, 2); empty when it is not dotted numbers.
std::vector<std::string> VersionNumbers(const std::string& version) {
    std::vector<std::string> numbers(1);
    for (char c : version) {
        if (IsDigit(c))
            numbers.back() += c;
        else if (c == '.' && !numbers.back().empty())
            numbers.emplace_back();
        else
            return {};
    }
    if (numbers.back().empty()) return {};
    return numbers;
}

bool IsVersionSeparator(char c) {
    return c == '.' || c == '_' || c == '-' || c == ' ';
}

// Whether the version's numbers stand at text[start], separated by '.', '_', '-' or a space, and
// are not part of a longer version ("4.2" is not in "14.2", "4.21" or "4_2_1").
bool VersionAt(std::string_view text, std::size_t start, const std::vector<std::string>& numbers) {
    if (start > 0 && IsDigit(text[start - 1])) return false;
    std::size_t at = start;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            if (at >= text.size() || !IsVersionSeparator(text[at])) return false;
            ++at;
        }
        if (text.substr(at, numbers[i].size()) != numbers[i]) return false;
        at += numbers[i].size();
    }
    if (at < text.size() && IsDigit(text[at])) return false;
    if (at + 1 < text.size() && IsVersionSeparator(text[at]) && IsDigit(text[at + 1])) return false;
    return true;
}

bool NameSaysVersion(std::string_view name, const std::vector<std::string>& numbers) {
    for (std::size_t i = 0; i < name.size(); ++i)
        if (IsDigit(name[i]) && VersionAt(name, i, numbers)) return true;
    return false;
}

}  // namespace

std::string SchemaViolation::Text() const {
    return "Line " + std::to_string(line) + ": " + message;
}

struct SchemaValidator::Compiled {
    xmlSchemaPtr schema = nullptr;
    ~Compiled() {
        if (schema) xmlSchemaFree(schema);
    }
};

SchemaValidator::SchemaValidator(const std::string& xsdPath) : xsdPath_(xsdPath), compiled_(new Compiled) {
    InitLibxml();
    std::error_code ec;
    if (fs::is_directory(xsdPath, ec))
        throw SchemaError("Cannot read the schema " + Quoted(xsdPath) + ": it is a folder");
    std::ifstream probe(xsdPath, std::ios::binary);
    if (!probe) throw SchemaError("Cannot open the schema " + Quoted(xsdPath) + ": " + std::strerror(errno));
    probe.close();

    SchemaErrors errors{xsdPath, {}};
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsdPath.c_str());
    if (!parser) throw std::bad_alloc();
    xmlSchemaSetParserStructuredErrors(parser, &CollectSchemaError, &errors);
    LoadPolicy saved = tLoadPolicy;
    tLoadPolicy = {true, xsdPath};
    {
        // The schema file's own XML errors come through the thread's handler.
        ErrorRouting routing(&errors, &CollectSchemaError);
        compiled_->schema = xmlSchemaParse(parser);
    }
    tLoadPolicy = saved;
    xmlSchemaFreeParserCtxt(parser);
    if (!compiled_->schema) {
        std::string why = errors.lines.empty() ? "it is not an XML schema" : errors.lines.front();
        throw SchemaError("Cannot use the schema " + Quoted(xsdPath) + ": " + why);
    }
}

SchemaValidator::~SchemaValidator() = default;

SchemaValidationResult SchemaValidator::Validate(const std::string& fileName) {
    struct ClearCancel {
        std::atomic<bool>& flag;
        ~ClearCancel() { flag.store(false); }
    } clearCancel{cancelRequested_};

    std::unique_ptr<InputSource> source = InputSource::Open(fileName);
    SchemaValidationResult result;
    result.schemaPath = xsdPath_;

    Run run;
    run.source = source.get();
    run.result = &result;
    run.cancel = &cancelRequested_;
    run.onProgress = &progress_;

    xmlSchemaValidCtxtPtr validation = xmlSchemaNewValidCtxt(compiled_->schema);
    if (!validation) throw std::bad_alloc();
    xmlParserCtxtPtr parser =
        xmlCreateIOParserCtxt(nullptr, nullptr, &ReadInput, nullptr, &run, XML_CHAR_ENCODING_NONE);
    if (!parser) {
        xmlSchemaFreeValidCtxt(validation);
        throw std::bad_alloc();
    }
    run.parser = parser;
    // No network, and no entity substitution, DTD loading or XInclude (none is asked for).
    xmlCtxtUseOptions(parser, XML_PARSE_NONET);
    // Only the schema plug's events: no tree is built. Entities are neither looked up nor
    // loaded (no getEntity, resolveEntity or externalSubset), and a declared one stops the parse.
    xmlSAXHandler events;
    std::memset(&events, 0, sizeof events);
    events.initialized = XML_SAX2_MAGIC;
    events.entityDecl = &OnEntityDecl;
    events.serror = &OnError;
    *parser->sax = events;
    parser->userData = &run;

    xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(validation, &parser->sax, &parser->userData);
    if (!plug) {
        xmlFreeParserCtxt(parser);
        xmlSchemaFreeValidCtxt(validation);
        throw std::runtime_error("Cannot start validating " + Quoted(fileName));
    }
    xmlSchemaValidateSetLocator(validation, &LocateError, &run);
    xmlSchemaSetValidStructuredErrors(validation, &OnError, &run);

    Run* savedRun = tRun;
    LoadPolicy savedPolicy = tLoadPolicy;
    tRun = &run;
    tLoadPolicy = {};
    {
        // The parser's own messages (not well-formed, bad encoding) reach the thread's handler.
        ErrorRouting routing(&run, &OnError);
        xmlParseDocument(parser);
    }
    if (progress_ && !run.stopped) {
        auto [position, total] = source->Progress(run.unpacked);
        progress_(position, total);
    }
    tRun = savedRun;
    tLoadPolicy = savedPolicy;

    xmlSchemaSAXUnplug(plug);
    // A declared entity makes libxml2 keep it in a document of its own, even with no tree built.
    if (parser->myDoc) {
        xmlFreeDoc(parser->myDoc);
        parser->myDoc = nullptr;
    }
    xmlFreeParserCtxt(parser);
    xmlSchemaFreeValidCtxt(validation);

    if (run.readError) std::rethrow_exception(run.readError);
    if (result.cancelled) {
        result.violations.clear();
        result.omitted = 0;
    }
    return result;
}

std::string SchemaFileVersion(const std::string& xsdPath) {
    std::ifstream in(xsdPath, std::ios::binary);
    if (!in) throw SchemaError("Cannot open the schema " + Quoted(xsdPath) + ": " + std::strerror(errno));
    return Trimmed(PeekRootElement(in).version);
}

std::string FindSchemaForVersion(const std::string& folder, const std::string& version) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw SchemaError("Cannot open the schema folder " + Quoted(folder) + ": it is not a folder");
    std::vector<fs::path> schemas;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (it->is_regular_file(fileEc) && HasExtension(it->path().filename().string(), ".xsd"))
            schemas.push_back(it->path());
    }
    if (ec) throw SchemaError("Cannot read the schema folder " + Quoted(folder) + ": " + ec.message());
    if (schemas.empty()) throw SchemaError("The schema folder " + Quoted(folder) + " holds no .xsd file");
    std::sort(schemas.begin(), schemas.end());

    std::vector<std::string> numbers = VersionNumbers(version);
    std::string chosen;
    std::string list;
    for (const fs::path& schema : schemas) {
        std::string stated;
        try {
            stated = SchemaFileVersion(schema.string());
        } catch (const SchemaError&) {
            continue;  // unreadable: not a candidate
        }
        bool fits = false;
        if (!stated.empty())
            fits = stated == version || (!numbers.empty() && VersionAt(stated, 0, numbers));
        else
            fits = !numbers.empty() && NameSaysVersion(schema.stem().string(), numbers);
        if (fits) chosen = schema.string();
        list += (list.empty() ? "" : ", ") + schema.filename().string() +
                (stated.empty() ? "" : " (version " + stated + ")");
    }
    if (chosen.empty())
        throw SchemaError("The schema folder " + Quoted(folder) + " holds no schema for ACES version " +
                          version + "; its schemas: " + list);
    return chosen;
}

std::string ChooseSchema(const std::string& schemaOrFolder, const std::string& fileName) {
    std::error_code ec;
    if (!fs::is_directory(schemaOrFolder, ec)) {
        if (!fs::exists(schemaOrFolder, ec))
            throw SchemaError("Cannot open the schema " + Quoted(schemaOrFolder) +
                              ": No such file or directory");
        return schemaOrFolder;
    }
    std::unique_ptr<InputSource> source = InputSource::Open(fileName);
    RootElement root = PeekRootElement(source->Stream());
    std::string version = Trimmed(root.version);
    if (version.empty())
        throw SchemaError(Quoted(source->DisplayName()) +
                          " states no ACES version (the version attribute of its root element), so no schema "
                          "can be chosen for it from " +
                          Quoted(schemaOrFolder) + "; name the schema file instead");
    return FindSchemaForVersion(schemaOrFolder, version);
}

}  // namespace orrindale
