#pragma once

#include <string>
#include <string_view>

namespace orrindale {

// Encodings an ACES file may be written in; the parser reports texts in UTF-8 whatever the file's
// encoding, and raw spans of the file are decoded with the same encoding before they are shown.
enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Latin1, Windows1252 };

// Guesses the encoding from the first bytes of a file (byte-order mark, or the "<?" of the XML
// declaration written in UTF-16) and the encoding name of the declaration, when there is one.
TextEncoding DetectEncoding(std::string_view firstBytes, std::string_view declaredName);

// Decodes bytes of the given encoding to UTF-8. Malformed sequences become U+FFFD.
std::string DecodeToUtf8(std::string_view bytes, TextEncoding encoding);

// Unicode code point of a Windows-1252 byte.
char32_t Windows1252ToUnicode(unsigned char byte);

}  // namespace orrindale
