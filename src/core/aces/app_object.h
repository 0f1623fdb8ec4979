#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/aces/element_table.h"

namespace orrindale {

class StringPool;

class AppObjectError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One child element of an application: its element code and a 32-bit value, which is the
// element's identifier for ID-valued codes and the index of a pooled text for text-valued codes
// (IsTextValued); 0 means empty. Packed to five bytes: items are most of a loaded file's memory.
#pragma pack(push, 1)
struct AppItem {
    ElementKind Code = 0;
    std::uint32_t Value = 0;

    std::int32_t Id() const { return static_cast<std::int32_t>(Value); }
};
#pragma pack(pop)
static_assert(sizeof(AppItem) == 5);

// Compact in-memory form of one App or Asset element. The items live in the data provider's
// shared item storage; the record itself is a small fixed part.
class AppObject {
    // The item pointer leads so that the record packs into 32 bytes.
    const AppItem* items_ = nullptr;

    std::int64_t startPos_ = 0;
    std::int64_t length_ = 0;
    std::uint32_t ref_ = 0;
    char action_ = 0;

  public:
    // Byte offset in the file where the record's raw text begins (end of the previous end tag).
    std::int64_t StartPos() const { return startPos_; }
    void SetStartPos(std::int64_t position) { startPos_ = position; }
    // Bytes from StartPos to the end of the element's own end tag.
    std::int64_t Length() const { return length_; }
    void SetLength(std::int64_t length) { length_ = length; }
    // Pooled index of the ref attribute; 0 when absent.
    std::uint32_t Ref() const { return ref_; }
    void SetRef(std::uint32_t ref) { ref_ = ref; }
    // First character of the action attribute ('A', 'D'), 0 when absent or empty.
    char Action() const { return action_; }
    void SetAction(char action) { action_ = action; }

    // Points the record at count items stored elsewhere (the provider's item storage).
    void SetItems(const AppItem* items, int count) {
        items_ = items;
        count_ = static_cast<std::uint8_t>(count);
    }
    int ItemCount() const { return count_; }
    // Copies item index; throws AppObjectError "Index out of bounds retrieving AppObject (%d)".
    void GetItem(int index, AppItem& item) const;
    // Unchecked access for hot loops that stay below ItemCount().
    const AppItem& Item(int index) const { return items_[index]; }
    const AppItem* begin() const { return items_; }
    const AppItem* end() const { return items_ + count_; }

    // The element's own id (item 0), 0 when the record has no items.
    std::int32_t Id() const { return count_ ? items_[0].Id() : 0; }

    // MD5 of "Name:value;" for every item after the first but qualifier ids and parameters, as 32
    // lower-case hex digits.
    std::string Fingerprint(const StringPool& pool) const;

  private:
    std::uint8_t count_ = 0;
};

}  // namespace orrindale
