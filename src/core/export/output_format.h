#pragma once

#include <cstdint>
#include <string>

namespace orrindale {

// The three formats of the application grid export, numbered as the export dialog sets them.
enum class OutputFormat : std::uint8_t { Workbook = 0, CommaSeparated = 1, TabDelimited = 2 };

// The format an output name asks for, by its extension in lower case: ".csv" comma-separated,
// ".txt" tab-delimited, ".xlsx" and any other a workbook. A name without an extension gets
// ".xlsx" appended (fileName is changed) and is a workbook.
OutputFormat OutputFormatForFileName(std::string& fileName);

}  // namespace orrindale
