/*
 * Maps each problem kind to its stable name and back, and writes a set of kinds as text; all three
 * go through one table indexed by the kind's value, so the table's order must follow the enum's.
 */
#include "core/checks/problem_kind.h"

#include <array>

namespace orrindale {

namespace {
constexpr std::array<std::string_view, kProblemKindCount> kNames = {
    "unknown-id",   "replaced-qualifier", "qualifier-params", "position-not-valid", "bad-years", "bad-qty",
    "missing-part", "duplicate",          "overlap",
};
}  // namespace

std::string_view ProblemKindName(ProblemKind kind) {
    return kNames[static_cast<std::size_t>(kind)];
}

std::optional<ProblemKind> ProblemKindFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<ProblemKind>(i);
    return std::nullopt;
}

std::string ProblemSetText(ProblemSet set) {
    std::string text;
    for (int i = 0; i < kProblemKindCount; ++i) {
        // Bit i stands for the kind of value i, as ProblemBit makes it; a set of 0x11 gives
        // "unknown-id; bad-years".
        if (!(set & (1u << i))) continue;
        if (!text.empty()) text += "; ";
        text += kNames[static_cast<std::size_t>(i)];
    }
    return text;
}

}  // namespace orrindale
