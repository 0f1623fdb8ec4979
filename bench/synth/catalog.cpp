/*
 * Builds a synthetic vehicle-and-parts catalogue, the Catalog's vcdb and pcdb table lists plus its
 * structs for makes, models, base vehicles and engines, from three JSON data files and one seeded
 * Rng. BuildCatalog reads the files, then runs BuildVehicles, BuildEngines, a pass that gives each
 * model an engineCenter, BuildAttributeTables and BuildPcdb, in that order. Every step draws from
 * the same Rng, so the call order fixes every value produced. TableBuilder gives each table its
 * shape, and IdSequence supplies rising identifiers with gaps. Afterwards Vcdb and Pcdb fetch
 * tables by name, and EngineFor and SubModelFor hash a model and an index into a repeatable engine
 * or trim.
 */
#include "synth/catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "synth/rng.h"

namespace orrindale::synth {

namespace {

// Seed of the single Rng that every table is drawn from; changing it changes the whole catalogue.
constexpr std::uint64_t kCatalogSeed = 0x0a1e5c47a1064ULL;
// Year range, inclusive at both ends: 77 years, which is also the row count of the Year table.
constexpr int kFirstYear = 1950;
constexpr int kLastYear = 2026;
// Exact model total: BuildVehicles gives the last make whatever the floored shares of the others
// leave over.
constexpr std::size_t kModelCount = 9000;
// Target row count for SubModel, which counts the distinct trim names from the data file.
constexpr std::size_t kSubModelCount = 1800;
constexpr std::size_t kEngineBlockCount = 1000;
// Together with kEngineBlockCount this makes 6,000 entries in Catalog::engines, so EngineFor's
// spread is 6000 / 60 = 100.
constexpr std::size_t kEnginesPerBlock = 6;  // 6,000 engine bases
// Total part types, counting the product lines from pcdb.json; the generated names fill up the
// rest.
constexpr std::size_t kPartTypeCount = 12000;
// BuildPcdb must reach exactly this many positions, or it throws logic_error.
constexpr std::size_t kPositionCount = 300;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf into a 256-byte buffer: longer output is cut to 255 characters, and a negative vsnprintf
// result gives an empty string.
std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // n is what vsnprintf would have written, which can exceed the buffer, so it is clamped to
    // 0..255 before the string is built.
    return std::string(buffer, static_cast<std::size_t>(std::max(0, std::min<int>(n, sizeof buffer - 1))));
}

std::string Str(long long v) {
    return std::to_string(v);
}

// Adds one table and fills it row by row. Holds the table by index: several builders may be open
// at once, and adding a table moves the others.
class TableBuilder {
  public:
    // The constructor appends the table at once, so tables appear in the order builders are
    // created, not in the order they get rows; columns must not be empty.
    TableBuilder(std::vector<Table>& tables, std::string name, std::vector<std::string> columns)
        : tables_(tables), index_(tables.size()) {
        Table& t = tables.emplace_back();
        t.name = std::move(name);
        t.columns = std::move(columns);
        // Only a table whose first column is typed ":long" records its keys in Table::ids. For
        // example, "YearID:long" does, "VersionDate:datetime" does not.
        keyed_ = t.columns.front().ends_with(":long");
    }
    // Throws logic_error when the field count differs from the column count. In keyed tables the
    // first field is parsed with std::stol, so it must be an integer string.
    void Row(std::vector<std::string> fields) {
        Table& t = tables_[index_];
        if (fields.size() != t.columns.size())
            throw std::logic_error("row width does not match table " + t.name);
        // Stores the parsed first field, e.g. "1987" in Year, as the row's identifier alongside
        // the text row.
        if (keyed_) t.ids.push_back(static_cast<std::int32_t>(std::stol(fields.front())));
        t.rows.push_back(std::move(fields));
    }

  private:
    // The reference and index are kept instead of a Table&, because emplace_back by a later
    // builder may reallocate the vector.
    std::vector<Table>& tables_;
    std::size_t index_;
    bool keyed_;
};

// Identifiers rise with small random gaps, like those of a database that has been edited for years.
class IdSequence {
  public:
    IdSequence(Rng& rng, std::int32_t first, int gapPerMille, int maxGap)
        : rng_(rng), next_(first), gapPerMille_(gapPerMille), maxGap_(maxGap) {}
    // Returns next_ and then advances it by 1, plus with probability gapPerMille_ a random
    // Below(maxGap_) extra. For example, next_ = 10 and a gap of 3 return 10 and leave 14.
    // Reserved identifiers are skipped but still use their draws.
    std::int32_t Next(const std::unordered_set<std::int32_t>* reserved = nullptr) {
        for (;;) {
            std::int32_t id = next_;
            next_ += 1 + (rng_.Chance(gapPerMille_) ? static_cast<std::int32_t>(rng_.Below(maxGap_)) : 0);
            // Because the sequence only rises, an identifier it returns never comes back. The
            // reserved set only guards against values placed by other means.
            if (!reserved || !reserved->contains(id)) return id;
        }
    }

  private:
    Rng& rng_;
    std::int32_t next_;
    int gapPerMille_;
    int maxGap_;
};

// A table of identifier and name, the shape of most VCdb attribute tables.
void NameTable(std::vector<Table>& tables, const std::string& name, int length,
               const std::vector<std::string>& names, const std::string& nameColumn = {}) {
    // Identifiers run 1, 2, 3… in list order. The name column defaults to name + "Name", e.g.
    // "AspirationID:long" and "AspirationName:text(50)".
    TableBuilder t(
        tables, name,
        {name + "ID:long", (nameColumn.empty() ? name + "Name" : nameColumn) + ":text(" + Str(length) + ")"});
    std::int32_t id = 1;
    for (const auto& n : names) t.Row({Str(id++), n});
}

// Upper-cases only an ASCII lower-case first character; other strings come back unchanged.
std::string Capitalised(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// Pronounceable invented words for model names ("Maleton", "Corvia").
std::string Word(Rng& rng, int syllables) {
    static const char* const onsets[] = {"b",  "c",  "d",  "f",  "g",  "k",  "l",  "m",  "n",
                                         "p",  "r",  "s",  "t",  "v",  "z",  "br", "cr", "tr",
                                         "st", "pr", "gr", "al", "es", "or", "qu"};
    static const char* const vowels[] = {"a", "e", "i", "o", "u", "a", "e", "o"};
    static const char* const middles[] = {"l", "m", "n", "r", "s", "t", "v", "d", "c", "z", "nt", "rv", "lt"};
    static const char* const endings[] = {"ra",  "ro",  "na",  "no",  "ta",  "to",  "lo",  "la",
                                          "rin", "ton", "var", "ven", "lix", "rus", "dor", "zar",
                                          "mon", "nia", "ria", "tis", "dan", "ger", "go",  "ndo",
                                          "sa",  "via", "ris", "lon", "tra", "rex", "nt"};
    // One onset and vowel, syllables − 2 middle-and-vowel pairs, then an ending. With 2 syllables
    // that is three draws, with 3 syllables five. A value below 2 behaves like 2.
    std::string w = onsets[rng.Below(std::size(onsets))];
    w += vowels[rng.Below(std::size(vowels))];
    for (int i = 2; i < syllables; ++i) {
        w += middles[rng.Below(std::size(middles))];
        w += vowels[rng.Below(std::size(vowels))];
    }
    w += endings[rng.Below(std::size(endings))];
    return Capitalised(w);
}

// Draws happen in separate statements throughout: the order in which the operands of one
// expression are evaluated is unspecified, and the output must not depend on the compiler.
std::string RandomDate(Rng& rng, int fromYear, int toYear) {
    // Days stop at 28, so every month gives a valid date.
    const int y = rng.Between(fromYear, toYear);
    const int m = rng.Between(1, 12);
    const int d = rng.Between(1, 28);
    return Format("%04d-%02d-%02d", y, m, d);
}

char Letter(Rng& rng) {
    return static_cast<char>('A' + rng.Below(26));
}
char Digit(Rng& rng) {
    return static_cast<char>('0' + rng.Below(10));
}

// Builds a code from a pattern, one draw per character, left to right:
// 'A' a letter, '9' a digit, '1' a digit other than 0, anything else itself.
std::string Code(Rng& rng, std::string_view pattern) {
    // Pattern "1AA-AA" gives, say, "4KT-QR". Literal characters such as '-' or ' ' are copied
    // without a draw, so a pattern's draw count equals its number of 'A', '9' and '1' characters.
    std::string s;
    for (char p : pattern) {
        if (p == 'A')
            s += Letter(rng);
        else if (p == '9')
            s += Digit(rng);
        else if (p == '1')
            s += static_cast<char>('1' + rng.Below(9));
        else
            s += p;
    }
    return s;
}

// ---------------------------------------------------------------- data files

// The named lists the catalogue is drawn from (makes, trims, attribute names, part types, product
// lines) are kept in JSON files in ORRINDALE_SYNTH_DATA_DIR (bench/synth/data); this file holds
// only the rules that draw from them. A list's length is part of the data: the random draws
// depend on it, so a changed list changes every generated file after it.
nlohmann::json ReadDataFile(const char* name) {
    // ORRINDALE_SYNTH_DATA_DIR must be a string-literal macro, since it is used to build a
    // std::string.
    const std::string path = std::string(ORRINDALE_SYNTH_DATA_DIR) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    // Both failure paths throw runtime_error naming the file's full path: a file that cannot be
    // opened, and JSON that does not parse.
    if (!in) throw std::runtime_error("cannot read the catalogue data file " + path);
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

struct DataFiles {
    // The three members are read in declaration order when a DataFiles is constructed, so a
    // missing or broken file makes the constructor throw before any drawing begins.
    nlohmann::json vehicles = ReadDataFile("vehicles.json");
    nlohmann::json vcdb = ReadDataFile("vcdb.json");
    nlohmann::json pcdb = ReadDataFile("pcdb.json");
};

// Throws a json type error unless the value is an array made only of strings.
std::vector<std::string> Strings(const nlohmann::json& list) {
    return list.get<std::vector<std::string>>();
}

// ---------------------------------------------------------------- vehicles

enum class MakeKind { Car, Heavy, Moto, Equipment, Rv, Marine };

struct MakeSeed {
    std::string name;
    MakeKind kind;
    int weight;
};

MakeKind MakeKindNamed(const std::string& name) {
    static const std::pair<const char*, MakeKind> kinds[] = {
        {"car", MakeKind::Car},   {"heavy", MakeKind::Heavy},
        {"moto", MakeKind::Moto}, {"equipment", MakeKind::Equipment},
        {"rv", MakeKind::Rv},     {"marine", MakeKind::Marine}};
    // Matching is exact and case-sensitive; any other kind name throws.
    for (const auto& [n, kind] : kinds)
        if (name == n) return kind;
    throw std::runtime_error("vehicles.json: unknown make kind \"" + name + "\"");
}

std::vector<MakeSeed> Makes(const DataFiles& data) {
    std::vector<MakeSeed> makes;
    // The order of the "makes" array is kept. A make's position in this vector is the index stored
    // in Model::make and used with c.makes.
    for (const auto& m : data.vehicles.at("makes"))
        makes.push_back({m.at("name").get<std::string>(), MakeKindNamed(m.at("kind").get<std::string>()),
                         m.at("weight").get<int>()});
    return makes;
}

std::int32_t PickVehicleType(Rng& rng, MakeKind kind) {
    // r is drawn once, 0..99, and mapped by cumulative thresholds. For a Car make, r 0–54 gives 5,
    // 55–87 gives 6, 88–98 gives 7 and 99 gives 2191.
    const int r = static_cast<int>(rng.Below(100));
    switch (kind) {
        case MakeKind::Car:
            return r < 55 ? 5 : r < 88 ? 6 : r < 99 ? 7 : 2191;
        case MakeKind::Heavy:
            return r < 70 ? 2189 : r < 88 ? 6 : 8;
        case MakeKind::Moto:
            return r < 55 ? 2 : r < 72 ? 3 : r < 84 ? 2196 : r < 94 ? 4 : 2195;
        case MakeKind::Equipment:
            return r < 60 ? 11 : 2199;
        case MakeKind::Rv:
            return r < 85 ? 9 : 12;
        case MakeKind::Marine:
            return 10;
    }
    // Reached only by a MakeKind value outside the enumerators listed.
    return 5;
}

// Where in the displacement-ordered engine list a vehicle type's engines lie (fractions).
std::pair<double, double> EngineRange(std::int32_t vehicleType) {
    // The fractions index Catalog::engines, which is sorted by displacement. For type 5 with 6,000
    // engines, BuildCatalog places the centre between about index 720 (0.12 × 5999) and 3719 (0.62
    // × 5999).
    switch (vehicleType) {
        case 5:
            return {0.12, 0.62};
        case 6:
            return {0.35, 0.88};
        case 7:
            return {0.40, 0.78};
        case 2191:
            return {0.02, 0.12};
        case 2189:
        case 8:
        case 9:
            return {0.86, 0.995};
        case 2:
        case 3:
        case 4:
        case 2195:
        case 2196:
            return {0.0, 0.12};
        case 11:
        case 2199:
            return {0.30, 0.95};
        case 10:
            return {0.05, 0.30};
        default:
            return {0.2, 0.8};
    }
}

std::string ModelName(Rng& rng, MakeKind kind, std::int32_t vehicleType) {
    static const char* const carSuffixes[] = {" Sport", " Hybrid",    " Wagon",   " Coupe",
                                              " XL",    " GT",        " Limited", " Plus",
                                              " EV",    " Cabriolet", " Van",     " Cargo"};
    static const char* const truckSuffixes[] = {" 1500",          " 2500",   " 3500", " 2500 HD",
                                                " 3500 HD",       " 150",    " 250",  " 350",
                                                " Cab & Chassis", " Pickup", " HD"};
    std::string s;
    switch (kind) {
        case MakeKind::Heavy:
            // One or two letters, then a multiple of 10 from 10 to 990, sometimes with the last
            // digit turned to 5: "K340" can become "K345".
            s = Code(rng, rng.Chance(400) ? "AA" : "A");
            s += Str(rng.Between(1, 99) * 10);
            if (rng.Chance(300)) s.back() = '5';
            return s;
        case MakeKind::Moto:
            if (rng.Chance(500)) {
                s = Word(rng, 2);
                s += " " + Str(rng.Between(5, 190) * 10);
                return s;
            }
            // Two letters, an optional space, a multiple of 10 from 50 to 1900, and now and then a
            // trailing letter, e.g. "TR 650X".
            s = Code(rng, "AA");
            if (rng.Chance(500)) s += ' ';
            s += Str(rng.Between(5, 190) * 10);
            if (rng.Chance(300)) s += Letter(rng);
            return s;
        case MakeKind::Equipment:
            s = Code(rng, "A");
            s += Str(rng.Between(100, 990));
            return s;
        case MakeKind::Rv:
            s = Word(rng, 2);
            s += " " + Str(rng.Between(20, 45));
            s += Code(rng, "AA");
            return s;
        case MakeKind::Marine:
            s = Word(rng, 2);
            s += " " + Str(rng.Between(9, 30) * 10);
            return s;
        case MakeKind::Car:
            break;
    }
    // Car makes and any kind not handled above end up here: a two- or three-syllable word, with a
    // truck suffix for type 6 or a car suffix on some draws.
    std::string name = Word(rng, rng.Chance(750) ? 2 : 3);
    if (vehicleType == 6 && rng.Chance(350)) return name + truckSuffixes[rng.Below(std::size(truckSuffixes))];
    if (rng.Chance(120)) return name + carSuffixes[rng.Below(std::size(carSuffixes))];
    return name;
}

void BuildVehicles(Catalog& c, Rng& rng, const DataFiles& data) {
    // The order of seeds follows the JSON, and c.makes is filled in the same order, so both share
    // one index.
    const std::vector<MakeSeed> seeds = Makes(data);
    // Makes, with the well-known identifiers kept (the numbers catalogue people know them by) and
    // the others filling the numbers around them.
    const auto& wellKnown = data.vehicles.at("wellKnownMakeIds");
    std::unordered_set<std::int32_t> reservedMakeIds;
    // Well-known identifiers are reserved first, so the generated sequence for the other makes
    // never hands one of them out.
    for (const auto& f : wellKnown) reservedMakeIds.insert(f.at("id").get<std::int32_t>());
    IdSequence makeIds(rng, 1, 300, 4);
    int totalWeight = 0;
    for (const auto& m : seeds) {
        std::int32_t id = 0;
        for (const auto& f : wellKnown)
            if (f.at("name").get<std::string>() == m.name) id = f.at("id").get<std::int32_t>();
        // A make without a well-known entry (id still 0) takes the next free generated identifier.
        if (id == 0) id = makeIds.Next(&reservedMakeIds);
        c.makes.push_back({id, m.name});
        totalWeight += m.weight;
    }

    // Models: per make in proportion to its weight, each with a production span.
    struct Draft {
        Model model;
        double order;
    };
    std::vector<Draft> drafts;
    std::set<std::string> names;
    std::size_t made = 0;
    for (std::size_t mk = 0; mk < seeds.size(); ++mk) {
        const bool last = mk + 1 == seeds.size();
        // Each share is floored: with weights 30 out of 1000, a make gets 9000 × 30 / 1000 = 270
        // models. The last make takes the remainder, so the total is exactly kModelCount.
        // totalWeight must be positive.
        const std::size_t count = last ? kModelCount - made : kModelCount * seeds[mk].weight / totalWeight;
        for (std::size_t i = 0; i < count; ++i) {
            Model m{};
            m.make = static_cast<std::uint32_t>(mk);
            m.vehicleType = PickVehicleType(rng, seeds[mk].kind);
            // Names are unique per make, keyed as "Make|Name", and a clash draws a fresh name; the
            // same name under two makes is allowed.
            do {
                m.name = ModelName(rng, seeds[mk].kind, m.vehicleType);
            } while (!names.insert(c.makes[mk].name + "|" + m.name).second);
            // Most models are recent; spans average about nine years.
            const double u = rng.Unit();
            m.firstYear =
                kLastYear - static_cast<int>(std::floor((kLastYear - kFirstYear + 1) * u * u * 0.999));
            // An exponential span: a draw of 0.5 gives −ln 0.5 × 13 ≈ 9.01, so the span is 1 + 9 =
            // 10 years.
            const int span = 1 + static_cast<int>(std::floor(-std::log(1.0 - rng.Unit()) * 13.0));
            // Spans that would run past kLastYear are cut at 2026.
            m.lastYear = std::min(kLastYear, m.firstYear + span - 1);
            // The fraction breaks ties between models of the same first year at random. The
            // integer part still sorts models by first year.
            const double order = m.firstYear + rng.Unit();
            drafts.push_back({std::move(m), order});
        }
        made += count;
    }
    // Model identifiers follow the order in which the models appeared.
    std::vector<std::size_t> byAge(drafts.size());
    std::iota(byAge.begin(), byAge.end(), 0);
    // Sorting indices leaves drafts in make order, so model identifiers rise with first year while
    // c.models stays grouped by make.
    std::sort(byAge.begin(), byAge.end(), [&](auto a, auto b) { return drafts[a].order < drafts[b].order; });
    IdSequence modelIds(rng, 1, 250, 5);
    for (auto i : byAge) drafts[i].model.id = modelIds.Next();

    // c.models is in make-grouped draft order, not identifier order. Model indices used elsewhere,
    // such as BaseVehicle::model, refer to this order.
    for (auto& d : drafts) c.models.push_back(std::move(d.model));

    // Base vehicles: one per model and year, identifiers in order of year (as they were added).
    struct BvOrder {
        int year;
        double tie;
        std::uint32_t index;
    };
    std::vector<BvOrder> order;
    for (std::uint32_t mi = 0; mi < c.models.size(); ++mi) {
        auto& m = c.models[mi];
        // Each model's base vehicles are contiguous: from firstBaseVehicle, one per year, lastYear
        // − firstYear + 1 of them.
        m.firstBaseVehicle = static_cast<std::uint32_t>(c.baseVehicles.size());
        for (int y = m.firstYear; y <= m.lastYear; ++y) {
            // Each entry keeps the position in baseVehicles, so identifiers can be assigned after
            // sorting without moving the vehicles.
            order.push_back({y, rng.Unit(), static_cast<std::uint32_t>(c.baseVehicles.size())});
            c.baseVehicles.push_back({0, y, mi});
        }
    }
    // Sorts by year, then by the random tie. Base vehicles of earlier years get lower identifiers,
    // mixed across models within a year.
    std::sort(order.begin(), order.end(), [](const BvOrder& a, const BvOrder& b) {
        return a.year != b.year ? a.year < b.year : a.tie < b.tie;
    });
    IdSequence bvIds(rng, 1, 200, 3);
    // Until this loop every base vehicle's id is 0; after it each one holds its identifier.
    for (const auto& o : order) c.baseVehicles[o.index].id = bvIds.Next();
}

// ---------------------------------------------------------------- engines

void BuildEngines(Catalog& c, Rng& rng, std::vector<Table>& t) {
    struct Block {
        int cylinders;
        char type;
        int cc;
    };
    std::vector<Block> blocks;
    std::set<std::tuple<int, char, int>> seen;
    // Draws until 1,000 distinct blocks exist. Rejected draws still use random numbers, so the
    // count of draws varies.
    while (blocks.size() < kEngineBlockCount) {
        const int r = static_cast<int>(rng.Below(1000));
        // Cylinder counts come from a draw of 0..999 with cumulative thresholds. For example,
        // 120–469 gives 4 cylinders (35 %) and 950–969 gives 10.
        const int cyl = r < 20    ? 1
                        : r < 60  ? 2
                        : r < 120 ? 3
                        : r < 470 ? 4
                        : r < 520 ? 5
                        : r < 800 ? 6
                        : r < 950 ? 8
                        : r < 970 ? 10
                        : r < 995 ? 12
                                  : 16;
        char type = 'L';
        const int b = static_cast<int>(rng.Below(100));
        if (cyl <= 2)
            type = b < 50 ? 'L' : b < 80 ? 'V' : 'H';
        else if (cyl == 4)
            type = b < 88 ? 'L' : 'H';
        else if (cyl == 6)
            type = b < 65 ? 'V' : b < 90 ? 'L' : 'H';
        else if (cyl >= 8)
            type = (cyl >= 12 && b < 15) ? 'W' : 'V';
        // Per-cylinder volume: small for few cylinders, larger for many; one block in ten is a
        // truck or equipment engine with big bores.
        const bool heavy = cyl >= 4 && rng.Chance(100);
        // Per-cylinder volume in cm³: 100–800 for one or two cylinders, 250–700 for three to five,
        // 300–800 above that. Eight or more add 100, and heavy blocks replace it with 800–2100.
        double perCyl = cyl <= 2   ? 100 + rng.Unit() * 700
                        : cyl <= 5 ? 250 + rng.Unit() * 450
                                   : 300 + rng.Unit() * 500;
        if (cyl >= 8) perCyl += 100;
        if (heavy) perCyl = 800 + rng.Unit() * 1300;
        // A four-cylinder block at 500 cm³ per cylinder gives 2000 cc.
        const int cc = static_cast<int>(std::lround(perCyl * cyl));
        // Draws outside 50–16,000 cc are dropped and drawn again.
        if (cc < 50 || cc > 16000) continue;
        // Blocks are distinct by cylinders, layout letter and cc together, so two blocks may share
        // a cc.
        if (!seen.insert({cyl, type, cc}).second) continue;
        blocks.push_back({cyl, type, cc});
    }
    // After this sort, engines are pushed in rising displacement order. EngineRange and EngineFor
    // rely on that order of Catalog::engines.
    std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.cc < b.cc; });

    // Both builders are created before any rows, so EngineBlock precedes EngineBase in the list,
    // and EngineBase2 follows them.
    TableBuilder blockTable(t, "EngineBlock",
                            {"EngineBlockID:long", "Liter:text(6)", "CC:text(8)", "CID:text(7)",
                             "Cylinders:text(2)", "BlockType:text(2)"});
    TableBuilder baseTable(t, "EngineBase",
                           {"EngineBaseID:long", "Liter:text(6)", "CC:text(8)", "CID:text(7)",
                            "Cylinders:text(2)", "BlockType:text(2)", "EngBoreIn:text(10)",
                            "EngBoreMetric:text(10)", "EngStrokeIn:text(10)", "EngStrokeMetric:text(10)"});

    // Block identifiers in a shuffled order, base identifiers spread over a wider range.
    std::vector<std::int32_t> blockIds;
    IdSequence blockSeq(rng, 1, 300, 4);
    for (std::size_t i = 0; i < blocks.size(); ++i) blockIds.push_back(blockSeq.Next());
    // A Fisher–Yates shuffle, so block identifiers do not rise with displacement. The same is done
    // for base identifiers below.
    for (std::size_t i = blockIds.size(); i > 1; --i) std::swap(blockIds[i - 1], blockIds[rng.Below(i)]);

    struct BaseRow {
        std::int32_t id;
        std::vector<std::string> fields;
        std::int32_t block;
        int boreStroke;
    };
    std::vector<BaseRow> baseRows;
    std::vector<std::int32_t> baseIds;
    IdSequence baseSeq(rng, 1, 400, 6);
    for (std::size_t i = 0; i < blocks.size() * kEnginesPerBlock; ++i) baseIds.push_back(baseSeq.Next());
    for (std::size_t i = baseIds.size(); i > 1; --i) std::swap(baseIds[i - 1], baseIds[rng.Below(i)]);

    std::vector<std::vector<std::string>> blockRows;
    // Counts up across all bases in displacement order: EngineBoreStrokeID runs 1..6000 by cc
    // while rows are written by base identifier.
    int boreStroke = 0;
    for (std::size_t bi = 0; bi < blocks.size(); ++bi) {
        const auto& b = blocks[bi];
        // One decimal for litres. The cubic-inch figure divides cc by 16.387064, the cm³ in a
        // cubic inch: 2000 cc gives "2.0" and 122.
        const std::string liter = Format("%.1f", b.cc / 1000.0);
        const std::string cc = Str(b.cc);
        const std::string cid = Str(std::lround(b.cc / 16.387064));
        blockRows.push_back({Str(blockIds[bi]), liter, cc, cid, Str(b.cylinders), std::string(1, b.type)});
        // Displacement of one cylinder in mm³; 2000 cc over 4 cylinders gives 500,000.
        const double perCylMm3 = b.cc * 1000.0 / b.cylinders;
        for (std::size_t k = 0; k < kEnginesPerBlock; ++k) {
            // Stroke-to-bore ratios from oversquare to undersquare.
            const double ratio = 0.72 + 0.1 * static_cast<double>(k) + rng.Unit() * 0.08;
            // Solves V = π/4 · bore² · stroke with stroke = ratio · bore. V = 500,000 mm³ at ratio
            // 1.0 gives bore ≈ 86.0 mm and stroke ≈ 86.0 mm (3.39 in).
            const double bore = std::cbrt(4.0 * perCylMm3 / (M_PI * ratio));
            const double stroke = ratio * bore;
            const std::int32_t id = baseIds[bi * kEnginesPerBlock + k];
            // Older records lack a cubic-centimetre or cubic-inch figure.
            const bool noCc = rng.Chance(12), noCid = !noCc && rng.Chance(15);
            baseRows.push_back({id,
                                {Str(id), liter, noCc ? "-" : cc, noCid ? "-" : cid, Str(b.cylinders),
                                 std::string(1, b.type), Format("%.2f", bore / 25.4), Format("%.1f", bore),
                                 Format("%.2f", stroke / 25.4), Format("%.1f", stroke)},
                                blockIds[bi],
                                ++boreStroke});
            // Engines are kept in the same displacement order as the base rows were built, with
            // their shuffled identifiers.
            c.engines.push_back({id, blockIds[bi], b.cylinders, b.cc});
        }
    }
    // Rows hold text, so the identifiers are parsed back to sort them numerically and not as
    // strings.
    std::sort(blockRows.begin(), blockRows.end(),
              [](const auto& a, const auto& b) { return std::stol(a[0]) < std::stol(b[0]); });
    for (auto& r : blockRows) blockTable.Row(std::move(r));
    std::sort(baseRows.begin(), baseRows.end(),
              [](const BaseRow& a, const BaseRow& b) { return a.id < b.id; });
    TableBuilder base2(t, "EngineBase2",
                       {"EngineBaseID:long", "EngineBlockID:long", "EngineBoreStrokeID:long"});
    for (auto& r : baseRows) {
        // EngineBase and EngineBase2 get rows in the same identifier order, one pair per base.
        base2.Row({Str(r.id), Str(r.block), Str(r.boreStroke)});
        baseTable.Row(std::move(r.fields));
    }
}

// ---------------------------------------------------------------- the other VCdb tables

std::vector<std::string> UniqueCodes(Rng& rng, std::size_t count, std::string (*make)(Rng&)) {
    // Repeats the generator until count distinct codes exist. Duplicates consume draws but are not
    // kept, and the first-seen order is kept.
    std::vector<std::string> out;
    std::set<std::string> seen;
    while (out.size() < count) {
        std::string s = make(rng);
        if (seen.insert(s).second) out.push_back(std::move(s));
    }
    return out;
}

std::string EngineDesignationCode(Rng& rng) {
    // Each code draws once to pick a pattern, then once per pattern letter or digit.
    static const char* const patterns[] = {"1AA-AA", "1AA-AAA", "A91", "AA1",
                                           "AA19AA", "AA199",   "A1A", "1A-A"};
    return Code(rng, patterns[rng.Below(std::size(patterns))]);
}

std::string BodyCode(Rng& rng) {
    static const char* const patterns[] = {"AA19", "A199", "A1AA", "AA1", "A19"};
    return Code(rng, patterns[rng.Below(std::size(patterns))]);
}

std::string TransmissionCode(Rng& rng) {
    static const char* const patterns[] = {"1A19A", "1A19", "A199A", "AA1-19", "19A19", "1AA19A"};
    return Code(rng, patterns[rng.Below(std::size(patterns))]);
}

void BuildAttributeTables(Catalog& c, Rng& rng, std::vector<Table>& t, const DataFiles& data) {
    const auto& names = data.vcdb.at("names");
    {
        TableBuilder make(t, "Make", {"MakeID:long", "MakeName:text(50)"});
        auto makes = c.makes;
        // Sorts a copy, so c.makes keeps the JSON order that Model::make indexes into.
        std::sort(makes.begin(), makes.end(), [](const Make& a, const Make& b) { return a.id < b.id; });
        for (const auto& m : makes) make.Row({Str(m.id), m.name});
    }
    {
        TableBuilder model(t, "Model", {"ModelID:long", "ModelName:text(100)", "VehicleTypeID:long"});
        std::vector<const Model*> sorted;
        for (const auto& m : c.models) sorted.push_back(&m);
        // Pointers are sorted so rows come out by identifier without reordering c.models, whose
        // indices base vehicles use.
        std::sort(sorted.begin(), sorted.end(), [](auto a, auto b) { return a->id < b->id; });
        for (auto m : sorted) model.Row({Str(m->id), m->name, Str(m->vehicleType)});
    }
    {
        TableBuilder vt(t, "VehicleType",
                        {"VehicleTypeID:long", "VehicleTypeName:text(50)", "VehicleTypeGroupID:long"});
        for (const auto& v : data.vehicles.at("vehicleTypes"))
            vt.Row({Str(v.at("id").get<std::int32_t>()), v.at("name").get<std::string>(),
                    Str(v.at("group").get<std::int32_t>())});
    }
    {
        TableBuilder year(t, "Year", {"YearID:long"});
        for (int y = kFirstYear; y <= kLastYear; ++y) year.Row({Str(y)});
    }
    {
        TableBuilder bv(t, "BaseVehicle",
                        {"BaseVehicleID:long", "YearID:long", "MakeID:long", "ModelID:long"});
        std::vector<const BaseVehicle*> sorted;
        for (const auto& b : c.baseVehicles) sorted.push_back(&b);
        std::sort(sorted.begin(), sorted.end(), [](auto a, auto b) { return a->id < b->id; });
        for (auto b : sorted) {
            // b->model is an index into c.models, and m.make an index into c.makes; both are
            // turned into identifiers here.
            const auto& m = c.models[b->model];
            bv.Row({Str(b->id), Str(b->year), Str(c.makes[m.make].id), Str(m.id)});
        }
    }
    {
        // Trim names: the usual ones, then combinations of trim and package.
        const std::vector<std::string> trims = Strings(data.vehicles.at("trims"));
        std::vector<std::string> names;
        std::set<std::string> seen;
        for (const auto& tr : trims)
            if (seen.insert(tr).second) names.push_back(tr);
        // Only the distinct JSON trims count as common. SubModelFor draws most of its picks from
        // these first entries of subModels.
        c.commonSubModels = names.size();
        while (names.size() < kSubModelCount) {
            // Both trims are drawn before the replacement check, so a name replaced by a code
            // still used those two draws.
            std::string s = trims[rng.Below(trims.size())];
            s += " ";
            s += trims[rng.Below(trims.size())];
            // On this draw the trim pair is dropped for a letter, a space and a multiple of 10
            // from 100 to 990, e.g. "L 240".
            if (rng.Chance(150)) {
                s = Code(rng, "A ");
                s += Str(rng.Between(10, 99) * 10);
            }
            if (seen.insert(s).second) names.push_back(std::move(s));
        }
        TableBuilder sub(t, "SubModel", {"SubModelID:long", "SubModelName:text(50)"});
        // Identifiers are given in name order, and c.subModels keeps them in that same order.
        IdSequence ids(rng, 1, 400, 3);
        for (const auto& n : names) {
            const std::int32_t id = ids.Next();
            c.subModels.push_back(id);
            sub.Row({Str(id), n});
        }
    }
    {
        TableBuilder region(t, "Region",
                            {"RegionID:long", "ParentID:long", "RegionAbbr:text(3)", "RegionName:text(30)"});
        // Country rows have an empty ParentID. Only the first column is parsed as a key, so the
        // empty field is allowed.
        region.Row({"1", "", "US", "United States"});
        region.Row({"2", "", "CAN", "Canada"});
        region.Row({"3", "", "MEX", "Mexico"});
        // Each state entry is a two-element array of abbreviation and name. States are numbered
        // from 10 and provinces from 70, with ParentID 1 or 2.
        std::int32_t id = 10;
        for (const auto& s : data.vcdb.at("states"))
            region.Row({Str(id++), "1", s.at(0).get<std::string>(), s.at(1).get<std::string>()});
        id = 70;
        for (const auto& s : data.vcdb.at("provinces"))
            region.Row({Str(id++), "2", s.at(0).get<std::string>(), s.at(1).get<std::string>()});
    }
    NameTable(t, "Aspiration", 50, Strings(names.at("Aspiration")));
    NameTable(t, "BrakeABS", 30, Strings(names.at("BrakeABS")));
    NameTable(t, "BrakeSystem", 30, Strings(names.at("BrakeSystem")));
    NameTable(t, "BrakeType", 30, Strings(names.at("BrakeType")));
    NameTable(t, "CylinderHeadType", 30, Strings(names.at("CylinderHeadType")));
    NameTable(t, "DriveType", 30, Strings(names.at("DriveType")));
    NameTable(t, "FuelType", 30, Strings(names.at("FuelType")));
    NameTable(t, "IgnitionSystemType", 30, Strings(names.at("IgnitionSystemType")));
    NameTable(t, "SteeringSystem", 30, Strings(names.at("SteeringSystem")));
    NameTable(t, "SteeringType", 30, Strings(names.at("SteeringType")));
    NameTable(t, "TransmissionControlType", 30, Strings(names.at("TransmissionControlType")));
    NameTable(t, "TransmissionType", 30, Strings(names.at("TransmissionType")));
    NameTable(t, "BedType", 50, Strings(names.at("BedType")));
    NameTable(t, "BodyType", 50, Strings(names.at("BodyType")));
    NameTable(t, "SpringType", 50, Strings(names.at("SpringType")));
    NameTable(t, "FuelDeliveryType", 50, Strings(names.at("FuelDeliveryType")));
    NameTable(t, "FuelDeliverySubType", 50, Strings(names.at("FuelDeliverySubType")));
    NameTable(t, "FuelSystemControlType", 50, Strings(names.at("FuelSystemControlType")));
    NameTable(t, "FuelSystemDesign", 50, Strings(names.at("FuelSystemDesign")));
    // 3,000 distinct designation codes, numbered 1..3000 in the order first drawn.
    NameTable(t, "EngineDesignation", 30, UniqueCodes(rng, 3000, EngineDesignationCode));
    {
        std::vector<std::string> versions = Strings(names.at("EngineVersion"));
        // Pads the JSON list to 150 names. Each added name uses one letter and the list size at
        // that moment, so a 12-entry list adds "Rev Q12"-style names from 12 up.
        while (versions.size() < 150)
            versions.push_back(std::string("Rev ") + Letter(rng) + Str(versions.size()));
        NameTable(t, "EngineVersion", 20, versions, "EngineVersion");
    }
    {
        std::vector<std::string> vins = {"N/R"};
        // "N/R" plus the 33 digits and letters listed (no I, O or Q), giving 34 rows with "N/R" as
        // id 1.
        for (char ch : std::string("0123456789ABCDEFGHJKLMNPRSTUVWXYZ")) vins.emplace_back(1, ch);
        NameTable(t, "EngineVIN", 5, vins);
    }
    {
        std::vector<std::string> mfrs = Strings(names.at("Mfr"));
        std::set<std::string> seen(mfrs.begin(), mfrs.end());
        const std::vector<std::string> tails = Strings(data.vcdb.at("mfrNameEndings"));
        // Fills to 350 makers with a two-syllable word plus a JSON ending; clashes with existing
        // names are drawn again.
        while (mfrs.size() < 350) {
            std::string s = Word(rng, 2);
            s += tails[rng.Below(tails.size())];
            if (seen.insert(s).second) mfrs.push_back(std::move(s));
        }
        NameTable(t, "Mfr", 30, mfrs);
    }
    NameTable(t, "MfrBodyCode", 10, UniqueCodes(rng, 3000, BodyCode));
    {
        TableBuilder bed(t, "BedLength",
                         {"BedLengthID:long", "BedLength:text(10)", "BedLengthMetric:text(10)"});
        bed.Row({"1", "N/R", "N/R"});
        // 79 distinct lengths in tenths of an inch, 48.0 to 144.0. The std::set sorts them, so
        // identifiers 2..80 rise with length.
        std::set<int> tenths;
        while (tenths.size() < 79) tenths.insert(rng.Between(480, 1440));
        std::int32_t id = 2;
        // A tenth of an inch is 2.54 mm, so v × 2.54 is millimetres: 480 gives "48.0" and
        // "1219.2".
        for (int v : tenths) bed.Row({Str(id++), Format("%.1f", v / 10.0), Format("%.1f", v * 2.54)});
    }
    NameTable(t, "BodyNumDoors", 3, Strings(names.at("BodyNumDoors")), "BodyNumDoors");
    {
        TableBuilder ec(t, "ElecControlled", {"ElecControlledID:long", "ElecControlled:text(3)"});
        // Values are padded to three characters to match the U/K row and the text(3) width.
        ec.Row({"1", "N  "});
        ec.Row({"2", "Y  "});
        ec.Row({"3", "U/K"});
    }
    {
        TableBuilder po(t, "PowerOutput",
                        {"PowerOutputID:long", "HorsePower:text(10)", "KilowattPower:text(10)"});
        po.Row({"1", "N/R", "N/R"});
        // Identifiers 2..1500 pair with 45..1543 hp. Kilowatts are hp × 0.7457 rounded, so 100 hp
        // gives 75.
        for (int hp = 45, id = 2; id <= 1500; ++hp, ++id)
            po.Row({Str(id), Str(hp), Str(std::lround(hp * 0.7457))});
    }
    {
        const std::vector<std::string> speeds = Strings(names.at("TransmissionNumSpeeds"));
        NameTable(t, "TransmissionNumSpeeds", 3, speeds, "TransmissionNumSpeeds");
        // Combinations of type, speeds and control that exist.
        TableBuilder tb(t, "TransmissionBase",
                        {"TransmissionBaseID:long", "TransmissionTypeID:long", "TransmissionNumSpeedsID:long",
                         "TransmissionControlTypeID:long"});
        std::set<std::tuple<int, int, int>> combos;
        // The three draws sit in one braced list, whose elements are evaluated left to right, so
        // the draw order is fixed. Duplicate triples are drawn again until 400 exist.
        while (combos.size() < 400)
            combos.insert(
                {rng.Between(1, 10), rng.Between(1, static_cast<int>(speeds.size())), rng.Between(1, 5)});
        // Identifiers follow the set's sorted order of (type, speeds, control), not the order
        // drawn.
        std::int32_t id = 1;
        for (auto [type, sp, ctl] : combos) tb.Row({Str(id++), Str(type), Str(sp), Str(ctl)});
    }
    NameTable(t, "TransmissionMfrCode", 30, UniqueCodes(rng, 1500, TransmissionCode), "TransmissionMfrCode");
    NameTable(t, "Valves", 3, Strings(names.at("Valves")), "ValvesPerEngine");
    {
        TableBuilder wb(t, "WheelBase",
                        {"WheelBaseID:long", "WheelBase:text(10)", "WheelBaseMetric:text(10)"});
        wb.Row({"1", "N/R", "N/R"});
        // 1,199 distinct values in 70.0–260.0 inches, plus the N/R row, give 1,200 rows sorted by
        // length.
        std::set<int> tenths;
        while (tenths.size() < 1199) tenths.insert(rng.Between(700, 2600));
        std::int32_t id = 2;
        for (int v : tenths) wb.Row({Str(id++), Format("%.1f", v / 10.0), Format("%.1f", v * 2.54)});
    }
    {
        TableBuilder v(t, "Version", {"VersionDate:datetime"});
        // The Version table holds one row, the fixed versionDate set in BuildCatalog.
        v.Row({c.versionDate});
    }
}

// ---------------------------------------------------------------- PCdb

ProductLine::Kind ProductLineKindNamed(const std::string& name) {
    static const std::pair<const char*, ProductLine::Kind> kinds[] = {
        {"brake", ProductLine::Brake},
        {"engine", ProductLine::Engine},
        {"suspension", ProductLine::Suspension},
        {"transmission", ProductLine::Transmission},
        {"body", ProductLine::Body}};
    // Exact, case-sensitive match; any other kind throws runtime_error naming pcdb.json.
    for (const auto& [n, kind] : kinds)
        if (name == n) return kind;
    throw std::runtime_error("pcdb.json: unknown product line kind \"" + name + "\"");
}

std::vector<ProductLine> ProductLines(const DataFiles& data) {
    std::vector<ProductLine> lines;
    for (const auto& p : data.pcdb.at("productLines")) {
        // The values appear in the order ProductLine takes them, and a missing key makes at()
        // throw.
        lines.push_back({p.at("partType").get<std::int32_t>(), p.at("name").get<std::string>(),
                         p.at("prefix").get<std::string>(),
                         p.at("positions").get<std::vector<std::int32_t>>(), Strings(p.at("labels")),
                         Strings(p.at("notes")), p.at("weight").get<int>(),
                         ProductLineKindNamed(p.at("kind").get<std::string>()),
                         p.at("qtyPerCylinder").get<bool>(), p.at("qty").get<int>()});
    }
    return lines;
}

void BuildPcdb(Catalog& c, Rng& rng, const DataFiles& data) {
    // Every table built here goes into c.pcdb; the shared Rng carries on from
    // BuildAttributeTables.
    auto& t = c.pcdb;
    c.productLines = ProductLines(data);

    // Part types: the commonly catalogued ones, a few more well-known names, then a long tail of
    // system/component combinations, as the published classification has.
    std::vector<std::pair<std::int32_t, std::string>> parts;
    std::unordered_set<std::int32_t> used;
    std::set<std::string> names;
    for (const auto& pl : c.productLines) {
        // Product lines must have distinct part types and names; a repeat throws before any part
        // type is generated.
        if (!used.insert(pl.partType).second || !names.insert(pl.name).second)
            throw std::logic_error("duplicate product line " + pl.name);
        parts.emplace_back(pl.partType, pl.name);
    }
    const std::vector<std::string> systems = Strings(data.pcdb.at("partTypeSystems"));
    const std::vector<std::string> components = Strings(data.pcdb.at("partTypeComponents"));
    const std::vector<std::string> tails = Strings(data.pcdb.at("partTypeEndings"));
    // Generated part types start at 1000 and skip any identifier a product line already holds.
    IdSequence partIds(rng, 1000, 450, 3);
    while (parts.size() < kPartTypeCount) {
        std::string n = systems[rng.Below(systems.size())];
        n += " ";
        n += components[rng.Below(components.size())];
        n += tails[rng.Below(tails.size())];
        // A repeated name is dropped before an identifier is taken, so only accepted names advance
        // the sequence.
        if (!names.insert(n).second) continue;
        const std::int32_t id = partIds.Next(&used);
        used.insert(id);
        parts.emplace_back(id, std::move(n));
    }
    // Pairs sort by identifier first, so product lines and generated types interleave by number.
    std::sort(parts.begin(), parts.end());
    {
        TableBuilder p(t, "Parts",
                       {"PartTerminologyID:long", "PartTerminologyName:text(100)", "PartsDescriptionID:long",
                        "RevDate:datetime"});
        // The description identifier and the date are drawn left to right within the braced row,
        // two or more draws per part type.
        for (const auto& [id, name] : parts)
            p.Row({Str(id), name, Str(rng.Between(1, 30000)), RandomDate(rng, 2004, 2024)});
    }

    // Positions: the everyday ones with their usual numbers, then combinations.
    std::vector<std::pair<std::int32_t, std::string>> positions;
    std::unordered_set<std::int32_t> usedPos;
    std::set<std::string> posNames;
    // JSON positions keep their own identifiers and are not checked against each other for
    // repeated names.
    for (const auto& p : data.pcdb.at("positions")) {
        const auto id = p.at("id").get<std::int32_t>();
        const auto name = p.at("name").get<std::string>();
        positions.emplace_back(id, name);
        usedPos.insert(id);
        posNames.insert(name);
    }
    // The loops below yield at most 299 names, in a fixed order. Names already among the JSON
    // positions are skipped, so the JSON list must add enough new ones to reach 300.
    std::vector<std::string> combos;
    for (const char* a : {"Front", "Rear", "Center", "Intermediate", "Forward", "Rearward"})
        for (const char* b : {"", " Upper", " Lower"})
            for (const char* cc : {"", " Left", " Right", " Inner", " Outer", " Driver Side",
                                   " Passenger Side", " Inboard", " Outboard"})
                combos.push_back(std::string(a) + b + cc);
    for (const char* b : {"Upper", "Lower"})
        for (const char* cc : {" Left", " Right", " Inner", " Outer", " Driver Side", " Passenger Side"})
            combos.push_back(std::string(b) + cc);
    for (const char* bank : {"Bank 1", "Bank 2"})
        for (const char* s : {" Upstream", " Downstream", " Intake", " Exhaust", " Left", " Right"})
            combos.push_back(std::string(bank) + s);
    for (int i = 1; i <= 16; ++i) combos.push_back("Cylinder " + Str(i));
    for (const char* p : {"Primary", "Secondary", "Auxiliary", "Main"})
        for (const char* s : {"", " Front", " Rear"}) combos.push_back(std::string(p) + s);
    for (const char* p : {"Driver Side", "Passenger Side", "Left", "Right"})
        for (const char* s : {" Front", " Rear", " Upper", " Lower", " Inner", " Outer"})
            combos.push_back(std::string(p) + s);
    for (const char* p : {"Inner", "Outer", "Inboard", "Outboard"})
        for (const char* s : {" Left", " Right", " Front", " Rear", " Upper", " Lower"})
            combos.push_back(std::string(p) + s);
    for (const char* p : {"Intake", "Exhaust"})
        for (const char* s : {"", " Left", " Right", " Front", " Rear"}) combos.push_back(std::string(p) + s);
    for (const char* p : {"Row 1", "Row 2", "Row 3"})
        for (const char* s : {"", " Left", " Right"}) combos.push_back(std::string(p) + s);
    for (const char* p :
         {"Steer Axle", "Drive Axle", "Tag Axle", "Pusher Axle", "Front Drive Axle", "Rear Drive Axle"})
        for (const char* s : {"", " Left", " Right"}) combos.push_back(std::string(p) + s);
    // Generated identifiers start at 2 and skip those the JSON positions use.
    IdSequence posIds(rng, 2, 350, 4);
    for (auto& n : combos) {
        // Generation stops once 300 positions exist; any combinations left over are not used.
        if (positions.size() == kPositionCount) break;
        if (!posNames.insert(n).second) continue;
        const std::int32_t id = posIds.Next(&usedPos);
        usedPos.insert(id);
        positions.emplace_back(id, std::move(n));
    }
    if (positions.size() != kPositionCount) throw std::logic_error("too few position names");
    // Sorts by identifier, so the Positions rows and the random picks in CodeMaster both follow
    // that order.
    std::sort(positions.begin(), positions.end());
    {
        TableBuilder p(t, "Positions", {"PositionID:long", "Position:text(100)"});
        for (const auto& [id, name] : positions) p.Row({Str(id), name});
    }

    // CodeMaster: which positions each part type is applied in.
    {
        TableBuilder cm(t, "CodeMaster",
                        {"CodeMasterID:long", "PartTerminologyID:long", "PositionID:long", "CategoryID:long",
                         "SubCategoryID:long", "RevDate:datetime"});
        std::int32_t id = 1;
        for (const auto& [pt, name] : parts) {
            std::vector<std::int32_t> pos;
            // A product line fixes its part type's positions; a line with no positions is given
            // position 1.
            for (const auto& pl : c.productLines)
                if (pl.partType == pt)
                    pos = pl.positions.empty() ? std::vector<std::int32_t>{1} : pl.positions;
            if (pos.empty()) {
                // Other part types get position 1 on some draws, otherwise one to four distinct
                // positions, written in ascending identifier order.
                if (rng.Chance(700)) {
                    pos.push_back(1);
                } else {
                    std::set<std::int32_t> pick;
                    const int n = rng.Between(1, 4);
                    while (static_cast<int>(pick.size()) < n)
                        pick.insert(positions[rng.Below(positions.size())].first);
                    pos.assign(pick.begin(), pick.end());
                }
            }
            // Category 1..24 and subcategory category×100 + 0..39 (category 7 gives 700–739) come
            // from Mix64 of the part type, not from the Rng, so they stay the same whatever was
            // drawn before.
            const std::int32_t category =
                1 + static_cast<std::int32_t>(Mix64(static_cast<std::uint64_t>(pt)) % 24);
            const std::int32_t sub = category * 100 + static_cast<std::int32_t>(Mix64(pt, 7) % 40);
            // One date per part type, shared by all its CodeMaster rows, whose identifiers run on
            // across part types.
            const std::string rev = RandomDate(rng, 2004, 2024);
            for (auto p : pos) cm.Row({Str(id++), Str(pt), Str(p), Str(category), Str(sub), rev});
        }
    }
    {
        TableBuilder v(t, "Version", {"VersionDate:datetime"});
        v.Row({c.versionDate});
    }
}

// A linear search that returns the first table with that name, or throws out_of_range.
const Table& Find(const std::vector<Table>& tables, std::string_view name) {
    for (const auto& t : tables)
        if (t.name == name) return t;
    throw std::out_of_range("no synthetic table " + std::string(name));
}

}  // namespace

const Table& Catalog::Vcdb(std::string_view name) const {
    return Find(vcdb, name);
}
const Table& Catalog::Pcdb(std::string_view name) const {
    return Find(pcdb, name);
}

const Engine& Catalog::EngineFor(std::uint32_t model, std::uint32_t k) const {
    const auto& m = models[model];
    // With 6,000 engines the spread is 100, so a model's engines lie within 100 places of its
    // centre in displacement order.
    const long spread = static_cast<long>(engines.size() / 60);
    // The Mix64 value modulo 201 gives an offset of −100..100. Centre 719 with a value of 30 gives
    // index 649, and the same model id and k always give the same engine.
    long i = static_cast<long>(m.engineCenter) +
             static_cast<long>(Mix64(static_cast<std::uint64_t>(m.id), k, 0xe9) % (2 * spread + 1)) - spread;
    // Clamping keeps centres near either end inside the list, so those models pick the first or
    // last engine more often.
    i = std::clamp(i, 0L, static_cast<long>(engines.size()) - 1);
    return engines[static_cast<std::size_t>(i)];
}

std::int32_t Catalog::SubModelFor(std::uint32_t model, std::uint32_t k) const {
    // Depends only on the model's identifier and k, so a repeated call returns the same trim.
    const std::uint64_t h = Mix64(static_cast<std::uint64_t>(models[model].id), k, 0x5b);
    // Four residues of five pick among the commonSubModels common trims, which must be at least
    // one. h >> 8 gives the index, so it is not tied to the residue test.
    if (h % 5 != 0) return subModels[(h >> 8) % commonSubModels];
    return subModels[(h >> 8) % subModels.size()];
}

Catalog BuildCatalog() {
    // Reads all three data files before anything is drawn, so a bad file throws before any output.
    const DataFiles data;
    Catalog c;
    // Fixed, so the Version rows in both table lists stay the same from run to run.
    c.versionDate = "2024-09-27";
    Rng rng(kCatalogSeed);
    // BuildVehicles must run first: the other steps draw after it and use its models.
    BuildVehicles(c, rng, data);
    BuildEngines(c, rng, c.vcdb);
    // Centres are drawn after engines exist, because they scale by engines.size() − 1.
    for (auto& m : c.models) {
        const auto [lo, hi] = EngineRange(m.vehicleType);
        const double q = lo + (hi - lo) * rng.Unit();
        m.engineCenter = static_cast<std::uint32_t>(q * static_cast<double>(c.engines.size() - 1));
    }
    // The attribute tables and then PCdb continue the same stream. Moving either call would change
    // every value drawn after it.
    BuildAttributeTables(c, rng, c.vcdb, data);
    BuildPcdb(c, rng, data);
    return c;
}

}  // namespace orrindale::synth
