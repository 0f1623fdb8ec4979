/*
 * Converts a qualifier parameter's four fields to and from one separator-joined text, and replaces
 * numbered placeholders in qualifier text with parameter values. FillQualifierText takes unpacked
 * QualifierParam values, so a packed text has to go through UnpackQualifierParam first.
 */
#include "core/aces/qualifier_text.h"

#include <array>

namespace orrindale {

namespace {
constexpr char kSeparator = '\x1F';
}

std::string PackQualifierParam(std::string_view value, std::string_view uom, std::string_view altValue,
                               std::string_view altUom) {
    const std::array<std::string_view, 4> fields = {value, uom, altValue, altUom};
    // At least the first field is always written: ("305", "mm", "", "") gives used 2 and
    // "305\x1Fmm", while four empty fields give "".
    std::size_t used = fields.size();
    while (used > 1 && fields[used - 1].empty()) --used;
    std::string packed;
    for (std::size_t i = 0; i < used; ++i) {
        if (i) packed.push_back(kSeparator);
        packed.append(fields[i]);
    }
    return packed;
}

QualifierParam UnpackQualifierParam(std::string_view packed) {
    QualifierParam param;
    std::string* fields[] = {&param.value, &param.uom, &param.altValue, &param.altUom};
    std::size_t field = 0;
    for (char c : packed) {
        if (c == kSeparator) {
            // Anything after a fourth separator is ignored; missing separators leave the later
            // fields empty.
            if (++field == 4) break;
            continue;
        }
        fields[field]->push_back(c);
    }
    return param;
}

std::string FillQualifierText(std::string_view text, const std::vector<QualifierParam>& params) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // A placeholder is "<p" or "<P", at least one digit, then a space, '/' or '>', with a '>'
        // somewhere after. For example "<p2 type=\"size\"/>" with a second parameter of "305" and
        // "mm" becomes "305 mm".
        if (text[i] == '<' && i + 2 < text.size() && (text[i + 1] == 'p' || text[i + 1] == 'P')) {
            std::size_t j = i + 2;
            std::size_t number = 0;
            // Digit collection stops once the number reaches 100000, so it cannot overflow; a
            // longer run of digits then fails the check below and is copied as text.
            while (j < text.size() && text[j] >= '0' && text[j] <= '9' && number < 100000)
                number = number * 10 + static_cast<std::size_t>(text[j++] - '0');
            const std::size_t close = text.find('>', j);
            if (j > i + 2 && j < text.size() && (text[j] == ' ' || text[j] == '/' || text[j] == '>') &&
                close != std::string_view::npos) {
                if (number >= 1 && number <= params.size()) {
                    const QualifierParam& p = params[number - 1];
                    out += p.value;
                    if (!p.uom.empty()) out += " " + p.uom;
                } else {
                    // Numbers outside 1..params.size(), such as <p0/> or <p3/> with two
                    // parameters, show as "[p0]" or "[p3]". The rest of the tag up to '>' is
                    // dropped.
                    out += "[p" + std::to_string(number) + "]";
                }
                i = close + 1;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

}  // namespace orrindale
