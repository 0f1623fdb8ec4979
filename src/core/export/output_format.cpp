/*
 * Picks an export format from a file name's extension, compared in lower case, and appends ".xlsx"
 * to a name that has none.
 */
#include "core/export/output_format.h"

namespace orrindale {

OutputFormat OutputFormatForFileName(std::string& fileName) {
    std::size_t slash = fileName.find_last_of('/');
    std::size_t dot = fileName.find_last_of('.');
    std::string ext;
    // Only a dot after the last slash starts an extension, so "a.b/c" has none.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = fileName.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext.empty()) {
        // For example, "report" becomes "report.xlsx".
        fileName += ".xlsx";
        return OutputFormat::Workbook;
    }
    if (ext == ".csv") return OutputFormat::CommaSeparated;
    if (ext == ".txt") return OutputFormat::TabDelimited;
    return OutputFormat::Workbook;
}

}  // namespace orrindale
