#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orrindale {

// One parameter of a qualifier (<param value="305" uom="mm" altvalue="12" altuom="in"/>).
struct QualifierParam {
    std::string value, uom, altValue, altUom;
    friend bool operator==(const QualifierParam&, const QualifierParam&) = default;
};

// A parameter as one text, the way a loaded file keeps it: the four fields joined by the unit
// separator (U+001F), trailing empty fields left out ("305", "305\x1Fmm").
std::string PackQualifierParam(std::string_view value, std::string_view uom, std::string_view altValue,
                               std::string_view altUom);
QualifierParam UnpackQualifierParam(std::string_view packed);

// A Qdb qualifier text with its placeholders (<p1 type="size"/>, <p2 …/>) replaced by the
// parameters: parameter n's value, followed by a space and its unit when it has one. A placeholder
// without a parameter shows as "[p1]".
std::string FillQualifierText(std::string_view text, const std::vector<QualifierParam>& params);

}  // namespace orrindale
