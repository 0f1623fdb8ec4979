#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/aces/element_table.h"

namespace orrindale {

class AccessDatabase;
class ReferenceDatabases;

// One reference database as the checks see it: the open file (null when none is connected) and
// its version date as shown to the user ("2023-10-26", or empty when it has none).
struct ReferenceSource {
    const AccessDatabase* database = nullptr;
    std::string versionDate;
};

// The reference databases read once into the forms the checks ask of them: the identifiers of
// every reference table an application element names, the part type / position pairs the PCdb
// allows, and the Qdb's qualifiers. Built on one thread; afterwards read-only and safe to use
// from several threads at once.
class ReferenceIndex {
  public:
    enum class Database : std::uint8_t { None, VCdb, PCdb, Qdb };

    struct Qualifier {
        // The qualifier that replaces this one; 0 when it is current.
        std::int32_t replacedBy = 0;
        // How many distinct placeholders (<p1 …/>, <p2 …/>) its text has.
        int placeholders = 0;
        std::string text;
    };

    // Nothing connected: no identifier can be checked.
    ReferenceIndex();
    ReferenceIndex(const ReferenceSource& vcdb, const ReferenceSource& pcdb, const ReferenceSource& qdb = {});
    ~ReferenceIndex();
    ReferenceIndex(ReferenceIndex&&) noexcept;
    ReferenceIndex& operator=(ReferenceIndex&&) noexcept;

    // The database an element's identifier belongs to; None for elements without one.
    static Database DatabaseOf(ElementKind code);
    static const char* DatabaseName(Database database);
    bool Connected(Database database) const { return connected_[static_cast<int>(database)]; }
    const std::string& VersionDate(Database database) const { return dates_[static_cast<int>(database)]; }

    // Whether the identifier is in its reference table; nullopt when it cannot be told (the
    // database is not connected, or it has no such table).
    std::optional<bool> Knows(ElementKind code, std::int32_t id) const;

    // Whether the PCdb has a table of allowed part type / position pairs.
    bool ChecksPositions() const { return checksPositions_; }
    bool PositionAllowed(std::int32_t partType, std::int32_t position) const;

    // The Qdb's row of a qualifier; null when it has none (or no Qdb is connected).
    const Qualifier* FindQualifier(std::int32_t id) const;

  private:
    class IdSet;
    void AddTables(const AccessDatabase& database, Database which);

    std::array<bool, 4> connected_{};
    std::array<std::string, 4> dates_;
    // The identifiers of each element code's table; null where none can be checked.
    std::array<const IdSet*, kElementCount> ids_{};
    std::vector<std::unique_ptr<IdSet>> sets_;
    bool checksPositions_ = false;
    std::unordered_set<std::uint64_t> positions_;
    std::unordered_map<std::int32_t, Qualifier> qualifiers_;
};

// The index of the databases the module has open (any of them may be missing).
ReferenceIndex BuildReferenceIndex(ReferenceDatabases& databases);

// How many distinct placeholders a Qdb qualifier text has: <p1 type="size"/> and <p2 …/> make two;
// a placeholder that appears twice counts once.
int CountPlaceholders(std::string_view text);

}  // namespace orrindale
