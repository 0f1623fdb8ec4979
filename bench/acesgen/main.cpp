// orrindale-acesgen OUT.xml --apps N [--seed S] [--assets M]
//
// Writes a large synthetic ACES 4.2 file for benchmarks: N applications shaped like a real
// aftermarket catalogue (mostly base-vehicle applications, some year/make/model ones, 8 to 16
// children each, qualifiers, notes, quantities, positions, part numbers from a pool of about
// 50,000), then M assets. Every identifier comes from the synthetic databases that
// orrindale-dbgen writes, so the decoded view reads like a real one. The same arguments always
// give the same bytes.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "synth/catalog.h"
#include "synth/rng.h"

using namespace orrindale::synth;

namespace {

constexpr std::size_t kPartPool = 50000;

// Buffered file output; the generator's speed is mostly the speed of appending here.
class Output {
  public:
    // Opens the file in binary mode, so the bytes land exactly as appended. A failed open throws
    // with the system error text, and main turns that into exit status 1. The buffer is reserved
    // past the flush threshold, so a record that crosses it usually fits without reallocating.
    explicit Output(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
        if (!file_) throw std::runtime_error(path + ": cannot create file: " + std::strerror(errno));
        buffer_.reserve(kFlushAt + 65536);
    }
    // Closes only if Close has not already done so. It does not flush, so anything still buffered
    // is written only through Flush or Close.
    ~Output() {
        if (file_) std::fclose(file_);
    }
    void Put(std::string_view s) { buffer_.append(s); }
    void Put(char c) { buffer_.push_back(c); }
    // A 64-bit value needs at most 20 characters including a minus sign, so 24 bytes always hold
    // it and the error code can be ignored.
    void Put(std::int64_t v) {
        char digits[24];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
        buffer_.append(digits, static_cast<std::size_t>(end - digits));
    }
    // Used both for element text and for double-quoted attribute values. That is why the double
    // quote is escaped while the apostrophe passes through. Example: "Brake & Filter" becomes
    // "Brake &amp; Filter".
    void Text(std::string_view s) {  // character data with the XML specials escaped
        for (char c : s) {
            switch (c) {
                case '&':
                    buffer_ += "&amp;";
                    break;
                case '<':
                    buffer_ += "&lt;";
                    break;
                case '>':
                    buffer_ += "&gt;";
                    break;
                case '"':
                    buffer_ += "&quot;";
                    break;
                default:
                    buffer_ += c;
            }
        }
    }
    // Called between records: writes the buffer out once it is large.
    void EndRecord() {
        if (buffer_.size() >= kFlushAt) Flush();
    }
    // An empty buffer skips fwrite entirely. A short write throws with errno. Otherwise the byte
    // count is added to written_ before the buffer is emptied.
    void Flush() {
        if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
            throw std::runtime_error(path_ + ": write failed: " + std::strerror(errno));
        written_ += buffer_.size();
        buffer_.clear();
    }
    // file_ is cleared before fclose so the destructor cannot close the same handle again, even
    // when fclose fails and this throws.
    void Close() {
        Flush();
        std::FILE* f = file_;
        file_ = nullptr;
        if (std::fclose(f) != 0) throw std::runtime_error(path_ + ": write failed: " + std::strerror(errno));
    }
    // Bytes handed to the file so far. After Close this is the whole output, which main uses for
    // the size and throughput report.
    std::uint64_t Written() const { return written_; }

  private:
    // 4 << 20 is 4,194,304 bytes, the buffer size at which EndRecord writes out.
    static constexpr std::size_t kFlushAt = 4 << 20;
    std::string path_;
    std::FILE* file_;
    std::string buffer_;
    std::uint64_t written_ = 0;
};

// Vehicle attribute elements, in the order the schema lists them inside an application.
enum Attr : int {
    // The enumerator values index kAttrs, attrIds_ and the chosen[] flags in WriteApp. WriteApp
    // emits attributes in this enum order, whatever order they were drawn in.
    SubModel,
    MfrBodyCode,
    BodyNumDoors,
    BodyType,
    DriveType,
    EngineBase,
    EngineBlock,
    EngineDesignation,
    EngineVIN,
    EngineVersion,
    EngineMfr,
    PowerOutput,
    ValvesPerEngine,
    FuelDeliveryType,
    FuelDeliverySubType,
    FuelSystemControlType,
    FuelSystemDesign,
    Aspiration,
    CylinderHeadType,
    FuelType,
    IgnitionSystemType,
    TransmissionMfrCode,
    TransmissionBase,
    TransmissionType,
    TransmissionControlType,
    TransmissionNumSpeeds,
    TransElecControlled,
    TransmissionMfr,
    BedLength,
    BedType,
    WheelBase,
    BrakeSystem,
    FrontBrakeType,
    RearBrakeType,
    BrakeABS,
    FrontSpringType,
    RearSpringType,
    SteeringSystem,
    SteeringType,
    Region,
    // Count of the enumerators above, used to size every per-attribute array.
    kAttrCount
};

// Pairs the element name written in an application with the VCdb table its ids are looked up in.
// Several attributes share a table; for example, both brake types use BrakeType and both
// manufacturers use Mfr.
struct AttrInfo {
    const char* element;
    const char* table;  // VCdb table its identifiers come from
};
// Indexed by Attr, so entries must stay in exactly the enum's order.
const AttrInfo kAttrs[kAttrCount] = {
    {"SubModel", "SubModel"},
    {"MfrBodyCode", "MfrBodyCode"},
    {"BodyNumDoors", "BodyNumDoors"},
    {"BodyType", "BodyType"},
    {"DriveType", "DriveType"},
    {"EngineBase", "EngineBase"},
    {"EngineBlock", "EngineBlock"},
    {"EngineDesignation", "EngineDesignation"},
    {"EngineVIN", "EngineVIN"},
    {"EngineVersion", "EngineVersion"},
    {"EngineMfr", "Mfr"},
    {"PowerOutput", "PowerOutput"},
    {"ValvesPerEngine", "Valves"},
    {"FuelDeliveryType", "FuelDeliveryType"},
    {"FuelDeliverySubType", "FuelDeliverySubType"},
    {"FuelSystemControlType", "FuelSystemControlType"},
    {"FuelSystemDesign", "FuelSystemDesign"},
    {"Aspiration", "Aspiration"},
    {"CylinderHeadType", "CylinderHeadType"},
    {"FuelType", "FuelType"},
    {"IgnitionSystemType", "IgnitionSystemType"},
    {"TransmissionMfrCode", "TransmissionMfrCode"},
    {"TransmissionBase", "TransmissionBase"},
    {"TransmissionType", "TransmissionType"},
    {"TransmissionControlType", "TransmissionControlType"},
    {"TransmissionNumSpeeds", "TransmissionNumSpeeds"},
    {"TransElecControlled", "ElecControlled"},
    {"TransmissionMfr", "Mfr"},
    {"BedLength", "BedLength"},
    {"BedType", "BedType"},
    {"WheelBase", "WheelBase"},
    {"BrakeSystem", "BrakeSystem"},
    {"FrontBrakeType", "BrakeType"},
    {"RearBrakeType", "BrakeType"},
    {"BrakeABS", "BrakeABS"},
    {"FrontSpringType", "SpringType"},
    {"RearSpringType", "SpringType"},
    {"SteeringSystem", "SteeringSystem"},
    {"SteeringType", "SteeringType"},
    {"Region", "Region"},
};

// One candidate attribute with its relative weight for the draw without repeats in WriteApp.
struct Weighted {
    Attr attr;
    int weight;
};

// Which vehicle attributes qualify an application, by kind of part: the first ones are the
// usual ones. Every list offers at least twelve, the most an application can need.
const std::vector<Weighted>& AttrsFor(ProductLine::Kind kind) {
    // Function-local statics are built on first call and then returned by reference, so the
    // weights are summed fresh in each WriteApp but never copied.
    static const std::vector<Weighted> brake = {
        {SubModel, 30},      {EngineBase, 20}, {DriveType, 18},  {BodyType, 10},  {FrontBrakeType, 12},
        {RearBrakeType, 12}, {BrakeABS, 8},    {BrakeSystem, 5}, {WheelBase, 5},  {BodyNumDoors, 4},
        {MfrBodyCode, 6},    {Region, 4},      {Aspiration, 3},  {EngineBlock, 3}};
    static const std::vector<Weighted> engine = {{EngineBase, 40},
                                                 {EngineBlock, 12},
                                                 {Aspiration, 14},
                                                 {EngineDesignation, 12},
                                                 {EngineVIN, 10},
                                                 {FuelType, 10},
                                                 {CylinderHeadType, 6},
                                                 {ValvesPerEngine, 6},
                                                 {PowerOutput, 5},
                                                 {FuelDeliveryType, 5},
                                                 {FuelDeliverySubType, 5},
                                                 {FuelSystemDesign, 3},
                                                 {FuelSystemControlType, 3},
                                                 {IgnitionSystemType, 4},
                                                 {EngineVersion, 3},
                                                 {EngineMfr, 3},
                                                 {SubModel, 8},
                                                 {Region, 3}};
    static const std::vector<Weighted> suspension = {
        {SubModel, 25},      {DriveType, 25},   {BodyType, 12},    {FrontSpringType, 8}, {RearSpringType, 8},
        {SteeringSystem, 5}, {SteeringType, 5}, {BodyNumDoors, 5}, {BedLength, 5},       {BedType, 4},
        {WheelBase, 6},      {MfrBodyCode, 5},  {EngineBase, 8},   {Region, 3}};
    static const std::vector<Weighted> transmission = {{TransmissionBase, 25},
                                                       {TransmissionType, 12},
                                                       {TransmissionNumSpeeds, 10},
                                                       {TransmissionControlType, 8},
                                                       {TransElecControlled, 10},
                                                       {TransmissionMfrCode, 8},
                                                       {TransmissionMfr, 5},
                                                       {DriveType, 15},
                                                       {EngineBase, 20},
                                                       {SubModel, 8},
                                                       {EngineBlock, 4},
                                                       {Aspiration, 3},
                                                       {Region, 2}};
    static const std::vector<Weighted> body = {{SubModel, 30},    {BodyType, 20}, {BodyNumDoors, 12},
                                               {MfrBodyCode, 10}, {Region, 6},    {BedLength, 4},
                                               {BedType, 4},      {DriveType, 8}, {WheelBase, 4},
                                               {EngineBase, 6},   {FuelType, 3},  {SteeringSystem, 2}};
    // Covers all five kinds. The final return only catches a value outside them.
    switch (kind) {
        case ProductLine::Brake:
            return brake;
        case ProductLine::Engine:
            return engine;
        case ProductLine::Suspension:
            return suspension;
        case ProductLine::Transmission:
            return transmission;
        case ProductLine::Body:
            return body;
    }
    return engine;
}

// Which kinds of part a qualifier is used with (bits of ProductLine::Kind).
constexpr unsigned kBrake = 1u << ProductLine::Brake, kEngine = 1u << ProductLine::Engine,
                   kSusp = 1u << ProductLine::Suspension, kTrans = 1u << ProductLine::Transmission,
                   kBody = 1u << ProductLine::Body, kAll = 0x1f;

// A qualifier entry: kinds is a mask of ProductLine::Kind bits that decides which qualsByKind_
// lists include it.
struct Qualifier {
    int id;
    const char* text;  // "%s" stands for the parameter
    std::vector<const char*> params;
    unsigned kinds;
};
// Each entry with params has exactly one "%s" in its text, which WriteApp replaces with the drawn
// param. Entries without params are written as they stand.
const std::vector<Qualifier> kQualifiers = {
    {6599, "w/ AC", {}, kBody | kEngine},
    {6600, "w/o AC", {}, kBody | kEngine},
    {5530, "w/ Heavy Duty Brakes", {}, kBrake},
    {5533, "w/ Sport Suspension", {}, kSusp | kBrake},
    {5541, "w/ Towing Package", {}, kAll},
    {5546, "w/ Off-Road Package", {}, kSusp | kBrake},
    {5550, "w/ Police Package", {}, kAll},
    {5561, "w/ Rear Disc Brakes", {}, kBrake},
    {5562, "w/ Rear Drum Brakes", {}, kBrake},
    {5563, "w/ 4-Wheel Disc Brakes", {}, kBrake},
    {5570, "w/ Electronic Parking Brake", {}, kBrake},
    {5574, "w/ Adaptive Cruise Control", {}, kBody | kBrake},
    {5580, "w/ Stop-Start System", {}, kEngine},
    {5590, "w/ HID Headlights", {}, kBody},
    {5591, "w/ LED Headlights", {}, kBody},
    {5592, "w/ Halogen Headlights", {}, kBody},
    {5600, "w/ Sunroof", {}, kBody},
    {5610, "w/ Third Row Seating", {}, kBody | kSusp},
    {5620, "w/ Air Suspension", {}, kSusp},
    {5621, "w/o Air Suspension", {}, kSusp},
    {5630, "w/ Self-Leveling Suspension", {}, kSusp},
    {5640, "w/ Dual Rear Wheels", {}, kBrake | kSusp},
    {5641, "w/ Single Rear Wheels", {}, kBrake | kSusp},
    {5650, "w/ Snow Plow Prep Package", {}, kSusp | kEngine},
    {5660, "w/ Hydroboost", {}, kBrake},
    {5661, "w/ Vacuum Brake Booster", {}, kBrake},
    {5670, "w/ Performance Package", {}, kAll},
    {5680, "w/ Heavy Duty Cooling", {}, kEngine | kTrans},
    {5681, "w/ Auxiliary Transmission Cooler", {}, kTrans},
    {2731, "w/ %s in. Wheels", {"15", "16", "17", "18", "19", "20", "22"}, kBrake | kSusp},
    {2398, "w/ %smm Front Rotor Diameter", {"276", "280", "296", "305", "320", "330", "345", "380"}, kBrake},
    {2399, "w/ %smm Rear Rotor Diameter", {"262", "280", "288", "300", "316", "330"}, kBrake},
    {3120, "w/ %s Lug Wheels", {"4", "5", "6", "8"}, kBrake | kSusp},
    {3130, "w/ %s in. Rear Brake Drum", {"9", "10", "11", "12"}, kBrake},
    {4101, "Built Before %s", {"01/2010", "06/2012", "09/2014", "03/2016", "11/2018", "05/2020"}, kAll},
    {4102, "Built After %s", {"01/2010", "06/2012", "09/2014", "03/2016", "11/2018", "05/2020"}, kAll},
    {4200, "VIN Digit 8 = %s", {"A", "B", "F", "K", "T", "5", "8"}, kEngine | kTrans},
    {4300, "Built in %s", {"USA", "Canada", "Mexico", "Japan", "Germany", "Korea"}, kAll},
    {4400, "w/ %s Front Axle", {"Dana 30", "Dana 44", "Dana 60", "AAM 9.25"}, kSusp | kBrake},
    {4500, "w/ %s Transmission", {"Automatic", "Manual", "CVT"}, kTrans | kEngine},
};

// Drawn uniformly for notes after an application's first one, and also for the first one when the
// product line has no notes of its own.
const char* const kGeneralNotes[] = {"OE Replacement",
                                     "Premium",
                                     "Economy",
                                     "Heavy Duty",
                                     "Severe Duty",
                                     "High Performance",
                                     "Fleet",
                                     "Sold Individually",
                                     "Sold as Pair",
                                     "Kit",
                                     "Includes Hardware",
                                     "Includes Gasket",
                                     "Includes O-Ring",
                                     "Includes Seal",
                                     "With Sensor",
                                     "Without Sensor",
                                     "Left",
                                     "Right",
                                     "Upper",
                                     "Lower",
                                     "New",
                                     "Remanufactured",
                                     "Long Life",
                                     "Quiet Operation",
                                     "Low Dust",
                                     "Police",
                                     "Taxi",
                                     "Towing",
                                     "Aluminum",
                                     "Steel",
                                     "Cast Iron",
                                     "Check Part Number on Original Part",
                                     "Verify Fit by VIN",
                                     "Exc. Sport Model",
                                     "Exc. Hybrid",
                                     "Front & Rear Kit Available",
                                     "Professional Installation Recommended",
                                     "See Installation Diagram",
                                     "Lifetime Warranty",
                                     "3 Year Warranty"};

// Each asset gets exactly one of these as its Note.
const char* const kAssetNotes[] = {"Installation diagram",  "Exploded view", "Removal procedure",
                                   "Torque specifications", "Product photo", "Wiring diagram"};

// Chosen from bits of partHash, so every application of the same part number carries the same
// brand.
const char* const kPartBrands[] = {"FHKN", "FHKP", "FHKQ"};

// seed defaults to 1. haveApps separates an explicit "--apps 0", which is accepted, from a missing
// --apps.
struct Args {
    std::string out;
    std::uint64_t apps = 0;
    std::uint64_t seed = 1;
    std::uint64_t assets = 0;
    bool haveApps = false;
};

// Accepts only a complete run of decimal digits. Empty text, a sign, trailing characters ("12x"
// stops at 'x'), and values too large for 64 bits all fail.
bool ParseCount(const char* text, std::uint64_t& value) {
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && p == end && end != text;
}

// An empty problem prints only the usage text, as for --help. Every path exits with status 2, so
// callers never see a return.
[[noreturn]] void Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "orrindale-acesgen: %s\n", problem.c_str());
    std::fprintf(stderr,
                 "usage: orrindale-acesgen OUT.xml --apps N [--seed S] [--assets M]\n"
                 "Writes a synthetic ACES 4.2 file of N applications (and M assets) whose identifiers\n"
                 "match the databases of orrindale-dbgen. The same arguments give the same file.\n");
    std::exit(2);
}

// Options may come in any order. The first argument not starting with '-' is the output path, and
// a second one is an error, so an output path cannot begin with '-'. Parse errors exit through
// Usage before main reaches its try block, so no file is created or removed.
Args ParseArgs(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Consumes the following argument as the value, advancing i so the loop does not treat it
        // as an option; "--seed 7" sets seed to 7.
        auto number = [&](std::uint64_t& into) {
            if (i + 1 >= argc) Usage(std::string(arg) + " needs a value");
            if (!ParseCount(argv[++i], into)) Usage(std::string(arg) + ": not a whole number: " + argv[i]);
        };
        if (arg == "--apps") {
            number(a.apps);
            a.haveApps = true;
        } else if (arg == "--seed") {
            number(a.seed);
        } else if (arg == "--assets") {
            number(a.assets);
        } else if (arg == "-h" || arg == "--help") {
            Usage("");
        } else if (!arg.empty() && arg[0] == '-') {
            Usage("unknown option " + std::string(arg));
        } else if (a.out.empty()) {
            a.out = arg;
        } else {
            Usage("more than one output file given");
        }
    }
    if (a.out.empty()) Usage("no output file given");
    if (!a.haveApps) Usage("--apps N is required");
    // Upper bounds on the two counts. Any value up to them is accepted, including zero.
    if (a.apps > 100'000'000) Usage("--apps: at most 100000000");
    if (a.assets > 10'000'000) Usage("--assets: at most 10000000");
    return a;
}

class Generator {
  public:
    // All randomness comes from this one stream. Every draw, in the order made, shapes what
    // follows, so adding, removing or reordering a draw changes the output for every seed. The
    // constructor precomputes lookups and validates the databases before anything is written.
    Generator(const Catalog& catalog, const Args& args)
        : c_(catalog), args_(args), rng_(Mix64(args.seed, 0xace5)) {
        // Stores indexes into c_.baseVehicles. Vehicle types 5, 6 and 7 all go to passenger_,
        // while only the first 100 of any other type are kept in others_. PickVehicle draws from
        // both, so neither may end up empty.
        for (std::uint32_t i = 0; i < c_.baseVehicles.size(); ++i) {
            const int vt = c_.models[c_.baseVehicles[i].model].vehicleType;
            if (vt == 5 || vt == 6 || vt == 7)
                passenger_.push_back(i);
            else if (others_.size() < 100)
                others_.push_back(i);
        }
        // Pointers into the catalogue's tables, so the catalogue must outlive the generator; main
        // keeps both in one scope.
        for (int a = 0; a < kAttrCount; ++a) attrIds_[a] = &c_.Vcdb(kAttrs[a].table).ids;
        // For each of the five kind bits, the indexes into kQualifiers whose mask includes it.
        for (std::size_t q = 0; q < kQualifiers.size(); ++q)
            for (int k = 0; k < 5; ++k)
                if (kQualifiers[q].kinds & (1u << k)) qualsByKind_[k].push_back(q);

        // Vehicle attributes that must agree with the kind of vehicle, by name.
        drive_[Car] = Named("DriveType", {"FWD", "RWD", "AWD"});
        // Named throws when a name is missing, so a database that does not match stops the run
        // before any application is written. The first name in each list is the one Skewed
        // favours.
        drive_[Light] = Named("DriveType", {"4WD", "RWD", "AWD", "4X2", "4X4", "FWD"});
        drive_[Heavy] = Named("DriveType", {"4X2", "6X4", "6X6"});
        drive_[Other] = Named("DriveType", {"2WD", "4WD", "AWD"});
        body_[Car] = Named("BodyType", {"Sedan", "Coupe", "Hatchback", "Wagon", "Convertible"});
        body_[Light] = Named(
            "BodyType", {"Sport Utility", "Crew Cab Pickup", "Extended Cab Pickup", "Standard Cab Pickup",
                         "Mini Passenger Van", "Full Size Cargo Van", "Cab & Chassis"});
        body_[Heavy] = Named("BodyType", {"Tractor", "Straight Truck", "Cab & Chassis", "Box Truck",
                                          "Dump Truck", "School Bus", "Motorhome"});
        body_[Other] =
            Named("BodyType", {"Standard", "Touring", "Cruiser", "Dual Sport", "Off-Road", "Utility"});
        doors_[Car] = Named("BodyNumDoors", {"4", "2", "3", "5"});
        doors_[Light] = Named("BodyNumDoors", {"4", "2", "3", "5"});
        doors_[Heavy] = Named("BodyNumDoors", {"2", "4"});
        doors_[Other] = Named("BodyNumDoors", {"N/R"});
        frontBrake_ = Named("BrakeType", {"Disc (Vented)", "Disc", "Disc (Solid)", "Drum"});
        rearBrake_ = Named("BrakeType", {"Disc", "Drum", "Disc (Solid)", "Disc (Vented)"});
        abs_ = Named("BrakeABS", {"4-Wheel ABS", "Rear Wheel ABS", "2-Wheel ABS", "Non-ABS"});
        fuel_ = Named("FuelType", {"Gas", "Diesel", "Flex", "Electric/Gas"});
        // Maps each Valves row's second column (its text) to the number parsed from its first
        // column. AttrValue looks up a valve count by that text. std::stoi throws on a non-numeric
        // first column.
        for (const auto& row : c_.Vcdb("Valves").rows) valvesByCount_.emplace_back(row[1], std::stoi(row[0]));
        // Row 0 is skipped and each later row gives (horsepower, id). The lower_bound in AttrValue
        // relies on these rows coming in ascending horsepower order.
        const auto& power = c_.Vcdb("PowerOutput");
        for (std::size_t i = 1; i < power.rows.size(); ++i)
            powerByHp_.emplace_back(std::stoi(power.rows[i][1]), power.ids[i]);

        // Part number pools in proportion to each line's share; every line keeps at least 100.
        int totalWeight = 0;
        // Sum of line weights: the divisor for pool shares and the upper bound for PickLine's
        // draw.
        for (const auto& pl : c_.productLines) totalWeight += pl.weight;
        for (const auto& pl : c_.productLines) {
            // For example, weight 30 of a total 200 gives 50000 * 30 / 200 = 7500 part numbers,
            // while a share that works out below 100 is raised to 100. cumulative_ holds running
            // sums, so weights 30, 50, 20 give 30, 80, 100.
            pools_.push_back(std::max<std::size_t>(100, kPartPool * pl.weight / totalWeight));
            cumulative_.push_back((cumulative_.empty() ? 0 : cumulative_.back()) + pl.weight);
        }
        // Runs last, once all lookups are built, so a mismatch throws before any output is
        // produced.
        CheckAgainstDatabases();
    }

    // Writes the header, then applications numbered from 1, then assets numbered from 1, ending
    // each record with EndRecord so flushes fall between records. RecordCount counts applications
    // only. The caller still has to Close the output.
    void Write(Output& out) {
        WriteHeader(out);
        for (std::uint64_t i = 1; i <= args_.apps; ++i) {
            WriteApp(out, i);
            out.EndRecord();
        }
        for (std::uint64_t i = 1; i <= args_.assets; ++i) {
            WriteAsset(out, i);
            out.EndRecord();
        }
        out.Put("  <Footer>\n    <RecordCount>");
        out.Put(static_cast<std::int64_t>(args_.apps));
        out.Put("</RecordCount>\n  </Footer>\n</ACES>\n");
    }

  private:
    // Every identifier the generator writes must exist in the databases it was made for.
    void CheckAgainstDatabases() const {
        const auto& parts = c_.Pcdb("Parts").ids;
        const auto& positions = c_.Pcdb("Positions").ids;
        for (const auto& pl : c_.productLines) {
            if (std::find(parts.begin(), parts.end(), pl.partType) == parts.end())
                throw std::logic_error("part type missing from PCdb: " + pl.name);
            for (auto p : pl.positions)
                if (std::find(positions.begin(), positions.end(), p) == positions.end())
                    throw std::logic_error("position missing from PCdb: " + std::to_string(p));
        }
    }

    // Header values go through Text, so the ampersand in the company value is escaped. The title
    // carries the application count and seed so that runs with different arguments are told apart.
    // All three version dates come from the catalogue.
    void WriteHeader(Output& out) {
        out.Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ACES version=\"4.2\">\n  <Header>\n");
        const std::string title = "Harwick synthetic catalogue, " + std::to_string(args_.apps) +
                                  " applications, seed " + std::to_string(args_.seed);
        const std::pair<const char*, std::string> fields[] = {
            {"Company", "Harwick Brake & Filter"},
            {"SenderName", "Dana Whitcombe"},
            {"SenderPhone", "616-555-0142"},
            {"TransferDate", "2024-10-15"},
            {"BrandAAIAID", "FHKM"},
            {"DocumentTitle", title},
            {"EffectiveDate", "2024-10-15"},
            {"SubmissionType", "FULL"},
            {"VcdbVersionDate", c_.versionDate},
            {"QdbVersionDate", c_.versionDate},
            {"PcdbVersionDate", c_.versionDate},
        };
        for (const auto& [name, value] : fields) {
            out.Put("    <");
            out.Put(name);
            out.Put('>');
            out.Text(value);
            out.Put("</");
            out.Put(name);
            out.Put(">\n");
        }
        out.Put("  </Header>\n");
    }

    // Returns an index into c_.baseVehicles. One Chance draw sends the pick to the small others_
    // list. Otherwise a passenger vehicle is drawn, and one built before 1990 may be replaced by a
    // single fresh draw. That replacement can itself be old, so old vehicles are thinned rather
    // than excluded.
    std::uint32_t PickVehicle() {
        if (rng_.Chance(2)) return others_[rng_.Below(static_cast<std::uint32_t>(others_.size()))];
        std::uint32_t bv = passenger_[rng_.Below(static_cast<std::uint32_t>(passenger_.size()))];
        // Catalogues cover recent vehicles far more than old ones.
        if (c_.baseVehicles[bv].year < 1990 && rng_.Chance(650))
            bv = passenger_[rng_.Below(static_cast<std::uint32_t>(passenger_.size()))];
        return bv;
    }

    std::size_t PickLine() {
        const int r = static_cast<int>(rng_.Below(static_cast<std::uint32_t>(cumulative_.back())));
        return static_cast<std::size_t>(std::upper_bound(cumulative_.begin(), cumulative_.end(), r) -
                                        cumulative_.begin());
    }

    // With skipFirst, row 0 is left out whenever the table has more than one row. A one-row table
    // always yields its only id.
    std::int32_t AnyId(Attr a, bool skipFirst = true) {
        const auto& ids = *attrIds_[a];
        const std::uint32_t from = skipFirst && ids.size() > 1 ? 1 : 0;  // the first row is usually "N/R"
        return ids[from + rng_.Below(static_cast<std::uint32_t>(ids.size() - from))];
    }

    // The identifiers of the named rows of a table (its second column), in the order given.
    std::vector<std::int32_t> Named(std::string_view table,
                                    std::initializer_list<std::string_view> names) const {
        // Matches each name against the table's second column by linear search, returning ids in
        // the order the names were given.
        const Table& t = c_.Vcdb(table);
        std::vector<std::int32_t> ids;
        for (auto name : names) {
            std::size_t i = 0;
            while (i < t.rows.size() && t.rows[i][1] != name) ++i;
            if (i == t.rows.size())
                throw std::logic_error(std::string(table) + " has no row " + std::string(name));
            ids.push_back(t.ids[i]);
        }
        return ids;
    }

    // The first choice most of the time, otherwise any of the others.
    static std::int32_t Skewed(const std::vector<std::int32_t>& ids, std::uint64_t h) {
        // Returns the first id when h % 100 is below 60, that is, for 60 of every 100 residues.
        // Otherwise it uses the bits above the lowest eight to pick among the rest. Example: four
        // ids, h % 100 = 75 and (h >> 8) % 3 = 2 give ids[3]. Equal h always gives an equal id.
        if (ids.size() == 1 || h % 100 < 60) return ids.front();
        return ids[1 + (h >> 8) % (ids.size() - 1)];
    }

    // Spreads the hash over rows 1 to n-1, so equal hashes always give the same id. A one-row
    // table returns its only row.
    std::int32_t Stable(Attr a, std::uint64_t h) const {
        const auto& ids = *attrIds_[a];
        return ids.size() > 1 ? ids[1 + h % (ids.size() - 1)] : ids.front();  // the first row is "N/R"
    }

    // Indexes drive_, body_ and doors_.
    enum VehicleClass { Car, Light, Heavy, Other };
    // Groups vehicle type ids into the four classes. Any type not listed falls to Other.
    static VehicleClass ClassOf(std::int32_t vehicleType) {
        switch (vehicleType) {
            case 5:
                return Car;
            case 6:
            case 7:
            case 2191:
                return Light;
            case 2189:
            case 8:
            case 9:
                return Heavy;
            default:
                return Other;
        }
    }

    // Values that belong to the vehicle (model and variant) or to its engine stay the same in
    // every application of it; only the region is drawn per application.
    std::int32_t AttrValue(Attr a, std::uint32_t model, const Engine& engine, std::uint32_t variant) {
        // vh depends only on model, attribute and variant, and eh only on engine and attribute.
        // Every application of one vehicle variant or one engine therefore gets the same value.
        // Region alone draws from rng_, so calling this changes the stream only for Region.
        const Model& m = c_.models[model];
        const VehicleClass vc = ClassOf(m.vehicleType);
        const std::uint64_t vh =
            Mix64(static_cast<std::uint64_t>(m.id), static_cast<std::uint64_t>(a), variant);
        const std::uint64_t eh =
            Mix64(static_cast<std::uint64_t>(engine.baseId), static_cast<std::uint64_t>(a));
        switch (a) {
            case SubModel:
                return c_.SubModelFor(model, variant);
            case EngineBase:
                return engine.baseId;
            case EngineBlock:
                return engine.blockId;
            case EngineDesignation: {
                const auto& ids = *attrIds_[a];
                // Hashes the engine's base id alone, over every row including row 0, so one engine
                // always has one designation.
                return ids[Mix64(static_cast<std::uint64_t>(engine.baseId)) % ids.size()];
            }
            case Aspiration: {
                const auto r = eh % 100;
                // eh % 100 picks row 1 for 0–71, row 2 for 72–91, row 3 for 92–94, row 4 for 95–98
                // and row 5 for 99. The table needs at least six rows.
                return (*attrIds_[a])[r < 72 ? 1 : r < 92 ? 2 : r < 95 ? 3 : r < 99 ? 4 : 5];
            }
            case ValvesPerEngine: {
                // Two valves per cylinder when eh % 3 is 0, otherwise four: a six-cylinder engine
                // gives "12" or "24". That text is matched against the Valves rows, with Stable as
                // the fallback when no row matches.
                const std::string valves = std::to_string(engine.cylinders * (eh % 3 == 0 ? 2 : 4));
                for (const auto& [text, id] : valvesByCount_)
                    if (text == valves) return id;
                return Stable(a, eh);
            }
            case PowerOutput: {
                // The factor runs from 0.045 to 0.104. For 2000 cc with eh % 60 = 30: 2000 * 0.075
                // = 150 hp. lower_bound then takes the first row of at least 150 hp, and anything
                // above the highest row maps to that last row.
                const int hp = static_cast<int>(engine.cc * (0.045 + static_cast<double>(eh % 60) / 1000.0));
                const auto it = std::lower_bound(powerByHp_.begin(), powerByHp_.end(), std::pair{hp, 0});
                return it == powerByHp_.end() ? powerByHp_.back().second : it->second;
            }
            case FuelType: {
                // fuel_ holds Gas, Diesel, Flex and Electric/Gas in that order. Engines above 6500
                // cc get Diesel for 7 of every 10 values of eh % 10. Otherwise eh % 40 gives Flex
                // at 0, Electric/Gas at 1, and Gas for the rest.
                if (engine.cc > 6500 && eh % 10 < 7) return fuel_[1];
                const auto r = eh % 40;
                return r == 0 ? fuel_[2] : r == 1 ? fuel_[3] : fuel_[0];
            }
            case DriveType:
                // The lists depend on the vehicle class, so, for example, a heavy truck only ever
                // gets one of the heavy drive types.
                return Skewed(drive_[vc], vh);
            case BodyType:
                return Skewed(body_[vc], vh);
            case BodyNumDoors:
                return Skewed(doors_[vc], vh);
            case FrontBrakeType:
                return Skewed(frontBrake_, vh);
            case RearBrakeType:
                return Skewed(rearBrake_, vh);
            case BrakeABS:
                return Skewed(abs_, vh);
            case Region: {
                // Returns the literal ids 1 and 2 for rolls below 75 and below 92. Any other roll
                // picks from the whole table, row 0 included.
                const int r = static_cast<int>(rng_.Below(100));
                return r < 75 ? 1 : r < 92 ? 2 : AnyId(a, false);
            }
            case EngineMfr:
            case TransmissionMfr: {
                const auto& ids = *attrIds_[a];
                // Limited to rows 1 through 44, or fewer when the table is shorter.
                return ids[1 + eh % std::min<std::size_t>(44, ids.size() - 1)];
            }
            case EngineVIN:
            case EngineVersion:
            case CylinderHeadType:
            case FuelDeliveryType:
            case FuelDeliverySubType:
            case FuelSystemControlType:
            case FuelSystemDesign:
            case IgnitionSystemType:
                // These follow the engine hash, so they stay fixed per engine. Attributes reaching
                // the default follow the vehicle hash instead.
                return Stable(a, eh);
            default:
                return Stable(a, vh);
        }
    }

    // Writes a self-closing element carrying only an id attribute, at application-child indent.
    void Element(Output& out, std::string_view name, std::int64_t id) {
        out.Put("    <");
        out.Put(name);
        out.Put(" id=\"");
        out.Put(id);
        out.Put("\"/>\n");
    }

    // Writes an element with escaped character data at application-child indent.
    void TextElement(Output& out, std::string_view name, std::string_view text) {
        out.Put("    <");
        out.Put(name);
        out.Put('>');
        out.Text(text);
        out.Put("</");
        out.Put(name);
        out.Put(">\n");
    }

    // Emits one element in BaseVehicle form or three in year-range form, matching the 1 or 3 that
    // WriteApp subtracts from its room. The range ends up to four years later but never past the
    // model's last year: for example, 2015 with a draw of 3 and a last year of 2016 gives 2016.
    void WriteVehicle(Output& out, std::uint32_t bv, bool byYears) {
        const auto& v = c_.baseVehicles[bv];
        if (!byYears) {
            Element(out, "BaseVehicle", v.id);
            return;
        }
        const auto& m = c_.models[v.model];
        const int to = std::min(m.lastYear, v.year + rng_.Between(0, 4));
        out.Put("    <Years from=\"");
        out.Put(static_cast<std::int64_t>(v.year));
        out.Put("\" to=\"");
        out.Put(static_cast<std::int64_t>(to));
        out.Put("\"/>\n");
        Element(out, "Make", c_.makes[m.make].id);
        Element(out, "Model", m.id);
    }

    // Writes one application. The draws happen before any output, in a fixed order: vehicle, form,
    // line, variant, position, flags, target size, qualifiers, notes, then attributes.
    void WriteApp(Output& out, std::uint64_t id) {
        const std::uint32_t bv = PickVehicle();
        const std::uint32_t model = c_.baseVehicles[bv].model;
        // Selects the Years/Make/Model form instead of BaseVehicle.
        const bool byYears = rng_.Chance(120);
        const std::size_t line = PickLine();
        const ProductLine& pl = c_.productLines[line];
        // The same variant feeds EngineFor, SubModelFor and the vehicle hash in AttrValue, so the
        // engine and vehicle attributes describe one consistent vehicle.
        const std::uint32_t variant = rng_.Below(3);  // engine / trim variant of the vehicle
        const Engine& engine = c_.EngineFor(model, variant);

        // -1 means no Position element; otherwise this is an index into pl.positions.
        int position = -1;
        if (!pl.positions.empty() && rng_.Chance(920))
            position = static_cast<int>(rng_.Below(static_cast<std::uint32_t>(pl.positions.size())));

        // The part follows from the vehicle generation, the position and (for engine parts) the
        // engine, so a part number fits a run of years of one model, as in real catalogues.
        std::uint64_t key = Mix64(static_cast<std::uint64_t>(c_.models[model].id), line,
                                  static_cast<std::uint64_t>(c_.baseVehicles[bv].year / 5));
        // Engine parts key on the engine, and other parts on position + 1, so "no position" maps
        // to 0. year / 5 groups years in blocks of five: 2013 and 2014 share key 402, while 2015
        // starts 403.
        if (pl.kind == ProductLine::Engine)
            key = Mix64(key, static_cast<std::uint64_t>(engine.baseId));
        else
            key = Mix64(key, static_cast<std::uint64_t>(position + 1));
        // partHash depends only on the part number and line, so the brand, label, first note and
        // asset name repeat for every application of the same part.
        const std::uint64_t partIndex = key % pools_[line];
        const std::uint64_t partHash = Mix64(partIndex, line);

        // Per-cylinder lines use the engine's cylinder count. Lines that come in pairs
        // occasionally drop to 1.
        int qty = pl.qty;
        if (pl.qtyPerCylinder)
            qty = engine.cylinders;
        else if (qty == 2 && rng_.Chance(100))
            qty = 1;

        // Each flag consumes one draw. Keeping these lines in order keeps a seed's output
        // unchanged.
        const bool label = rng_.Chance(650);
        const bool brand = rng_.Chance(80);
        const bool asset = args_.assets > 0 && rng_.Chance(50);
        const char action = rng_.Chance(15) ? 'D' : 'A';
        const bool ref = rng_.Chance(100);

        // Children: the fixed ones, then qualifiers, notes and vehicle attributes up to a total of 8 to 16.
        const int target = rng_.Between(8, 16);
        // The 3 counts Qty, PartType and Part. Example: target 12 with BaseVehicle form, a
        // position, a label and an asset gives 12 - 1 - 3 - 1 - 1 - 2 = 4. Room can go negative;
        // the clamps below then give no qualifiers or notes, and the attribute loop runs zero
        // times.
        int room = target - (byYears ? 3 : 1) - 3 - (position >= 0) - label - (asset ? 2 : 0);
        const int qualRoll = static_cast<int>(rng_.Below(100));
        // Rolls 0–49 give no qualifier, 50–84 give one and 85–99 give two, never more than the
        // room left.
        const int quals = std::min(std::max(room, 0), qualRoll < 50 ? 0 : qualRoll < 85 ? 1 : 2);
        room -= quals;
        const int noteRoll = static_cast<int>(rng_.Below(100));
        const int notes = std::min(std::max(room, 0), noteRoll < 40 ? 0 : noteRoll < 85 ? 1 : 2);
        room -= notes;

        // Vehicle attributes drawn by weight without repeats.
        bool chosen[kAttrCount] = {};
        const auto& pool = AttrsFor(pl.kind);
        int poolWeight = 0;
        for (const auto& w : pool) poolWeight += w.weight;
        // Chosen entries are skipped and their weight is removed from the total, so r always lands
        // on an unchosen entry. Example: with weights 30, 20, 18 and r = 35, the first entry
        // leaves r = 5 and the second entry is taken.
        for (int k = 0; k < room; ++k) {
            int r = static_cast<int>(rng_.Below(static_cast<std::uint32_t>(poolWeight)));
            for (const auto& w : pool) {
                if (chosen[w.attr]) continue;
                if (r < w.weight) {
                    chosen[w.attr] = true;
                    poolWeight -= w.weight;
                    break;
                }
                r -= w.weight;
            }
        }

        // action is 'A' or 'D'. The optional ref is "R" followed by a seven-digit number from
        // 1000000 to 9999999, derived from id and seed.
        out.Put("  <App action=\"");
        out.Put(action);
        out.Put("\" id=\"");
        out.Put(static_cast<std::int64_t>(id));
        if (ref) {
            out.Put("\" ref=\"R");
            out.Put(static_cast<std::int64_t>(Mix64(id, args_.seed) % 9000000 + 1000000));
        }
        out.Put("\">\n");
        WriteVehicle(out, bv, byYears);
        // AttrValue is called only for the flagged attributes, and only Region among them draws
        // from rng_.
        for (int a = 0; a < kAttrCount; ++a)
            if (chosen[a])
                Element(out, kAttrs[a].element, AttrValue(static_cast<Attr>(a), model, engine, variant));

        // usedQual starts outside the pool's index range, so the first pick is never moved. A
        // second pick equal to the first steps to the next entry, so the two qualifiers of one
        // application differ.
        const auto& qualPool = qualsByKind_[pl.kind];
        std::size_t usedQual = qualPool.size();
        for (int q = 0; q < quals; ++q) {
            std::size_t pick = rng_.Below(static_cast<std::uint32_t>(qualPool.size()));
            if (pick == usedQual) pick = (pick + 1) % qualPool.size();
            usedQual = pick;
            const Qualifier& qual = kQualifiers[qualPool[pick]];
            out.Put("    <Qual id=\"");
            out.Put(static_cast<std::int64_t>(qual.id));
            out.Put("\">\n");
            std::string text = qual.text;
            if (!qual.params.empty()) {
                const char* param = qual.params[rng_.Below(static_cast<std::uint32_t>(qual.params.size()))];
                out.Put("      <param value=\"");
                out.Text(param);
                out.Put("\"/>\n");
                // Replaces the single "%s" with the same parameter written in the param element,
                // so both carry the same text.
                text.replace(text.find("%s"), 2, param);
            }
            out.Put("      <text>");
            out.Text(text);
            out.Put("</text>\n    </Qual>\n");
        }
        // The first note describes the part and is chosen from partHash, so it repeats with the
        // part number. Later notes are either a numeric Note id from 10 upward or general text.
        for (int n = 0; n < notes; ++n) {
            if (n == 0 && !pl.notes.empty()) {  // the note that describes the part itself
                TextElement(out, "Note", pl.notes[(partHash >> 8) % pl.notes.size()]);
            } else if (rng_.Chance(10)) {
                Element(out, "Note", 10 + rng_.Below(90));
            } else {
                TextElement(out, "Note", kGeneralNotes[rng_.Below(std::size(kGeneralNotes))]);
            }
        }
        // The fixed children follow the drawn ones in this order: Qty, PartType, optional MfrLabel
        // and Position, Part, then the optional asset pair.
        out.Put("    <Qty>");
        out.Put(static_cast<std::int64_t>(qty));
        out.Put("</Qty>\n");
        Element(out, "PartType", pl.partType);
        if (label) TextElement(out, "MfrLabel", pl.labels[(partHash >> 16) % pl.labels.size()]);
        if (position >= 0) Element(out, "Position", pl.positions[static_cast<std::size_t>(position)]);
        if (brand) {
            out.Put("    <Part BrandAAIAID=\"");
            out.Put(kPartBrands[(partHash >> 24) % std::size(kPartBrands)]);
            out.Put("\">");
        } else {
            out.Put("    <Part>");
        }
        out.Put(pl.prefix);
        // The part number is the line's prefix followed by 1000 + partIndex; partIndex 42 gives
        // the prefix followed by 1042.
        out.Put(static_cast<std::int64_t>(1000 + partIndex));
        out.Put("</Part>\n");
        if (asset) {
            out.Put("    <AssetName>AST");
            // asset is set only when assets > 0, so the modulo is never by zero. The name falls in
            // AST100000 to AST(100000 + M - 1), exactly the names WriteAsset produces.
            out.Put(static_cast<std::int64_t>(100000 + (partHash >> 32) % args_.assets));
            out.Put("</AssetName>\n    <AssetItemOrder>");
            out.Put(static_cast<std::int64_t>(1 + rng_.Below(3)));
            out.Put("</AssetItemOrder>\n");
        }
        out.Put("  </App>\n");
    }

    // Assets always use BaseVehicle form and may add an EngineBase for a variant drawn
    // independently of any application. Asset id n is named AST(100000 + n - 1).
    void WriteAsset(Output& out, std::uint64_t id) {
        const std::uint32_t bv = PickVehicle();
        out.Put("  <Asset action=\"A\" id=\"");
        out.Put(static_cast<std::int64_t>(id));
        out.Put("\">\n");
        WriteVehicle(out, bv, false);
        if (rng_.Chance(300))
            Element(out, "EngineBase", c_.EngineFor(c_.baseVehicles[bv].model, rng_.Below(3)).baseId);
        TextElement(out, "Note", kAssetNotes[rng_.Below(std::size(kAssetNotes))]);
        out.Put("    <AssetName>AST");
        out.Put(static_cast<std::int64_t>(100000 + id - 1));
        out.Put("</AssetName>\n  </Asset>\n");
    }

    // Held by reference, so the catalogue and arguments must outlive the generator; main keeps
    // them all in one scope.
    const Catalog& c_;
    const Args& args_;
    Rng rng_;
    std::vector<std::uint32_t> passenger_;  // base vehicles of cars, trucks and vans
    std::vector<std::uint32_t> others_;     // a few of the other vehicle types
    const std::vector<std::int32_t>* attrIds_[kAttrCount] = {};
    // Both parallel to c_.productLines. pools_ holds each line's part count and cumulative_ the
    // running weight sums for PickLine.
    std::vector<std::size_t> pools_;
    std::vector<int> cumulative_;
    std::vector<std::size_t> qualsByKind_[5];
    std::vector<std::int32_t> drive_[4], body_[4], doors_[4];
    std::vector<std::int32_t> frontBrake_, rearBrake_, abs_, fuel_;
    std::vector<std::pair<std::string, std::int32_t>> valvesByCount_;
    std::vector<std::pair<int, std::int32_t>> powerByHp_;  // ascending horsepower
};

}  // namespace

// Arguments are parsed outside the try block, so usage errors exit with status 2 and touch no
// file. The catalogue is built before the output file is opened. The reported time includes
// building the catalogue, and MB/s divides bytes by 1e6.
int main(int argc, char** argv) {
    const Args args = ParseArgs(argc, argv);
    try {
        const auto start = std::chrono::steady_clock::now();
        const Catalog catalog = BuildCatalog();
        Output out(args.out);
        Generator gen(catalog, args);
        gen.Write(out);
        out.Close();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(
            stderr,
            "orrindale-acesgen: %s: %llu applications, %llu assets, %llu bytes in %.2f s (%.0f MB/s)\n",
            args.out.c_str(), static_cast<unsigned long long>(args.apps),
            static_cast<unsigned long long>(args.assets), static_cast<unsigned long long>(out.Written()),
            seconds, static_cast<double>(out.Written()) / 1e6 / seconds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orrindale-acesgen: %s\n", e.what());
        // Locals of the try block, including the Output, are destroyed before this handler runs,
        // so the file is already closed when it is removed. The result of remove is ignored, which
        // also covers a file that was never created.
        std::remove(args.out.c_str());
        return 1;
    }
}
