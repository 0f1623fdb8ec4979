/*
 * Tests SortedList and SortedPartList, which keep text entries in order. Each entry pairs its text
 * with an object of the template type. SortedList compares text ignoring case, refuses duplicates
 * and keeps the first spelling. With unique_ptr objects the list frees them; with raw pointers it
 * does not, and Tracked counts destructions to show which. Further tests cover stable entry
 * addresses, positional and reverse access, and deleting while iterating. SortedPartList also
 * ignores punctuation and blanks and orders digit runs by their value.
 */
#include "core/util/sorted_list.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orrindale {
namespace {

using Strings = std::vector<std::string>;

// An object that counts its destructions, to see who frees what.
struct Tracked {
    // The counter belongs to the caller and must outlive every Tracked that points at it.
    explicit Tracked(int* freed) : freed(freed) {}
    ~Tracked() { ++*freed; }
    int* freed;
};

TEST(SortedList, KeepsOrderIgnoringCaseAndDropsDuplicates) {
    SortedList<> list;
    // "CHEVROLET" and "ford" match earlier entries ignoring case, so only four entries remain.
    for (const char* text : {"Toyota", "chevrolet", "Ford", "CHEVROLET", "ford", "Audi"}) list.Add(text);
    EXPECT_EQ(list.Strings(), (Strings{"Audi", "chevrolet", "Ford", "Toyota"}));  // first spelling kept
}

TEST(SortedList, AccentedCapitalsAreTheSameEntry) {
    SortedList<> list;
    EXPECT_TRUE(list.Add("Écrou").added);
    // A refused Add still returns the entry already in the list, with its first spelling.
    auto again = list.Add("écrou");
    EXPECT_FALSE(again.added);
    EXPECT_EQ(again.entry.text, "Écrou");
    // Case folding covers accented capitals, so É matches é, but É and E stay different letters.
    EXPECT_TRUE(list.Add("Ecrou").added);  // no accent: another word
    EXPECT_TRUE(list.Add("ÖL").added);
    EXPECT_FALSE(list.Add("öl").added);
    EXPECT_EQ(list.Strings(), (Strings{"Ecrou", "Écrou", "ÖL"}));
    EXPECT_TRUE(list.Contains("ÉCROU"));
    EXPECT_EQ(list.IndexOf("écrou"), 1);
    EXPECT_EQ(list.IndexOf("nut"), -1);
}

TEST(SortedList, OwnedObjectsAreFreedOnDeleteClearDuplicateAndDestruction) {
    int freed = 0;
    {
        SortedList<std::unique_ptr<Tracked>> list;
        for (const char* text : {"a", "b", "c", "d"}) list.Add(text, std::make_unique<Tracked>(&freed));
        EXPECT_FALSE(list.Add("A", std::make_unique<Tracked>(&freed)).added);
        // The object offered with a refused duplicate is freed at once, not kept.
        EXPECT_EQ(freed, 1);          // the object of the refused duplicate
        // Written as std::size_t so that the index overload of Delete is chosen and not the
        // iterator one.
        list.Delete(std::size_t{1});  // "b"
        EXPECT_EQ(freed, 2);
        EXPECT_TRUE(list.Remove("C"));
        EXPECT_EQ(freed, 3);
        EXPECT_EQ(list.Strings(), (Strings{"a", "d"}));
        list.Clear();
        // Clear frees the two entries left, "a" and "d", taking the count from 3 to 5.
        EXPECT_EQ(freed, 5);
        list.Add("e", std::make_unique<Tracked>(&freed));
    }
    // The list's destructor frees "e", the last owned object.
    EXPECT_EQ(freed, 6);
}

TEST(SortedList, BorrowedObjectsAreNotFreed) {
    int freed = 0;
    // One stack object added twice; a list of raw pointers that freed it would destroy it twice,
    // and not through its owner.
    Tracked shared(&freed);
    {
        SortedList<Tracked*> list;
        list.Add("x", &shared);
        list.Add("y", &shared);
        list.Delete(std::size_t{0});
        list.Clear();
    }
    EXPECT_EQ(freed, 0);
}

TEST(SortedList, EntriesStayPutWhileTheListGrows) {
    SortedList<int> list;
    auto& first = list.Add("m", 7).entry;
    // Two thousand more entries force the storage to grow; the reference taken before must still
    // reach the same entry.
    for (int i = 0; i < 2000; ++i) list.Add("k" + std::to_string(i), i);
    EXPECT_EQ(&first, list.Find("M"));
    first.object = 8;
    EXPECT_EQ(list.Find("m")->object, 8);
}

TEST(SortedList, PositionalAccess) {
    SortedList<int> list;
    // Added from j down to a with objects 9 down to 0, so after sorting position i holds letter
    // 'a'+i and object i.
    for (int i = 9; i >= 0; --i) list.Add(std::string(1, static_cast<char>('a' + i)), i);
    for (std::size_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.At(i).object, static_cast<int>(i));
        EXPECT_EQ(list.IndexOf(list.String(i)), static_cast<std::ptrdiff_t>(i));
    }
    // Out-of-range positions throw std::out_of_range for At and Delete alike.
    EXPECT_THROW(list.At(10), std::out_of_range);
    EXPECT_THROW(list.Delete(std::size_t{10}), std::out_of_range);
    std::string backwards;
    for (auto it = list.rbegin(); it != list.rend(); ++it) backwards += it->text;
    EXPECT_EQ(backwards, "jihgfedcba");
}

TEST(SortedList, IteratesInOrderAndDeletesWhileWalking) {
    int freed = 0;
    SortedList<std::unique_ptr<Tracked>> list;
    for (const char* text : {"d", "b", "a", "c"}) list.Add(text, std::make_unique<Tracked>(&freed));
    for (auto it = list.begin(); it != list.end();) {
        // Delete(iterator) returns the iterator of the next entry, so the loop advances only when
        // nothing was deleted.
        it = (it->text == "b" || it->text == "c") ? list.Delete(it) : std::next(it);
    }
    std::string walked;
    for (const auto& entry : list) walked += entry.text;
    EXPECT_EQ(walked, "ad");
    EXPECT_EQ(freed, 2);
}

TEST(SortedPartList, PunctuationBlanksAndCaseMakeOneEntry) {
    SortedPartList<> list;
    EXPECT_TRUE(list.Add("ABC-123").added);
    // "abc 123", "ABC123" and "abc123" all compare equal to "ABC-123", so each Add is refused.
    EXPECT_FALSE(list.Add("abc 123").added);
    EXPECT_FALSE(list.Add("ABC123").added);
    EXPECT_FALSE(list.Add("abc123").added);
    EXPECT_EQ(list.Strings(), (Strings{"ABC-123"}));
    EXPECT_TRUE(list.Contains("abc/123"));
    EXPECT_FALSE(list.Contains("a.b.c-123"));  // three letter runs, not one
}

TEST(SortedPartList, OrdersDigitRunsByValue) {
    SortedPartList<> list;
    for (const char* text : {"B1", "A10", "A2", "a1-5", "A1-10", "10", "9"}) list.Add(text);
    // Digit runs compare by value: 9 before 10, A2 before A10, and a1-5 before A1-10 because after
    // the equal 1 the run 5 is less than 10. Entries that start with a digit come before those
    // that start with a letter.
    EXPECT_EQ(list.Strings(), (Strings{"9", "10", "a1-5", "A1-10", "A2", "A10", "B1"}));
}

TEST(SortedList, HelpersReadSortedLists) {
    SortedList<> years;
    for (const char* y : {"2010", "2005", "2007"}) years.Add(y);
    // The item at the given position is read as a number: sorted as text the years are 2005, 2007,
    // 2010. Position 3 is past the end and throws.
    EXPECT_EQ(ListItemAsInteger(years, 0), 2005);
    EXPECT_EQ(ListItemAsInteger(years, 2), 2010);
    EXPECT_THROW(ListItemAsInteger(years, 3), std::out_of_range);

    SortedPartList<> parts;
    for (const char* p : {"b 2", "A10", "a2"}) parts.Add(p);
    // Part order in the list, plain text order in the delimited text.
    EXPECT_EQ(parts.Strings(), (Strings{"a2", "A10", "b 2"}));
    // The delimited text is re-sorted as plain text and joined with commas; the entry holding a
    // blank comes out in double quotes.
    EXPECT_EQ(SortedDelimitedText(parts), "A10,a2,\"b 2\"");
}

}  // namespace
}  // namespace orrindale
