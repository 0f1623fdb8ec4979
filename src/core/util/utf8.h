#pragma once

#include <string>

namespace orrindale {

// Appends the UTF-8 form of the code point cp (one to four bytes) to out. cp is a Unicode
// scalar value: at most U+10FFFF and no surrogate.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace orrindale
