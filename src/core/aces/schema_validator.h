#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orrindale {

// A schema that cannot be used: missing, not an XML schema, or none for the file's version. The
// message names the file or folder.
class SchemaError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One place where a file breaks its schema, or is not well-formed XML.
struct SchemaViolation {
    std::int64_t line = 0;
    std::string message;
    // "Line L: message"
    std::string Text() const;
};

struct SchemaValidationResult {
    std::string schemaPath;
    // The first kMaxViolations violations in file order; the rest are only counted.
    std::vector<SchemaViolation> violations;
    std::size_t omitted = 0;
    bool cancelled = false;

    std::size_t Count() const { return violations.size() + omitted; }
    bool Valid() const { return !cancelled && Count() == 0; }
};

// Validates ACES files against one XML schema (XSD) with libxml2's streaming validator: the file
// is parsed once, event by event, and never built as a tree, so memory stays flat whatever its
// size. Reads plain files, .gz files and .zip members (ARCHIVE.zip:MEMBER) alike.
//
// Nothing is ever fetched: the document's DTD and external entities are not loaded, a document
// that declares an entity is refused (ACES files declare none), and the schema may include or
// import other .xsd files only from the local disk.
class SchemaValidator {
  public:
    // A file of millions of faulty records must not take memory in proportion.
    static constexpr std::size_t kMaxViolations = 10000;

    // Reads and compiles the schema; throws SchemaError naming the file when it cannot.
    explicit SchemaValidator(const std::string& xsdPath);
    ~SchemaValidator();
    SchemaValidator(const SchemaValidator&) = delete;
    SchemaValidator& operator=(const SchemaValidator&) = delete;

    const std::string& SchemaPath() const { return xsdPath_; }

    using ProgressFunction = std::function<void(std::int64_t position, std::int64_t total)>;
    // Called as the file is read with (position, total) on the scale InputSource::Progress gives.
    void SetProgressFunction(ProgressFunction progress) { progress_ = std::move(progress); }

    // Validates one file (a file, or ARCHIVE.zip:MEMBER). Malformed XML ends the validation with
    // a violation at its line. Throws InputFileError when the file cannot be opened and
    // ArchiveError (a DataProviderError) when the archive is damaged. Runs on the calling thread; one
    // validation at a time per object.
    SchemaValidationResult Validate(const std::string& fileName);

    // Ends a running validation soon after; the result then says cancelled. Safe from any thread.
    void Cancel() { cancelRequested_.store(true, std::memory_order_relaxed); }

  private:
    struct Compiled;
    std::string xsdPath_;
    std::unique_ptr<Compiled> compiled_;
    ProgressFunction progress_;
    std::atomic<bool> cancelRequested_{false};
};

// The ACES version an XSD says it is for: the version attribute of its schema element; empty
// when it has none. Throws SchemaError when the file cannot be read.
std::string SchemaFileVersion(const std::string& xsdPath);

// The XSD of an ACES version among the .xsd files of folder: one whose version attribute is that
// version, or, for files without the attribute, whose name says it ("ACES_4_2.xsd",
// "aces-4.2.xsd"). Among several, the last by name (a later revision). Throws SchemaError
// naming the folder and the schemas it holds when none fits.
std::string FindSchemaForVersion(const std::string& folder, const std::string& version);

// The schema to validate fileName with: schemaOrFolder itself when it is a file, else the XSD of
// the file's ACES version (the version attribute of its root element) in that folder.
std::string ChooseSchema(const std::string& schemaOrFolder, const std::string& fileName);

}  // namespace orrindale
