/*
 * Turns the SAX events of an ACES file into the data provider's records, plus its header and
 * footer lists. StartElement maps each tag to an element code through a name index built once from
 * ElementTable. It switches the reader state on Header, Footer, App and Asset, and pushes one item
 * per item-valued element into a fixed buffer. Characters fills in the text value for the element
 * opened last, and EndElement hands the buffer of an App or Asset to the provider. The three
 * handlers share the state, the current code and the open record, so they rely on being called in
 * document order.
 */
#include "core/aces/xml_reader.h"

#include <charconv>

#include "core/aces/data_provider.h"

namespace orrindale {

namespace {

// The id attribute as a signed 32-bit integer; 0 when it is not a number.
std::int32_t ParseId(std::string_view s) {
    // For example, "+42" gives 42, while "42a", an empty id and "99999999999" (out of range for 32
    // bits) give 0. A leading minus is left to from_chars, so "-7" gives -7.
    std::int32_t value = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (b != e && *b == '+') ++b;
    auto [ptr, ec] = std::from_chars(b, e, value);
    if (ec != std::errc() || ptr != e) return 0;
    return value;
}

}  // namespace

XMLReader::XMLReader(DataProvider& provider, std::string fileName)
    : provider_(provider), fileName_(std::move(fileName)), sax_(*this, fileName_) {
    // Empty table entries are left out of the index.
    for (int code = 0; code < kElementCount; ++code) {
        std::string_view name = ElementTable[code].elementName;
        if (!name.empty()) nameIndex_.AddOrSet(name, code);
    }
}

ElementKind XMLReader::LookupElement(std::string_view name) const {
    std::int32_t code = 0;
    // Unknown names yield code 0.
    if (!nameIndex_.TryGetValue(name, code)) return 0;
    return static_cast<ElementKind>(code);
}

void XMLReader::ThrowBufferFull() const {
    std::string where;
    // Inside a record, the message names it by the id of item 0, which is the App or Asset item
    // pushed when the record started.
    if (state_ == App || state_ == Asset)
        where = std::string(state_ == App ? "App" : "Asset") + " with id " + std::to_string(itemBuffer_[0].Id());
    else
        where = std::string(ReaderStateName(state_));
    throw DataProviderError("\"" + fileName_ + "\", line " + std::to_string(sax_.CurrentLine()) + ": the " +
                            where + " has more than " + std::to_string(kMaxItems) +
                            " items; the load was stopped.");
}

void XMLReader::PushItem(ElementKind code, std::uint32_t value) {
    // The check comes before the write, so the buffer never holds more than kMaxItems items, and
    // an oversized record stops the load with an exception instead of losing items.
    if (bufferCount_ >= kMaxItems) ThrowBufferFull();
    itemBuffer_[bufferCount_++] = AppItem{code, value};
}

void XMLReader::StartElement(std::string_view name, const SaxAttributes& attributes, std::int64_t position) {
    ElementKind code = LookupElement(name);
    // Kept for Characters, which attaches text to the element with this code.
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
            // The ACES root element changes no state and pushes no item; text is wanted only if a
            // header or footer is in progress.
            sax_.SetTextWanted(state_ == Header || state_ == Footer);
            return;
        case ek::App:
        case ek::Asset: {
            state_ = code == ek::App ? App : Asset;
            // Opening a record discards any items gathered so far, including those of an enclosing
            // record that has not ended yet.
            bufferCount_ = 0;
            currentRecord_ = AppObject();
            recordOpen_ = true;
            // StartPos and the position passed to EndElement give the record's Length as a span of
            // the file.
            currentRecord_.StartPos = position;
            std::string_view action = attributes.Get("action");
            // Only the first character of the action attribute is kept.
            if (!action.empty()) currentRecord_.Action = action[0];
            std::string_view ref = attributes.Get("ref");
            if (!ref.empty()) currentRecord_.Ref = provider_.Pool().Intern(ref);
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
            sax_.SetTextWanted(true);
            return;
        case ek::Part: {
            std::string_view brand = attributes.Get("BrandAAIAID");
            // The brand is pushed before the Part item itself, so it precedes Part in the record's
            // items.
            if (!brand.empty()) PushItem(ek::BrandAAIAID, provider_.Pool().Intern(brand));
            break;
        }
        case ek::Years: {
            std::string_view from = attributes.Get("from");
            std::string_view to = attributes.Get("to");
            // The value is stored as "to-from": from=2003 and to=2006 give "2006-2003", while
            // from=to=2005 gives "2005". The checks parse this same form back.
            if (from == to)
                builtValue = provider_.Pool().Intern(from);
            else {
                std::string text;
                text.reserve(to.size() + 1 + from.size());
                text.append(to).push_back('-');
                text.append(from);
                builtValue = provider_.Pool().Intern(text);
            }
            break;
        }
        default:
            break;
    }

    if (IsItemCode(code)) {
        std::uint32_t value = 0;
        // An element written with no attributes gets value 0. Text-valued elements also start at 0
        // and get their value from Characters.
        if (!attributes.Empty()) {
            // A Note id is turned into interned text, so id 12 becomes "Note: 12". Other non-text
            // codes keep the id itself, and a negative id converts to a large unsigned value.
            if (code == ek::Years)
                value = builtValue;
            else if (code == ek::Note)
                value = provider_.Pool().Intern("Note: " + std::to_string(ParseId(attributes.Get("id"))));
            else if (!IsTextCode(code))
                value = static_cast<std::uint32_t>(ParseId(attributes.Get("id")));
        }
        PushItem(code, value);
    }

    // Texts are kept in the header and footer, and in records for the text-valued elements.
    sax_.SetTextWanted(state_ == Header || state_ == Footer ||
                       ((state_ == App || state_ == Asset) && IsTextCode(code)));
}

void XMLReader::Characters(std::string_view text) {
    switch (state_) {
        case Header: {
            std::string_view name = ElementTable[currentCode_].elementName;
            std::string line;
            line.reserve(name.size() + 1 + text.size());
            // Header lines are kept as "name=text". BrandAAIAID, DocumentTitle, MfrCode and
            // VcdbVersionDate are also stored on their own.
            line.append(name).push_back('=');
            line.append(text);
            provider_.headerValues_.push_back(std::move(line));
            if (currentCode_ == ek::BrandAAIAID)
                provider_.headerBrand_ = std::string(text);
            else if (currentCode_ == ek::DocumentTitle)
                provider_.documentTitle_ = std::string(text);
            else if (currentCode_ == ek::MfrCode) {
                // A four-character MfrCode between "BBBB" and "ZZZZ" also becomes the header
                // brand. The comparison is of whole strings, so "CA12" passes while "BAZZ" does
                // not. Whichever of BrandAAIAID and MfrCode comes later in the header wins.
                if (text.size() == 4 && text >= "BBBB" && text <= "ZZZZ") provider_.headerBrand_ = std::string(text);
            } else if (currentCode_ == ek::VcdbVersionDate)
                provider_.vcdbVersionDate_ = std::string(text);
            break;
        }
        case App:
        case Asset:
            // The text overwrites the value of the last pushed item, and the count test keeps an
            // empty buffer from being indexed at -1.
            if (IsTextCode(currentCode_) && bufferCount_ > 0)
                itemBuffer_[bufferCount_ - 1].Value = provider_.Pool().Intern(text);
            break;
        case Footer: {
            std::string line(ElementTable[currentCode_].elementName);
            line.push_back('=');
            line.append(text);
            provider_.footerValues_.push_back(std::move(line));
            break;
        }
        default:
            break;
    }
}

void XMLReader::EndElement(std::string_view name, std::int64_t position) {
    // Only App and Asset end tags matter, because every other element's item was pushed at its
    // start.
    if (name != "App" && name != "Asset") return;
    // A record is handed on once: the end tag of an App that enclosed another App finds nothing.
    if (!recordOpen_) return;
    recordOpen_ = false;
    if (name == "Asset" && provider_.IncludeOnlyApps) return;  // the record is dropped
    currentRecord_.Length = position - currentRecord_.StartPos;
    // The provider gets the record with a pointer to the buffer and its count; the next record
    // reuses the same buffer.
    provider_.AddRecord(currentRecord_, itemBuffer_.data(), bufferCount_);
}

}  // namespace orrindale
