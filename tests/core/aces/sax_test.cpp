/*
 * Tests the Sax streaming parser through Recorder, which turns each start, end and text event into
 * a line so whole event sequences can be compared. The cases cover byte positions, merging and
 * trimming of text, the two-line error report for malformed input, stopping from the progress
 * callback, handler exceptions, and tokens split across read buffers.
 */
#include "core/aces/sax.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace orrindale {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Records every event as a line.
class Recorder : public SaxHandler {
  public:
    std::vector<std::string> events;
    // Only the id attribute is recorded, and only when it is non-empty.
    void StartElement(std::string_view name, const SaxAttributes& a, std::int64_t pos) override {
        std::string e = "start " + std::string(name) + " @" + std::to_string(pos);
        if (!a.Get("id").empty()) e += " id=" + std::string(a.Get("id"));
        events.push_back(e);
    }
    void EndElement(std::string_view name, std::int64_t pos) override {
        events.push_back("end " + std::string(name) + " @" + std::to_string(pos));
    }
    void Characters(std::string_view text) override { events.push_back("text [" + std::string(text) + "]"); }
};

std::vector<std::string> ParseAll(const std::string& xml, std::vector<std::string>* errors = nullptr) {
    Recorder r;
    Sax sax(r);
    std::istringstream in(xml);
    // The second argument is the total size, passed on to the progress function.
    sax.Parse(in, static_cast<std::int64_t>(xml.size()));
    if (errors) *errors = sax.Errors();
    return r.events;
}

TEST(Sax, EventsInDocumentOrderWithEndPositions) {
    std::string xml = "<a>\n  <b id=\"7\">  x y  </b>\n  <c/>\n</a>";
    std::vector<std::string> errors;
    // End events carry the offset just past their own end tag: </b> ends at 3+1+2+10+7+4 = 27. c
    // also starts at 27, since whitespace before a tag is not counted, and the self-closing c ends
    // at 34.
    auto events = ParseAll(xml, &errors);
    // Start events carry the position just past the previous end tag (0 for the first).
    EXPECT_THAT(events, ElementsAre("start a @0", "start b @3 id=7", "text [x y]", "end b @27", "start c @27",
                                    "end c @34", "end a @39"));
    EXPECT_TRUE(errors.empty());
}

TEST(Sax, TextSplitByEntitiesAndLinesArrivesAsOneTrimmedNode) {
    auto events = ParseAll("<a>\n  one &amp;\n two  \n</a>");
    // The entity is decoded and the inner newline kept, but whitespace at both ends is trimmed.
    EXPECT_THAT(events, ElementsAre("start a @0", "text [one &\n two]", "end a @27"));
}

TEST(Sax, MalformedDocumentGivesEventsUpToTheErrorAndTwoLines) {
    std::vector<std::string> errors;
    auto events = ParseAll("<a>\n<b>text</c>\n</a>", &errors);
    // Events stop at the mismatched tag. The first error line gives the position and message, and
    // the second gives the source line where the error occurred.
    EXPECT_THAT(events, ElementsAre("start a @0", "start b @3", "text [text]"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Line: 2 Col: 10 Error: mismatched tag");
    EXPECT_EQ(errors[1], "<b>text</c>");
}

TEST(Sax, BadInputsGiveExactlyTwoErrorLines) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"binary", std::string("\x00\x01\x02\xff\xfe garbage", 14)},
        {"truncated", "<ACES><App id=\"1\"><Qty>1</Q"},
        {"text only", "just some words"},
        {"two roots", "<a/><b/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> errors;
        ParseAll(c.bytes, &errors);
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_THAT(errors[0], StartsWith("Line: "));
    }
}

// Stops from the progress event at the second end tag.
TEST(Sax, StopFromProgressEndsWithoutErrorLines) {
    Recorder r;
    Sax sax(r);
    int ends = 0;
    sax.SetProgressFunction([&](std::int64_t, std::int64_t total) {
        EXPECT_EQ(total, 99);
        // Progress fires at end tags, and the second one is end c; after Stop there is no d and no
        // end a. The total is the 99 given to Parse, not the stream's length.
        if (++ends == 2) sax.Stop();
    });
    std::istringstream in("<a><b/><c/><d/></a>");
    sax.Parse(in, 99);
    EXPECT_THAT(r.events, ElementsAre("start a @0", "start b @3", "end b @7", "start c @7", "end c @11"));
    EXPECT_TRUE(sax.Errors().empty());
}

TEST(Sax, AHandlerErrorEndsTheParseAndPropagates) {
    struct Thrower : Recorder {
        void StartElement(std::string_view name, const SaxAttributes& a, std::int64_t pos) override {
            if (name == "boom") throw std::runtime_error("handler failed");
            Recorder::StartElement(name, a, pos);
        }
    } t;
    Sax sax(t);
    std::istringstream in("<a><boom/><c/></a>");
    // The handler's exception leaves Parse unchanged, and no event after boom is recorded.
    EXPECT_THROW(sax.Parse(in, 0), std::runtime_error);
    EXPECT_THAT(t.events, ElementsAre("start a @0"));
}

TEST(Sax, ParsesAcrossReadBuffers) {
    // Larger than one read buffer, so tokens straddle buffer boundaries.
    std::string xml = "<a>";
    for (int i = 0; i < 60000; ++i)
        xml += "<b id=\"" + std::to_string(i) + "\">t" + std::to_string(i) + "</b>\n";
    xml += "</a>";
    Recorder r;
    Sax sax(r);
    std::istringstream in(xml);
    sax.Parse(in, static_cast<std::int64_t>(xml.size()));
    // Two events come from a's start and end, and three from each b: start, text and end. b number
    // i holds events 1+3i to 3+3i, so its text is at 3i+2.
    ASSERT_EQ(r.events.size(), 2u + 60000 * 3);
    EXPECT_EQ(r.events[3 * 59999 + 2], "text [t59999]");
    // The final offset equals the whole input size, so offsets keep counting across buffer
    // refills.
    EXPECT_EQ(r.events.back(), "end a @" + std::to_string(xml.size()));
}

}  // namespace
}  // namespace orrindale
