// Where SD records end in a block of bytes (FindSDRecordBoundary), against a plain reference
// on random texts, whole and scanned in blocks as qel.dask scans a file; and the one form of a
// message about a record.
#include <gtest/gtest.h>
#include <qel/io.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace qel;

// Every boundary of Text read whole from the start of a file: the end of each line that is
// exactly "$$$$", its line end (LF, CR LF or CR) included.
std::vector<std::size_t> ReferenceBoundaries(std::string_view Text) {
    std::vector<std::size_t> out;
    std::size_t p = 0;
    while (p < Text.size()) {
        std::size_t e = p;
        while (e < Text.size() && Text[e] != '\n' && Text[e] != '\r') ++e;
        std::size_t next = e;
        if (next < Text.size())
            next += Text[next] == '\r' && next + 1 < Text.size() && Text[next + 1] == '\n' ? 2 : 1;
        if (Text.substr(p, e - p) == "$$$$") out.push_back(next);
        p = next;
    }
    return out;
}

std::size_t ReferenceFirst(std::string_view Text, std::size_t From) {
    for (std::size_t q : ReferenceBoundaries(Text))
        if (q >= From) return q;
    return std::string_view::npos;
}

// Scans Text in blocks of Block bytes from a little before From, keeping 6 bytes between blocks,
// as a reader of a file too large to hold does; Text.size() when no boundary follows.
std::size_t Scanned(std::string_view Text, std::size_t From, std::size_t Block) {
    std::size_t base = From > 7 ? From - 7 : 0;
    std::string buf;
    std::size_t read = base;
    for (;;) {
        const std::size_t n = std::min(Block, Text.size() - read);
        buf.append(Text.substr(read, n));
        read += n;
        const bool atEnd = read == Text.size();
        const std::size_t q =
            FindSDRecordBoundary(buf, From > base ? From - base : 0, base == 0, atEnd);
        if (q != std::string_view::npos) return base + q;
        if (atEnd) return Text.size();
        if (buf.size() > 6) {
            base += buf.size() - 6;
            buf.erase(0, buf.size() - 6);
        }
    }
}

TEST(RecordFrame, BoundariesMatchTheReferenceOnRandomTexts) {
    // Texts of pieces that make terminator lines, near misses and every kind of line end.
    const std::vector<std::string> pieces = {"$$$$",  "$$$",    "$",        "\n",
                                             "\r",    "\r\n",   "x",        " ",
                                             "$$$$$", "M  END", "\n$$$$\n", "\r$$$$\r"};
    std::mt19937 rng(27);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 20);
        for (int i = 0; i < n; ++i) text += pieces[rng() % pieces.size()];
        const std::size_t from = text.empty() ? 0 : rng() % (text.size() + 1);
        const std::size_t expected = ReferenceFirst(text, from);
        ASSERT_EQ(FindSDRecordBoundary(text, from), expected) << text << " from " << from;
        const std::size_t whole = expected == std::string_view::npos ? text.size() : expected;
        for (std::size_t block : {1u, 2u, 5u, 64u})
            ASSERT_EQ(Scanned(text, from, block), whole) << text << " block " << block;
    }
}

TEST(RecordFrame, UndecidedEndsAndLineStarts) {
    // The line end after "$$$$" is not in the text yet: told only when the text is complete.
    EXPECT_EQ(FindSDRecordBoundary("a\n$$$$", 0, true, false), std::string_view::npos);
    EXPECT_EQ(FindSDRecordBoundary("a\n$$$$", 0, true, true), 6u);
    // CR may be followed by LF.
    EXPECT_EQ(FindSDRecordBoundary("a\n$$$$\r", 0, true, false), std::string_view::npos);
    EXPECT_EQ(FindSDRecordBoundary("a\n$$$$\r\n", 0, true, false), 8u);
    // Text cut inside a line: its first bytes are no line start.
    EXPECT_EQ(FindSDRecordBoundary("$$$$\nx", 0, false, true), std::string_view::npos);
    EXPECT_EQ(FindSDRecordBoundary("$$$$\nx", 0, true, true), 5u);
    EXPECT_EQ(FindSDRecordBoundary("", 0), std::string_view::npos);
    EXPECT_EQ(FindSDRecordBoundary("x\n$$$$\n", 100), std::string_view::npos);
}

TEST(RecordFrame, OneFormOfRecordMessages) {
    EXPECT_EQ(RecordMessage("a.sdf", 3, 41, "bond type 9"),
              "a.sdf: record 3 (line 41): bond type 9");
    EXPECT_EQ(RecordMessage("", 3, 0, "no InChIKey"), "record 3: no InChIKey");
    EXPECT_EQ(RecordMessage("in", ReadIssue{2, 7, "dropped", 0}), "in: record 2 (line 7): dropped");
    SDRecord rec;
    rec.Index = 5;
    rec.ProblemLine = 12;
    rec.Problem = "V3000 is not supported";
    EXPECT_EQ(RecordMessage("x.sdf", rec), "x.sdf: record 5 (line 12): V3000 is not supported");
}

}  // namespace
