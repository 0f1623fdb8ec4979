#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "core/aces/app_object.h"
#include "core/aces/hash_table.h"
#include "core/aces/sax.h"

namespace orrindale {

class DataProvider;

// Turns the parser's events into application records for a data provider: a small state machine
// (Unknown, Header, App, Asset, Footer, DigitalAsset), a fixed buffer of the current record's
// items, the header and footer value lists and the digital asset list. Reads ACES 3.x, 4.x and
// 5.0: the 5.0 names of unchanged elements map to the same codes. Created by the provider for one
// load.
class AcesReader final : public SaxHandler {
  public:
    static constexpr int kMaxItems = 128;
    enum State : std::uint8_t { Unknown = 0, Header = 1, App = 2, Asset = 3, Footer = 4, DigitalAsset = 5 };

    AcesReader(DataProvider& provider, std::string fileName);

    void Parse(std::istream& in, std::int64_t total) { sax_.Parse(in, total); }
    void Stop() { sax_.Stop(); }
    const std::vector<std::string>& Errors() const { return sax_.Errors(); }
    Sax& GetSax() { return sax_; }

    // Code of an element name (exact, with case; the three database publication dates of the
    // header in any letter case); 0 when it is not an ACES element.
    ElementKind LookupElement(std::string_view name) const;

    void StartElement(std::string_view name, const SaxAttributes& attributes, std::int64_t position) override;
    void EndElement(std::string_view name, std::int64_t position) override;
    void Characters(std::string_view text) override;

    State CurrentState() const { return state_; }

  private:
    void PushItem(ElementKind code, std::uint32_t value);
    void PushNonDiagramAsset(std::uint32_t name, std::int32_t sequence);
    void StartHeaderElement(std::string_view name, ElementKind code);
    void StartDigitalAssetElement(ElementKind code, const SaxAttributes& attributes);
    [[noreturn]] void ThrowBufferFull() const;

    DataProvider& provider_;
    std::string fileName_;
    State state_ = Unknown;
    HashTable nameIndex_{383};
    std::array<AppItem, kMaxItems> itemBuffer_{};
    // The AssetSequence of each NonDiagramAsset item in the buffer, which orders them.
    std::array<std::int32_t, kMaxItems> assetSequence_{};
    int bufferCount_ = 0;
    AppObject currentRecord_;
    bool recordOpen_ = false;  // a record was started and not yet handed on
    ElementKind currentCode_ = 0;
    // Name of the header or footer line that the next text makes; empty for unknown elements.
    std::string lineName_;
    // The header list (ApprovedFor, PartsApprovedFor, RegionFor) whose children are being read.
    ElementKind headerList_ = 0;
    // Field of the digital file information that the next text goes to; -1 for none.
    int digitalField_ = -1;
    Sax sax_;
};

}  // namespace orrindale
