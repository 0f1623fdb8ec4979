#pragma once

#include <string>
#include <string_view>

namespace orrindale {

// RFC 1321 MD5 of the bytes of text as 32 lower-case hexadecimal digits; grouped puts "-" in front of
// digest bytes 4, 8 and 12, giving four groups of eight digits.
std::string MD5Hex(std::string_view text, bool grouped = false);

}  // namespace orrindale
