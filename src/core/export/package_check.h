#pragma once

#include <string>

namespace orrindale {

// Reads back a zip package (an XLSX workbook) and checks that every part is whole: the central
// directory is present, each part inflates to its recorded size and checksum, and each XML part
// ends with the end tag of its root element. Returns an empty text when all is well, otherwise
// what is wrong.
//
// The workbook library writes its parts through temporary files without checking those writes,
// so a full disk there would otherwise give a complete-looking workbook with rows missing.
std::string CheckPackage(const std::string& path);

}  // namespace orrindale
