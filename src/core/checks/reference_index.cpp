/*
 * Reads the connected reference databases once into lookup forms: an IdSet of identifiers per
 * element code, the PCdb's allowed part type / position pairs packed into 64-bit keys, and the
 * Qdb's qualifiers with text, placeholder count and replacement. The constructor takes VCdb, PCdb
 * and Qdb in turn, marks each connected one and hands it to AddTables, which fills ids_ so that
 * elements naming the same table share one IdSet owned by sets_. Knows, PositionAllowed and
 * FindQualifier only read what was built.
 */
#include "core/checks/reference_index.h"

#include <algorithm>
#include <set>

#include "core/refdb/access_database.h"
#include "core/refdb/reference_databases.h"

namespace orrindale {

// The identifiers of one table: a bit per identifier when they are dense enough, otherwise a
// sorted list.
class ReferenceIndex::IdSet {
  public:
    explicit IdSet(std::vector<std::int32_t> ids) {
        // Sorting and dropping repeats makes the list fit for binary_search and puts the largest
        // id last for the density test.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        // A bitmap is used when every id is non-negative and the largest is below 64 per id plus
        // 65536, which bounds it to at most 8 bytes per id plus about 8 KB. For example, 1000 ids
        // up to 100000 pass (100000 < 129536) and get 100000 / 64 + 1 = 1563 words.
        if (!ids.empty() && ids.front() >= 0 &&
            static_cast<std::uint64_t>(ids.back()) < 64 * static_cast<std::uint64_t>(ids.size()) + 65536) {
            bits_.assign(static_cast<std::size_t>(ids.back()) / 64 + 1, 0);
            for (std::int32_t id : ids)
                bits_[static_cast<std::size_t>(id) / 64] |= std::uint64_t{1} << (id % 64);
        } else {
            sorted_ = std::move(ids);
        }
    }

    bool Contains(std::int32_t id) const {
        if (!bits_.empty()) {
            // Negative ids and ids past the last word are outside the bitmap and count as unknown;
            // testing first also keeps the shift from getting a negative count.
            if (id < 0 || static_cast<std::size_t>(id) / 64 >= bits_.size()) return false;
            return (bits_[static_cast<std::size_t>(id) / 64] >> (id % 64)) & 1u;
        }
        // Reached also for an empty table, whose sorted list is empty, so every id reads as
        // unknown rather than as not checkable.
        return std::binary_search(sorted_.begin(), sorted_.end(), id);
    }

  private:
    std::vector<std::uint64_t> bits_;
    std::vector<std::int32_t> sorted_;
};

namespace {

// Every whole number of a table's column, NULLs and texts that are not numbers left out.
std::vector<std::int32_t> ColumnIds(const AccessTable& table, std::size_t column) {
    std::vector<std::int32_t> ids;
    // Rows whose cell gives no whole number are skipped, so the list may be shorter than the
    // table.
    ids.reserve(table.RowCount());
    for (std::size_t row = 0; row < table.RowCount(); ++row)
        if (auto value = table.Integer(row, column)) ids.push_back(static_cast<std::int32_t>(*value));
    return ids;
}

// The identifier column of a reference table: "<Table>ID" by name ("PartTerminologyID" for the
// part types), else the first column, as the lookups of the grid read them.
std::size_t IdColumn(const AccessTable& table, std::string_view tableName) {
    std::string name = EqualsIgnoreCase(tableName, "Parts")       ? std::string("PartTerminologyID")
                       : EqualsIgnoreCase(tableName, "Positions") ? std::string("PositionID")
                                                                  : std::string(tableName) + "ID";
    // The second argument is the column used when no column has that name.
    return table.ColumnNamed(name, 0);
}

}  // namespace

int CountPlaceholders(std::string_view text) {
    std::set<int> seen;
    // Needs at least one character after "<p"; each match is read as "<p" or "<P", digits, then a
    // space, '/' or '>'.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        if (text[i] != '<' || (text[i + 1] != 'p' && text[i + 1] != 'P')) continue;
        std::size_t j = i + 2;
        int number = 0;
        // The cap stops the number from overflowing on a long run of digits.
        while (j < text.size() && text[j] >= '0' && text[j] <= '9' && number < 100000)
            number = number * 10 + (text[j++] - '0');
        // No digits ("<p>") or text that ends inside the placeholder is not counted; numbers go
        // into a set, so "<p1/> and <p1/>" gives 1.
        if (j == i + 2 || j >= text.size()) continue;
        if (text[j] == ' ' || text[j] == '/' || text[j] == '>') seen.insert(number);
    }
    return static_cast<int>(seen.size());
}

ReferenceIndex::ReferenceIndex() = default;
ReferenceIndex::~ReferenceIndex() = default;
ReferenceIndex::ReferenceIndex(ReferenceIndex&&) noexcept = default;
ReferenceIndex& ReferenceIndex::operator=(ReferenceIndex&&) noexcept = default;

ReferenceIndex::ReferenceIndex(const ReferenceSource& vcdb, const ReferenceSource& pcdb,
                               const ReferenceSource& qdb) {
    // An unconnected source has a null database and is skipped, leaving its Connected flag false
    // and its date empty.
    const std::pair<const ReferenceSource*, Database> sources[] = {
        {&vcdb, Database::VCdb}, {&pcdb, Database::PCdb}, {&qdb, Database::Qdb}};
    for (const auto& [source, which] : sources) {
        if (!source->database) continue;
        // The arrays are indexed by the Database value, so slot 0 (None) is never set.
        connected_[static_cast<int>(which)] = true;
        dates_[static_cast<int>(which)] = source->versionDate;
        AddTables(*source->database, which);
    }
}

ReferenceIndex BuildReferenceIndex(ReferenceDatabases& databases) {
    // Databases that are not connected keep a default source, which the constructor skips.
    ReferenceSource vcdb, pcdb, qdb;
    if (databases.VCdbConnected())
        vcdb = {databases.VCdbFile(), FormatVersionDate(databases.GetVCdbVersionDate())};
    if (databases.PCdbConnected())
        pcdb = {databases.PCdbFile(), FormatVersionDate(databases.GetPCdbVersionDate())};
    if (databases.QdbConnected())
        qdb = {databases.QdbFile(), FormatVersionDate(databases.GetQdbVersionDate())};
    return ReferenceIndex(vcdb, pcdb, qdb);
}

ReferenceIndex::Database ReferenceIndex::DatabaseOf(ElementKind code) {
    if (code == ek::Qual) return Database::Qdb;
    if (code == ek::PartType || code == ek::Position) return Database::PCdb;
    // Every element other than Qual, PartType and Position belongs to the VCdb when it names a
    // table; one with an empty table name has no database.
    return ElementTable[code].tableName.empty() ? Database::None : Database::VCdb;
}

const char* ReferenceIndex::DatabaseName(Database database) {
    switch (database) {
        case Database::VCdb:
            return "VCdb";
        case Database::PCdb:
            return "PCdb";
        case Database::Qdb:
            return "Qdb";
        case Database::None:
            break;
    }
    // None, or any value outside the enum, gives an empty name.
    return "";
}

void ReferenceIndex::AddTables(const AccessDatabase& database, Database which) {
    if (which == Database::Qdb) {
        // Without a Qualifier table ids_[Qual] stays null, so Knows reports qualifiers as not
        // checkable and FindQualifier finds none.
        if (!database.HasTable("Qualifier")) return;
        const AccessTable& table = database.Table("Qualifier");
        const std::size_t idColumn = table.ColumnNamed("QualifierID", 0);
        const std::size_t textColumn = table.ColumnNamed("QualifierText", 1);
        // ColumnIndex gives a negative value when the column is absent; replacedBy then stays 0,
        // as it does for a null cell, meaning current.
        const int newColumn = table.ColumnIndex("NewQualifierID");
        std::vector<std::int32_t> ids;
        for (std::size_t row = 0; row < table.RowCount(); ++row) {
            auto id = table.Integer(row, idColumn);
            if (!id) continue;
            // A QualifierID repeated in several rows keeps the last row's values; the IdSet drops
            // the repeat.
            Qualifier& q = qualifiers_[static_cast<std::int32_t>(*id)];
            q.text = std::string(table.Text(row, textColumn));
            q.placeholders = CountPlaceholders(q.text);
            if (newColumn >= 0)
                q.replacedBy = static_cast<std::int32_t>(
                    table.Integer(row, static_cast<std::size_t>(newColumn)).value_or(0));
            ids.push_back(static_cast<std::int32_t>(*id));
        }
        sets_.push_back(std::make_unique<IdSet>(std::move(ids)));
        ids_[ek::Qual] = sets_.back().get();
        return;
    }

    // One set per table; several elements share one (the makers of engines, transmissions and
    // transfer cases are all in Mfr).
    std::vector<std::pair<std::string_view, const IdSet*>> made;
    for (int code = 0; code < kElementCount; ++code) {
        // Qual is handled above; this loop takes only the codes that belong to the database being
        // read.
        if (code == ek::Qual || DatabaseOf(static_cast<ElementKind>(code)) != which) continue;
        std::string_view tableName = ElementTable[code].tableName;
        const IdSet* set = nullptr;
        for (const auto& [name, existing] : made)
            if (name == tableName) set = existing;
        if (!set) {
            // A missing table leaves ids_[code] null, so Knows returns nullopt for that element
            // instead of reporting every id as unknown.
            if (!database.HasTable(tableName)) continue;
            const AccessTable& table = database.Table(tableName);
            sets_.push_back(std::make_unique<IdSet>(ColumnIds(table, IdColumn(table, tableName))));
            set = sets_.back().get();
            made.emplace_back(tableName, set);
        }
        ids_[code] = set;
    }

    // Pairs are packed with the part type in the high 32 bits and the position in the low 32; part
    // 1 with position 2 gives 0x100000002. PositionAllowed must pack the same way.
    if (which == Database::PCdb) {
        // Files published from 2026 on keep the pairs in PartPosition instead of CodeMaster.
        const char* pairsTable = database.HasTable("CodeMaster")     ? "CodeMaster"
                                 : database.HasTable("PartPosition") ? "PartPosition"
                                                                     : nullptr;
        if (!pairsTable) return;
        const AccessTable& table = database.Table(pairsTable);
        const int partColumn = table.ColumnIndex("PartTerminologyID");
        const int positionColumn = table.ColumnIndex("PositionID");
        // Without both columns checksPositions_ stays false, so PositionAllowed allows every pair.
        if (partColumn < 0 || positionColumn < 0) return;
        for (std::size_t row = 0; row < table.RowCount(); ++row) {
            auto part = table.Integer(row, static_cast<std::size_t>(partColumn));
            auto position = table.Integer(row, static_cast<std::size_t>(positionColumn));
            if (part && position)
                positions_.insert((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*part)) << 32) |
                                  static_cast<std::uint32_t>(*position));
        }
        checksPositions_ = true;
    }
}

std::optional<bool> ReferenceIndex::Knows(ElementKind code, std::int32_t id) const {
    const IdSet* set = ids_[code];
    if (!set) return std::nullopt;
    return set->Contains(id);
}

bool ReferenceIndex::PositionAllowed(std::int32_t partType, std::int32_t position) const {
    // When the PCdb has no usable pairs table every pair passes, so a missing table never marks
    // records as wrong.
    if (!checksPositions_) return true;
    return positions_.count((static_cast<std::uint64_t>(static_cast<std::uint32_t>(partType)) << 32) |
                            static_cast<std::uint32_t>(position)) != 0;
}

const ReferenceIndex::Qualifier* ReferenceIndex::FindQualifier(std::int32_t id) const {
    auto it = qualifiers_.find(id);
    // The pointer points into this index's own map and is meant to be used only while the index
    // lives.
    return it == qualifiers_.end() ? nullptr : &it->second;
}

}  // namespace orrindale
