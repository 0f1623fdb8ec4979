/*
 * Turns SAX events from an ACES XML file into records and side data on a DataProvider.
 * StartElement maps each element name to an ElementKind and acts on it according to the reader
 * state (Header, Footer, App, Asset or DigitalAsset). In Header and Footer it names lines, in
 * DigitalAsset it fills digital file information, and in an App or Asset it pushes coded items
 * into a fixed-size buffer. Characters supplies the text of the current item, line or field.
 * EndElement hands the finished record and its buffered items to the provider. Texts are interned
 * in the provider's pool, so items hold numbers.
 */
#include "core/aces/aces_reader.h"

#include <charconv>

#include "core/aces/data_provider.h"
#include "core/aces/digital_asset.h"
#include "core/aces/qualifier_text.h"

namespace orrindale {

namespace {

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Accepts an optional leading '+', then digits that must fill the whole view: "+12" gives 12,
// while "12a", "+" or an out-of-range value set ok to false and give 0.
std::int32_t ParseInteger(std::string_view s, bool& ok) {
    std::int32_t value = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (b != e && *b == '+') ++b;
    auto [ptr, ec] = std::from_chars(b, e, value);
    ok = ec == std::errc() && ptr == e && b != e;
    return ok ? value : 0;
}

// The id attribute as a signed 32-bit integer; 0 when it is not a number. White space around
// the digits is allowed (" 143" is 143): the schema's integers collapse it.
std::int32_t ParseId(std::string_view s) {
    bool ok = false;
    std::int32_t value = ParseInteger(s, ok);
    // A clean number needs no trimming, and an empty text gives 0.
    if (ok || s.empty()) return value;
    while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
    // Only the ends are trimmed, so " 14 3" still fails and gives 0.
    return ParseInteger(s, ok);
}

// ASCII letter-case-insensitive equality, for the few names files spell in several ways.
bool SameNameIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The value built from a pair of year attributes: the end year first ("2006-2003"), or the one
// year when both are equal.
std::string BuildYears(std::string_view from, std::string_view to) {
    if (from == to) return std::string(from);
    std::string text;
    text.reserve(to.size() + 1 + from.size());
    text.append(to).push_back('-');
    text.append(from);
    return text;
}

// The field of a digital file information that a child element fills; -1 for containers.
int DigitalFieldOf(ElementKind code) {
    using F = DigitalFileInfo;
    // Numeric codes and ek constants alike map to DigitalFileInfo fields; AssetDescription and
    // Description both fill AssetDescription.
    switch (code) {
        case 110:
            return F::FileName;
        case 111:
            return F::AssetDetailType;
        case 112:
            return F::FileType;
        case 113:
            return F::Representation;
        case 114:
            return F::FileSize;
        case 115:
            return F::Resolution;
        case 116:
            return F::ColorMode;
        case 117:
            return F::Background;
        case 118:
            return F::OrientationView;
        case 120:
            return F::AssetHeight;
        case 121:
            return F::AssetWidth;
        case ek::AssetDescription:
        case ek::Description:
            return F::AssetDescription;
        case 123:
            return F::FilePath;
        case 124:
            return F::URI;
        case 125:
            return F::FileDateModified;
        case 24:
            return F::EffectiveDate;  // EffectiveDate
        case 126:
            return F::ExpirationDate;
        case ek::Country:
            return F::Country;
        default:
            return -1;
    }
}

}  // namespace

AcesReader::AcesReader(DataProvider& provider, std::string fileName)
    : provider_(provider), fileName_(std::move(fileName)), sax_(*this, fileName_) {
    // Indexes every element of ElementTable that has a name, then every alias, so either spelling
    // resolves to a code in one lookup.
    for (int code = 0; code < kElementCount; ++code) {
        std::string_view name = ElementTable[code].elementName;
        if (!name.empty()) nameIndex_.AddOrSet(name, code);
    }
    for (const ElementAlias& alias : ElementAliases) nameIndex_.AddOrSet(alias.name, alias.code);
}

ElementKind AcesReader::LookupElement(std::string_view name) const {
    std::int32_t code = 0;
    if (nameIndex_.TryGetValue(name, code)) return static_cast<ElementKind>(code);
    // Files in the wild spell the publication dates in several ways (VcdbPublicationDate).
    for (const ElementAlias& alias : ElementAliases) {
        // Only the aliases of the three version-date codes are tried ignoring letter case; any
        // other name must match exactly.
        if ((alias.code == ek::VcdbVersionDate || alias.code == ek::QdbVersionDate ||
             alias.code == ek::PcdbVersionDate) &&
            SameNameIgnoreCase(name, alias.name))
            return alias.code;
    }
    return 0;
}

void AcesReader::ThrowBufferFull() const {
    std::string where;
    // For an App or Asset, the message names the id taken from the first buffered item; otherwise
    // it names the reader state.
    if (state_ == App || state_ == Asset)
        where =
            std::string(state_ == App ? "App" : "Asset") + " with id " + std::to_string(itemBuffer_[0].Id());
    else
        where = std::string(ReaderStateName(state_));
    throw DataProviderError("\"" + fileName_ + "\", line " + std::to_string(sax_.CurrentLine()) + ": the " +
                            where + " has more than " + std::to_string(kMaxItems) +
                            " items; the load was stopped.");
}

void AcesReader::PushItem(ElementKind code, std::uint32_t value) {
    // Checked before writing, so the buffer never overflows; the whole load stops with a
    // DataProviderError naming the file and line.
    if (bufferCount_ >= kMaxItems) ThrowBufferFull();
    itemBuffer_[bufferCount_++] = AppItem{code, value};
}

void AcesReader::PushNonDiagramAsset(std::uint32_t name, std::int32_t sequence) {
    PushItem(ek::NonDiagramAsset, name);
    // The assets of one list are kept in the order of their sequence numbers (equal ones in file
    // order), so every view shows them in the order the file means.
    int i = bufferCount_ - 1;
    // assetSequence_ runs parallel to itemBuffer_, and the two are always swapped together to stay
    // aligned.
    assetSequence_[i] = sequence;
    // Insertion step: the new asset moves back past earlier assets with a larger sequence, and the
    // strict > keeps equal sequences in file order. Sequences 1, 3, then 2 end as 1, 2, 3. The
    // walk stops at any other kind of item, so only the adjacent run of assets is ordered.
    while (i > 0 && itemBuffer_[i - 1].Code == ek::NonDiagramAsset && assetSequence_[i - 1] > sequence) {
        std::swap(itemBuffer_[i - 1], itemBuffer_[i]);
        std::swap(assetSequence_[i - 1], assetSequence_[i]);
        --i;
    }
}

void AcesReader::StartHeaderElement(std::string_view name, ElementKind code) {
    // A header line is named as the file names the element; a country of a header list is named
    // after its list ("PartsApprovedFor/Country").
    if (code == ek::None) {
        // With the name cleared, the text of an unknown element is stored as "=text".
        lineName_.clear();
        return;
    }
    if (state_ == Header && headerList_ != 0 && (code == ek::Country || code == ek::Region)) {
        lineName_.assign(ElementTable[headerList_].elementName).append("/").append(name);
        return;
    }
    // Remembers which list element is open so that its following Country or Region children carry
    // the list's name; any other element ends the list.
    headerList_ = (code == 3 || code == ek::PartsApprovedFor || code == ek::RegionFor) ? code : 0;
    lineName_.assign(name);
}

void AcesReader::StartDigitalAssetElement(ElementKind code, const SaxAttributes& attributes) {
    auto& assets = provider_.digitalAssets_;
    // Each DigitalFileInformation starts a new entry filled from its attributes; later child
    // elements and their text go to the last entry.
    if (code == ek::DigitalFileInformation) {
        DigitalFileInfo& info = assets.emplace_back();
        info.Append(DigitalFileInfo::AssetName, attributes.Get("AssetName"));
        info.Append(DigitalFileInfo::Action, attributes.Get("action"));
        info.Append(DigitalFileInfo::LanguageCode, attributes.Get("LanguageCode"));
        digitalField_ = -1;
        return;
    }
    // Before any entry exists, digitalField_ is -1, so Characters drops the text.
    digitalField_ = assets.empty() ? -1 : DigitalFieldOf(code);
    if (code == ek::AssetDimensions && !assets.empty()) {
        std::string_view uom = attributes.Get("UOM");
        if (!uom.empty()) assets.back().Append(DigitalFileInfo::UOM, uom);
    }
}

void AcesReader::StartElement(std::string_view name, const SaxAttributes& attributes, std::int64_t position) {
    ElementKind code = LookupElement(name);
    // currentCode_ tells Characters which element its text belongs to.
    currentCode_ = code;
    std::uint32_t builtValue = 0;

    switch (code) {
        case ek::None: {
            std::string line;
            line.append("\"").append(name).append("\" is not a valid ACES element in ");
            line.append(ReaderStateName(state_)).append(".");
            if (state_ == App) line += " (id: " + std::to_string(itemBuffer_[0].Id()) + ")";
            sax_.AddError(std::move(line));
            break;
        }
        case ek::ACES:
            provider_.SetAcesVersion(std::string(attributes.Get("version")));
            // Text is wanted for the root only while in a Header or Footer state; the return skips
            // the item step and the state switch below.
            sax_.SetTextWanted(state_ == Header || state_ == Footer);
            return;
        case ek::App:
        case ek::Asset: {
            state_ = code == ek::App ? App : Asset;
            // Opening a record resets the item buffer and starts a fresh AppObject at the start
            // tag's file position, from which EndElement later computes its length.
            bufferCount_ = 0;
            currentRecord_ = AppObject();
            recordOpen_ = true;
            currentRecord_.SetStartPos(position);
            std::string_view action = attributes.Get("action");
            // Only the first character of the action attribute is kept.
            if (!action.empty()) currentRecord_.SetAction(action[0]);
            std::string_view ref = attributes.Get("ref");
            if (!ref.empty()) currentRecord_.SetRef(provider_.Pool().Intern(ref));
            break;
        }
        case ek::BaseVehicle:
            provider_.hasBaseVehicles_ = true;
            break;
        case ek::Footer:
            state_ = Footer;
            sax_.SetTextWanted(true);
            return;
        case ek::Header:
            state_ = Header;
            headerList_ = 0;
            sax_.SetTextWanted(true);
            return;
        case ek::DigitalAsset:
            state_ = DigitalAsset;
            digitalField_ = -1;
            sax_.SetTextWanted(true);
            return;
        case ek::Part:
            // The part's brand and sub-brand come first (ACES 5.0 names them BrandID and SubBrandID).
            if (recordOpen_ && !attributes.Empty()) {
                // BrandAAIAID is used when present and not empty, otherwise BrandID. The brand
                // items are pushed as Part opens, ahead of any item the generic step below records
                // for Part.
                std::string_view brand = attributes.Get("BrandAAIAID");
                if (brand.empty()) brand = attributes.Get("BrandID");
                if (!brand.empty()) PushItem(ek::BrandAAIAID, provider_.Pool().Intern(brand));
                std::string_view subBrand = attributes.Get("SubBrandAAIAID");
                if (subBrand.empty()) subBrand = attributes.Get("SubBrandID");
                if (!subBrand.empty()) PushItem(ek::SubBrandAAIAID, provider_.Pool().Intern(subBrand));
            }
            break;
        case ek::Param:
            // A qualifier's parameter keeps its value and units as one pooled text.
            builtValue = provider_.Pool().Intern(
                PackQualifierParam(attributes.Get("value"), attributes.Get("uom"), attributes.Get("altvalue"),
                                   attributes.Get("altuom")));
            break;
        case ek::Years:
            // The built text is interned here but is used only if the element becomes an item of
            // an open record with attributes.
            builtValue = provider_.Pool().Intern(BuildYears(attributes.Get("from"), attributes.Get("to")));
            break;
        case ek::ProductionYears:
            builtValue = provider_.Pool().Intern(
                BuildYears(attributes.Get("ProductionStart"), attributes.Get("ProductionEnd")));
            break;
        case ek::DiagramAsset:
            // ACES 5.0 gives an application's diagram asset as attributes of one element.
            if (recordOpen_) {
                // Each of the three attributes that is present becomes its own item, looked up by
                // its name in ElementTable.
                static constexpr ElementKind parts[] = {ek::AssetName, ek::AssetItemOrder, ek::AssetItemRef};
                for (ElementKind part : parts) {
                    std::string_view value = attributes.Get(ElementTable[part].elementName);
                    if (!value.empty()) PushItem(part, provider_.Pool().Intern(value));
                }
            }
            break;
        case ek::NonDiagramAsset:
            // Non-diagram assets are put in place by sequence here and return before the generic
            // item step; their text is not wanted.
            if (recordOpen_)
                PushNonDiagramAsset(provider_.Pool().Intern(attributes.Get("AssetName")),
                                    ParseId(attributes.Get("AssetSequence")));
            sax_.SetTextWanted(false);
            return;
        default:
            break;
    }

    // Items belong to the record being read; elements outside any App or Asset (the header's
    // countries, the digital asset section) never reach a record.
    if (recordOpen_ && IsItemCode(code)) {
        std::uint32_t value = 0;
        if (!attributes.Empty()) {
            // Without attributes the value stays 0, and text-valued items get theirs later from
            // Characters. A Note becomes the pooled text "Note: " plus its id, so id 42 gives
            // "Note: 42". Other coded items keep the id itself, cast to unsigned.
            if (code == ek::Years || code == ek::ProductionYears || code == ek::Param)
                value = builtValue;
            else if (code == ek::Note)
                value = provider_.Pool().Intern("Note: " + std::to_string(ParseId(attributes.Get("id"))));
            else if (!IsTextCode(code))
                value = static_cast<std::uint32_t>(ParseId(attributes.Get("id")));
        }
        PushItem(code, value);
    }

    switch (state_) {
        case App:
        case Asset:
            // Texts are kept in records only for the text-valued elements.
            sax_.SetTextWanted(IsTextCode(code));
            break;
        case Header:
        case Footer:
            StartHeaderElement(name, code);
            sax_.SetTextWanted(true);
            break;
        case DigitalAsset:
            StartDigitalAssetElement(code, attributes);
            sax_.SetTextWanted(true);
            break;
        default:
            // Outside any section, text is ignored.
            sax_.SetTextWanted(false);
            break;
    }
}

void AcesReader::Characters(std::string_view text) {
    switch (state_) {
        case Header: {
            std::string line;
            line.reserve(lineName_.size() + 1 + text.size());
            // Each header text becomes a "name=value" line, e.g. "PartsApprovedFor/Country=US".
            line.append(lineName_).push_back('=');
            line.append(text);
            provider_.headerValues_.push_back(std::move(line));
            // BrandAAIAID and a qualifying MfrCode both set headerBrand_, so whichever comes later
            // in the header wins.
            if (currentCode_ == ek::BrandAAIAID)
                provider_.headerBrand_ = std::string(text);
            else if (currentCode_ == ek::DocumentTitle)
                provider_.documentTitle_ = std::string(text);
            else if (currentCode_ == ek::MfrCode) {
                // Only four characters ordered between "BBBB" and "ZZZZ" qualify: "ABCD" fails
                // because 'A' sorts below 'B', and "abcd" fails because lowercase letters sort
                // above 'Z'.
                if (text.size() == 4 && text >= "BBBB" && text <= "ZZZZ")
                    provider_.headerBrand_ = std::string(text);
            } else if (currentCode_ == ek::VcdbVersionDate)
                provider_.vcdbVersionDate_ = std::string(text);
            break;
        }
        case App:
        case Asset:
            // The text replaces the value of the last buffered item, which StartElement pushed for
            // this text element; with an empty buffer it is dropped.
            if (IsTextCode(currentCode_) && bufferCount_ > 0)
                itemBuffer_[bufferCount_ - 1].Value = provider_.Pool().Intern(text);
            break;
        case Footer: {
            std::string line(lineName_);
            line.push_back('=');
            line.append(text);
            provider_.footerValues_.push_back(std::move(line));
            break;
        }
        case DigitalAsset:
            // The text goes to the field chosen when the child element started; containers, marked
            // -1, get none.
            if (digitalField_ >= 0 && !provider_.digitalAssets_.empty())
                provider_.digitalAssets_.back().Append(static_cast<DigitalFileInfo::Field>(digitalField_),
                                                       text);
            break;
        default:
            break;
    }
}

void AcesReader::EndElement(std::string_view name, std::int64_t position) {
    // Only the end tags of App and Asset need closing work.
    if (name != "App" && name != "Asset") return;
    // A record is handed on once: the end tag of an App that enclosed another App finds nothing.
    if (!recordOpen_) return;
    // Cleared before anything else, so an Asset dropped below is still closed.
    recordOpen_ = false;
    // With IncludeOnlyApps set, Assets are read and buffered like Apps but never added.
    if (name == "Asset" && provider_.IncludeOnlyApps()) return;  // the record is dropped
    // The length runs from the start tag's position to the end tag's position.
    currentRecord_.SetLength(position - currentRecord_.StartPos());
    // The provider receives the record and a pointer to the buffered items; the next App or Asset
    // reuses the same buffer.
    provider_.AddRecord(currentRecord_, itemBuffer_.data(), bufferCount_);
}

}  // namespace orrindale
