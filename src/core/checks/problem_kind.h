#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orrindale {

// What can be wrong with an application. The names are stable: the grid, the command line and
// exports show them, and saved filters refer to them.
enum class ProblemKind : std::uint8_t {
    UnknownId,          // "unknown-id": an identifier its reference table does not have
    ReplacedQualifier,  // "replaced-qualifier": a qualifier the Qdb replaces by another
    QualifierParams,    // "qualifier-params": parameters do not match the qualifier's placeholders
    PositionNotValid,   // "position-not-valid": a part type / position pair the PCdb does not allow
    BadYears,           // "bad-years": from after to, or a year out of range
    BadQty,             // "bad-qty": missing, empty, zero, negative or not a number
    MissingPart,        // "missing-part": no part number, or an empty one
    Duplicate,          // "duplicate": another application with the same content
    Overlap,            // "overlap": another part for the same vehicle and use
};
inline constexpr int kProblemKindCount = 9;

// One bit per kind (bit n for the kind of value n).
using ProblemSet = std::uint16_t;
inline constexpr ProblemSet ProblemBit(ProblemKind kind) {
    return static_cast<ProblemSet>(1u << static_cast<unsigned>(kind));
}
inline constexpr bool Has(ProblemSet set, ProblemKind kind) {
    return (set & ProblemBit(kind)) != 0;
}

std::string_view ProblemKindName(ProblemKind kind);
// The kind of a stable name; nullopt for any other text.
std::optional<ProblemKind> ProblemKindFromName(std::string_view name);
// The names of the kinds in the set, in the order of the kinds, joined by "; "; empty for none.
std::string ProblemSetText(ProblemSet set);

}  // namespace orrindale
