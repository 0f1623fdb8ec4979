#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The synthetic reference data behind the benchmark inputs: a full-size VCdb and PCdb in the
// published table layouts, plus the structure the ACES generator needs to write applications
// whose identifiers all decode. It is built from a fixed seed, so the databases and every
// generated ACES file agree with each other whatever seed the ACES generator is given.
namespace orrindale::synth {

// One database table as its CSV source: column headings "Name:type" and rows of field texts.
// An empty field in a numeric column is written as NULL; an empty text field as "".
struct Table {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::int32_t> ids;  // first column of every row, when that column is the identifier
};

struct Make {
    std::int32_t id;
    std::string name;
};

struct Model {
    std::int32_t id;
    std::string name;
    std::uint32_t make;        // index into Catalog::makes
    std::int32_t vehicleType;  // Model.VehicleTypeID
    int firstYear;
    int lastYear;
    std::uint32_t firstBaseVehicle;  // index of the model's first year in Catalog::baseVehicles
    std::uint32_t engineCenter;      // index into Catalog::engines around which its engines lie
};

struct BaseVehicle {
    std::int32_t id;
    int year;
    std::uint32_t model;  // index into Catalog::models
};

struct Engine {
    std::int32_t baseId;   // EngineBaseID
    std::int32_t blockId;  // EngineBlockID of the same displacement, cylinders and block type
    int cylinders;
    int cc;
};

// A part type that catalogues commonly carry, with how it is usually applied.
struct ProductLine {
    std::int32_t partType;
    std::string name;                     // PartTerminologyName
    std::string prefix;                   // part number prefix
    std::vector<std::int32_t> positions;  // PositionIDs it is applied in; empty: no Position element
    std::vector<std::string> labels;      // MfrLabel texts
    std::vector<std::string> notes;       // notes typical of the line
    int weight;                           // share of applications, relative
    enum Kind { Brake, Engine, Suspension, Transmission, Body } kind;
    bool qtyPerCylinder;  // spark plugs, coils
    int qty;              // otherwise the usual quantity
};

struct Catalog {
    std::vector<Make> makes;
    std::vector<Model> models;
    std::vector<BaseVehicle> baseVehicles;  // grouped by model, years ascending
    std::vector<Engine> engines;            // ascending displacement
    std::vector<ProductLine> productLines;
    std::vector<std::int32_t> subModels;  // SubModelIDs, the plain trim names first
    std::size_t commonSubModels = 0;      // how many of them are plain trim names
    std::vector<Table> vcdb;
    std::vector<Table> pcdb;
    std::string versionDate;  // the Version tables' date, YYYY-MM-DD

    const Table& Vcdb(std::string_view name) const;
    const Table& Pcdb(std::string_view name) const;

    // Stable choices for a model, so that every application of a vehicle tells the same story.
    const Engine& EngineFor(std::uint32_t model, std::uint32_t k) const;
    std::int32_t SubModelFor(std::uint32_t model, std::uint32_t k) const;
};

// Builds the whole catalogue from the lists in bench/synth/data (deterministic; about a tenth of a
// second). Throws when a data file cannot be read or parsed (naming the file) or lacks a list.
Catalog BuildCatalog();

}  // namespace orrindale::synth
