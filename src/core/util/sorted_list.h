#pragma once

#include <cstddef>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/util/text_compare.h"
#include "core/util/text_util.h"

namespace orrindale {

// The object of an entry that carries none.
struct NoObject {};

// How a sorted list orders and matches its entries: each entry's key is computed once when it
// is added, and keys are compared with Compare. Two texts are the same entry when their keys
// compare equal.
struct TextOrder {  // ignoring case, accented letters included (see text_compare.h)
    static std::string Key(std::string_view text) { return TextSortKey(text); }
    static int Compare(std::string_view a, std::string_view b) { return a.compare(b); }
};

struct PartNumberOrder {  // by part-number sort key, ignoring ASCII case
    static std::string Key(std::string_view text) { return PartSortKey(text); }
    static int Compare(std::string_view a, std::string_view b) { return CompareTextAscii(a, b); }
};

// A list of texts that is always sorted and ignores duplicates: adding a text equal (by the
// list's order) to one already present adds nothing and keeps the first one.
//
// Each entry carries an Object. Its type says who owns it:
//   SortedList<>                            texts only
//   SortedList<std::unique_ptr<PartEntry>> the list owns the objects; deleting an entry,
//                                           Clear and destruction free them
//   SortedList<PartEntry*>, SortedList<int> the objects are not the list's (references, tags)
//
// Adding costs O(log n); entries never move in memory, so a reference to an entry or its
// object stays valid until that entry is deleted. Walk the list with iterators (in order);
// positional access (At, String, IndexOf, Delete by index) walks the list, from the nearer end.
template <class Object = NoObject, class Order = TextOrder>
class SortedList {
    struct KeyLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return Order::Compare(a, b) < 0; }
    };

  public:
    struct Entry {
        Entry(std::string t, Object o) : text(std::move(t)), object(std::move(o)) {}
        const std::string text;  // fixed: the entry's place depends on it
        Object object;
    };

  private:
    using Map = std::map<std::string, Entry, KeyLess>;

    template <class MapIt, class Ref>
    class Iter {
      public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using reference = Ref&;
        using pointer = Ref*;
        Iter() = default;
        explicit Iter(MapIt it) : it_(it) {}
        template <class OtherIt, class OtherRef>
        Iter(const Iter<OtherIt, OtherRef>& other) : it_(other.it_) {}
        reference operator*() const { return it_->second; }
        pointer operator->() const { return &it_->second; }
        Iter& operator++() {
            ++it_;
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++it_;
            return old;
        }
        Iter& operator--() {
            --it_;
            return *this;
        }
        Iter operator--(int) {
            Iter old = *this;
            --it_;
            return old;
        }
        friend bool operator==(const Iter& a, const Iter& b) { return a.it_ == b.it_; }

      private:
        template <class, class>
        friend class Iter;
        friend class SortedList;
        MapIt it_{};
    };

  public:
    using iterator = Iter<typename Map::iterator, Entry>;
    using const_iterator = Iter<typename Map::const_iterator, const Entry>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    struct AddResult {
        Entry& entry;  // the new entry, or the one already present
        bool added;    // false when an equal entry was present (the given object is then dropped)
    };

    // Adds text with its object unless an equal entry is present.
    AddResult Add(std::string text, Object object = Object()) {
        std::string key = Order::Key(text);
        auto it = map_.lower_bound(key);
        if (it != map_.end() && Order::Compare(key, it->first) == 0) return {it->second, false};
        it = map_.emplace_hint(it, std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                               std::forward_as_tuple(std::move(text), std::move(object)));
        return {it->second, true};
    }

    // The entry equal to text, or nullptr.
    Entry* Find(std::string_view text) {
        auto it = map_.find(Order::Key(text));
        return it == map_.end() ? nullptr : &it->second;
    }
    const Entry* Find(std::string_view text) const {
        auto it = map_.find(Order::Key(text));
        return it == map_.end() ? nullptr : &it->second;
    }
    bool Contains(std::string_view text) const { return Find(text) != nullptr; }

    // Position of the entry equal to text, or -1.
    std::ptrdiff_t IndexOf(std::string_view text) const {
        auto it = map_.find(Order::Key(text));
        return it == map_.end() ? -1 : std::distance(map_.begin(), it);
    }

    std::size_t Count() const { return map_.size(); }
    bool IsEmpty() const { return map_.empty(); }

    // Entry at position index (0 = first in order). Throws std::out_of_range outside the list.
    Entry& At(std::size_t index) { return IteratorAt(map_, index)->second; }
    const Entry& At(std::size_t index) const { return IteratorAt(map_, index)->second; }
    const std::string& String(std::size_t index) const { return At(index).text; }

    // Removes an entry, freeing an owned object.
    iterator Delete(const_iterator position) { return iterator(map_.erase(position.it_)); }
    void Delete(std::size_t index) { map_.erase(IteratorAt(map_, index)); }
    // Removes the entry equal to text, if any; returns whether there was one.
    bool Remove(std::string_view text) {
        auto it = map_.find(Order::Key(text));
        if (it == map_.end()) return false;
        map_.erase(it);
        return true;
    }

    // Removes every entry (freeing owned objects).
    void Clear() { map_.clear(); }

    // The texts in list order.
    std::vector<std::string> Strings() const {
        std::vector<std::string> out;
        out.reserve(map_.size());
        for (const auto& [key, entry] : map_) out.push_back(entry.text);
        return out;
    }

    iterator begin() { return iterator(map_.begin()); }
    iterator end() { return iterator(map_.end()); }
    const_iterator begin() const { return const_iterator(map_.begin()); }
    const_iterator end() const { return const_iterator(map_.end()); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  private:
    template <class M>
    static auto IteratorAt(M& map, std::size_t index) {
        if (index >= map.size()) {
            throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
        }
        if (index < map.size() / 2) return std::next(map.begin(), static_cast<std::ptrdiff_t>(index));
        return std::prev(map.end(), static_cast<std::ptrdiff_t>(map.size() - index));
    }

    Map map_;
};

// A sorted list ordered and matched by part-number sort key: ABC-123, abc 123 and ABC123 are one
// entry (the first one added), and A2 sorts before A10.
template <class Object = NoObject>
using SortedPartList = SortedList<Object, PartNumberOrder>;

// The list's texts as DelimitedText, sorted ignoring case (SortedDelimitedText).
template <class Object, class Order>
std::string SortedDelimitedText(const SortedList<Object, Order>& list) {
    return SortedDelimitedText(list.Strings());
}

// Entry index of a sorted list read as a decimal integer, 0 when it is not one.
template <class Object, class Order>
int ListItemAsInteger(const SortedList<Object, Order>& list, std::size_t index) {
    return ParseIntOr(list.String(index), 0);
}

}  // namespace orrindale
