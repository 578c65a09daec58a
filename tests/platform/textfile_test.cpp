/*
 * Checks LineReader and the TextFile layer built on it. LineReader splits stream or in-memory text
 * at CR LF, a lone CR or LF, and grows its buffer for long lines. A line over the optional limit
 * throws, and reading then goes on after that line; a stream source is left just after the last
 * line handed out. TextFile reads lines, characters, fixed-length strings and number tokens with
 * its own end-of-line and end-of-file rules. It throws on malformed numbers and on reading or
 * writing in the wrong direction, and the file it writes reads back line by line.
 */
#include <gtest/gtest.h>
#include <qel/streams.h>
#include <qel/textfile.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads every line of text through a stream with the given starting buffer size and collects a
// copy of each.
std::vector<std::string> Lines(std::string_view text, std::size_t buffer) {
    std::istringstream in{std::string(text)};
    qel::LineReader r(in, buffer);
    std::vector<std::string> out;
    std::string_view line;
    while (r.NextLine(line)) out.emplace_back(line);
    return out;
}

TEST(LineReader, AllLineEndsAndAMissingLastBreak) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A trailing break ends the last line and adds no empty one, while "\n\n" gives two empty
    // lines. A final lone CR ends its line without waiting for an LF.
    const std::vector<Case> cases = {
        {"", {}},           {"a", {"a"}},
        {"a\n", {"a"}},     {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"\n\n", {"", ""}}, {"\r\r\n\r", {"", "", ""}},
        {"x\r", {"x"}},
    };
    for (const auto& c : cases) {
        // A tiny buffer puts a CR at the edge of a block and forces long lines to grow it.
        for (std::size_t buffer :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{65536}}) {
            EXPECT_EQ(Lines(c.text, buffer), c.lines) << "text " << c.text << " buffer " << buffer;
        }
        // Reruns each case through the constructor that reads a string_view directly, with no
        // stream.
        qel::LineReader mem{std::string_view(c.text)};
        std::vector<std::string> got;
        std::string_view line;
        while (mem.NextLine(line)) got.emplace_back(line);
        EXPECT_EQ(got, c.lines);
    }
}

TEST(LineReader, LongLineGrowsTheBuffer) {
    const std::string big(200000, 'x');
    // Starting from 16 bytes, the buffer must grow past 200000 to hold the first line.
    EXPECT_EQ(Lines(big + "\r\nend", 16), (std::vector<std::string>{big, "end"}));
}

TEST(LineReader, LineBeyondTheLimitIsRefused) {
    // Lines up to the limit read (with either break); one byte more is an error, not a buffer
    // that grows for as long as the input has no line break.
    // (A buffer of 1001 bytes ends with the CR of the CR LF.)
    for (const char* brk : {"\n", "\r\n"}) {
        for (std::size_t buffer : {std::size_t{16}, std::size_t{1001}}) {
            std::istringstream ok{std::string(1000, 'x') + brk + "next"};
            // The third argument is the line length limit; a line of exactly 1000 bytes is still
            // accepted.
            qel::LineReader r(ok, buffer, 1000);
            std::string_view line;
            ASSERT_TRUE(r.NextLine(line));
            EXPECT_EQ(line.size(), 1000u);
            ASSERT_TRUE(r.NextLine(line));
            EXPECT_EQ(line, "next");
        }
    }
    // The refused line is passed over: reading goes on after it, whether it was found whole in
    // the buffer or refused while the buffer filled up.
    for (std::size_t buffer : {std::size_t{16}, std::size_t{65536}}) {
        for (const char* tail : {"\r\nb\n", "\nb", ""}) {
            std::istringstream in{"a\n" + std::string(5000, 'x') + tail};
            qel::LineReader r(in, buffer, 1000);
            std::string_view line;
            ASSERT_TRUE(r.NextLine(line));
            EXPECT_EQ(line, "a");
            // The 5000-byte line throws and is counted as the second line; the next call resumes
            // after its break, or at the end of input if it has none.
            EXPECT_THROW(r.NextLine(line), qel::EInOutError);
            EXPECT_EQ(r.LineNumber(), 2);
            if (*tail != 0) {
                ASSERT_TRUE(r.NextLine(line)) << buffer;
                EXPECT_EQ(line, "b");
            }
            EXPECT_FALSE(r.NextLine(line));
            // Consumed counts every input byte, including those of the refused line, so it equals
            // the input size.
            EXPECT_EQ(r.Consumed(), static_cast<std::int64_t>(in.str().size()));
        }
    }
}

TEST(LineReader, StreamSourceIsLeftAfterTheLastLineHandedOut) {
    qel::TStringStream s("one\r\ntwo\nthree");
    {
        qel::LineReader r(s, 4);
        std::string_view line;
        ASSERT_TRUE(r.NextLine(line));
        EXPECT_EQ(line, "one");
        EXPECT_EQ(r.Consumed(), 5);
    }
    // With the reader destroyed, the stream stands just after "one\r\n", so the rest reads on from
    // "two".
    EXPECT_EQ(s.Position(), 5);
    EXPECT_EQ(s.ReadString(100), "two\nthree");
}

TEST(TextFile, LineEndsAndEofAsPascalSeesThem) {
    auto f = qel::TextFile::FromText("ab\r\n\rc");
    std::string s;
    EXPECT_FALSE(f.Eof());
    f.ReadLn(s);
    EXPECT_EQ(s, "ab");
    EXPECT_TRUE(f.Eoln());  // an empty line
    f.ReadLn(s);
    EXPECT_EQ(s, "");
    char c = 0;
    // Read takes the single character "c", after which the position is at the line end and at end
    // of file together.
    f.Read(c);
    EXPECT_EQ(c, 'c');
    EXPECT_TRUE(f.Eoln());
    EXPECT_TRUE(f.Eof());  // no line break after the last line
    f.Read(c);
    // Reading past the end gives the character 0x1A and does not throw.
    EXPECT_EQ(c, '\x1A');
    f.ReadLn(s);
    EXPECT_EQ(s, "");
}

TEST(TextFile, TerminatedLastLineIsEofOnlyAfterItsBreak) {
    auto f = qel::TextFile::FromText("x\n");
    char c = 0;
    f.Read(c);
    // Until its break is read, the last line is at the line end but not yet at Eof.
    EXPECT_FALSE(f.Eof());
    EXPECT_TRUE(f.Eoln());
    f.Read(c);
    EXPECT_EQ(c, '\n');  // the line break reads as one character
    EXPECT_TRUE(f.Eof());
}

TEST(TextFile, TokensSkipBlanksAndLineEnds) {
    // Tokens cross blank lines. "+4.5e1" reads as 45, ".5" as 0.5 and "1." as 1.0, and a leading
    // plus is accepted for integers and reals.
    std::istringstream in("  12\t-3\r\n\n  +4.5e1 .5 +7\n-0.25 1.  x");
    qel::TextFile f(in);
    std::int32_t a = 0, b = 0, g = 0;
    double x = 0, y = 0, z = 0, w = 0;
    f.Read(a);
    f.Read(b);
    f.Read(x);
    f.Read(y);
    f.Read(g);
    f.Read(z);
    f.Read(w);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -3);
    EXPECT_DOUBLE_EQ(x, 45.0);
    EXPECT_DOUBLE_EQ(y, 0.5);
    EXPECT_EQ(g, 7);
    EXPECT_DOUBLE_EQ(z, -0.25);
    EXPECT_DOUBLE_EQ(w, 1.0);
    std::string rest;
    f.ReadLn(rest);  // the cursor stayed right after the token
    EXPECT_EQ(rest, "  x");
    f.Read(a);  // nothing left: no token, value 0
    EXPECT_EQ(a, 0);
    EXPECT_TRUE(f.Eof());
}

TEST(TextFile, NonNumberTokenThrowsInOutError) {
    // An integer token must be a whole decimal that fits in 32 bits. Trailing letters, a fraction,
    // two signs, a bare sign, an out-of-range value and hex notation all throw.
    const char* ints[] = {"abc", "12x", "1.5", "+-3", "-", "+", "99999999999", "0x10"};
    for (const char* t : ints) {
        auto f = qel::TextFile::FromText(t);
        std::int32_t n = 0;
        EXPECT_THROW(f.Read(n), qel::EInOutError) << t;
    }
    // A real token rejects spellings of infinity and NaN, an exponent with no digits, a value that
    // overflows, a second point and a comma used as the decimal point.
    const char* reals[] = {"abc", "1.5.2", "1e", "inf", "nan", "--1", "+-3.5", "1e999", "1,5"};
    for (const char* t : reals) {
        auto f = qel::TextFile::FromText(t);
        double x = 0;
        EXPECT_THROW(f.Read(x), qel::EInOutError) << t;
    }
}

TEST(TextFile, ReadStrStopsAtTheLineEnd) {
    auto f = qel::TextFile::FromText("abcdef\nxy");
    // ReadStr takes up to the count but never crosses the line break. At the break it returns
    // empty until ReadLn moves past it, and a negative count also returns empty.
    EXPECT_EQ(f.ReadStr(4), "abcd");
    EXPECT_EQ(f.ReadStr(4), "ef");
    EXPECT_EQ(f.ReadStr(4), "");
    f.ReadLn();
    EXPECT_EQ(f.ReadStr(-1), "");
    EXPECT_EQ(f.ReadStr(9), "xy");
}

TEST(TextFile, WrongDirectionAndMissingFileThrow) {
    EXPECT_THROW(qel::TextFile::OpenRead("/nonexistent/dir/file.mol"), qel::EInOutError);
    EXPECT_THROW(qel::TextFile::OpenRead("/"), qel::EInOutError);
    // A default-constructed TextFile is closed and throws on reading or writing. Reading a writer,
    // writing a reader, or wrapping a stream that failed to open also throw.
    qel::TextFile closed;
    std::string s;
    EXPECT_THROW(closed.ReadLn(s), qel::EInOutError);
    EXPECT_THROW(closed.Write("x"), qel::EInOutError);
    std::ostringstream out;
    qel::TextFile w(out);
    EXPECT_THROW(w.ReadLn(s), qel::EInOutError);
    auto r = qel::TextFile::FromText("x");
    EXPECT_THROW(r.WriteLn("x"), qel::EInOutError);
    std::ifstream missing("/nonexistent/file.mol");
    EXPECT_THROW(qel::TextFile{missing}, qel::EInOutError);
}

TEST(TextFile, StreamWithExceptionsSwitchedOnReadsToItsEnd) {
    std::istringstream in("a\nb");
    // With failbit exceptions switched on, reaching the end of the input must not surface as a
    // stream exception; the file still reads both lines and reports Eof.
    in.exceptions(std::ios::failbit | std::ios::badbit);
    qel::TextFile f(in);
    std::string a, b;
    f.ReadLn(a);
    f.ReadLn(b);
    EXPECT_EQ(a + b, "ab");
    EXPECT_TRUE(f.Eof());
}

TEST(TextFile, WritesAndReadsBackThroughAFile) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("qel_textfile_test_" + std::to_string(::getpid()) + ".txt");
    {
        auto f = qel::TextFile::OpenWrite(path.string());
        // Write prints its mixed arguments with no separators of its own, and 0.1 comes back as
        // "0.1".
        f.Write("n=", std::int32_t{-42}, ' ', 0.1, ' ');
        f.WriteLn(std::string("end"));
        f.WriteLn();
        // StrReal(3.14159, 8, 3) right-aligns "3.142" in 8 columns and StrInt(7, 4) gives "   7";
        // together they make the third line.
        f.WriteLn(qel::StrReal(3.14159, 8, 3), qel::StrInt(7, 4));
        auto moved = std::move(f);  // still the same open file
        moved.WriteLn("last");
    }
    auto f = qel::TextFile::OpenRead(path.string());
    std::string line;
    f.ReadLn(line);
    EXPECT_EQ(line, "n=-42 0.1 end");
    f.ReadLn(line);
    EXPECT_EQ(line, "");
    f.ReadLn(line);
    EXPECT_EQ(line, "   3.142   7");
    f.ReadLn(line);
    EXPECT_EQ(line, "last");
    EXPECT_TRUE(f.Eof());
    std::filesystem::remove(path);
}

}  // namespace
