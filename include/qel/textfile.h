// Pascal-style text files over std::istream/std::ostream and files, and the buffered line
// reader underneath them.
//
// Lines end at LF, CR LF or CR; a last line without a line break is still a line. Blanks are
// the blank and the tab.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <qel/platform.h>

namespace qel {

class TStream;

// Hands out the lines of an input as std::string_view without allocating per line. A view stays
// valid until the next call of NextLine (or the reader's destruction). The source is a
// std::istream, a TStream or a block of memory that outlives the reader (read in place, no copy).
//
// A TStream source is read ahead in blocks; the reader's destructor (or SyncStream) seeks the
// stream back to just after the last line handed out, so that the caller can go on from there.
class LineReader {
public:
    static constexpr std::size_t DefaultBufferSize = 64 * 1024;
    // A streamed line longer than this (binary junk without line breaks, say) is refused with
    // EInOutError "Line too long to read" instead of growing the buffer without bound. Text in
    // memory is already there: its lines have no limit.
    static constexpr std::size_t DefaultMaxLineLength = 64 * 1024 * 1024;

    explicit LineReader(std::istream& In, std::size_t BufferSize = DefaultBufferSize,
                        std::size_t MaxLineLength = DefaultMaxLineLength);
    explicit LineReader(TStream& In, std::size_t BufferSize = DefaultBufferSize,
                        std::size_t MaxLineLength = DefaultMaxLineLength);
    explicit LineReader(std::string_view Text) noexcept;
    ~LineReader();
    LineReader(LineReader&& Other) noexcept;
    LineReader& operator=(LineReader&& Other) noexcept;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its line break; false (and an empty Line) when the input is
    // exhausted. Throws EInOutError when the source fails.
    bool NextLine(std::string_view& Line);
    // True when the last line handed out ended with a line break (false for a last line that
    // runs to the end of the input).
    bool LastLineEnded() const noexcept { return FLastEnded; }
    // True when no further line is available (reads ahead when it must).
    bool AtEnd() { return FBegin == FEnd && AtEndAfterFill(); }
    // Lines handed out so far (the number of the last one, counting from 1).
    std::int64_t LineNumber() const noexcept { return FLineNo; }
    // Bytes of the input consumed by the lines handed out, line breaks included.
    std::int64_t Consumed() const noexcept { return FConsumed; }
    // For a TStream source: seeks the stream to just after the last line handed out.
    void SyncStream();

private:
    enum class Source : std::uint8_t { None, IStream, Stream, Memory };
    std::size_t Fill();  // appends input to the buffer; returns the bytes added
    bool LineAt(std::size_t& Len, std::size_t& Brk) const noexcept;
    bool FindLine(std::string_view& Line);
    bool AtEndAfterFill();
    bool SkipRefusedLine();  // true when the rest of a refused line has been passed over

    Source FKind = Source::None;
    std::istream* FIn = nullptr;
    TStream* FStream = nullptr;
    std::int64_t FStreamStart = 0;
    std::vector<char> FBuf;
    std::size_t FMaxLine = DefaultMaxLineLength;
    const char* FData = nullptr;  // buffer or memory source
    std::size_t FBegin = 0;       // start of unconsumed input in FData
    std::size_t FEnd = 0;         // end of valid input in FData
    bool FEof = false;            // the source has no more bytes
    bool FLastEnded = false;
    bool FSkipRefused = false;  // the rest of a refused (overlong) line is still to be passed
    std::int64_t FLineNo = 0;
    std::int64_t FConsumed = 0;
};

// A Pascal text file, open for reading or for writing.
//
// Reading keeps a cursor in the current line:
//  - Read(char&) gives the next character; at a line end it gives '\n' (whatever the line break
//    was) and moves to the next line; at the end of the file it gives '\x1A' and stays.
//  - Read(std::int32_t&) and Read(double&) skip blanks and line ends, then read one token (up to
//    the next blank or line end). A token that is not a number throws EInOutError; at the end of
//    the file there is no token and the value is 0. Numbers are read without regard to the
//    locale; a leading '+' is accepted.
//  - ReadLn(s) gives the rest of the current line and moves to the start of the next one.
//  - Eof() is true when nothing (no character, no line break) is left; Eoln() when the cursor is
//    at a line end or at the end of the file.
// Writing: Write and WriteLn of strings, characters, integers and doubles; WriteLn ends the line
// with LF. Doubles are written in the shortest form that reads back to the same value.
// A read on a file open for writing (or a write on one open for reading, or any use of a
// default-constructed or closed file) throws EInOutError.
class TextFile {
public:
    TextFile() = default;  // not open
    explicit TextFile(std::istream& In);
    explicit TextFile(std::ostream& Out);
    // Reads a block of memory in place; Text must outlive the file.
    static TextFile FromText(std::string_view Text);
    // Open a file by path; throw EInOutError when it cannot be opened.
    static TextFile OpenRead(const std::string& Path);
    static TextFile OpenWrite(const std::string& Path);
    static TextFile OpenAppend(const std::string& Path);

    TextFile(TextFile&&) noexcept;
    TextFile& operator=(TextFile&&) noexcept;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    bool IsOpenForInput() const noexcept { return FReader != nullptr; }
    bool IsOpenForOutput() const noexcept { return FOut != nullptr; }
    // Flushes and closes; reading or writing afterwards throws EInOutError.
    void Close();

    // -- reading
    void ReadLn(std::string& S);
    void ReadLn();
    // The rest of the current line as a view, then moves to the next line; false at the end of
    // the file. The view stays valid until the next read from this file.
    bool ReadLnView(std::string_view& S);
    void Read(char& C);
    void Read(std::int32_t& N);
    void Read(double& X);
    // The rest of the current line; the cursor stays at the line end.
    void Read(std::string& S);
    // Up to N characters of the current line (fewer at the line end).
    std::string ReadStr(std::int32_t N);
    bool Eof();
    bool Eoln();
    // Skips blanks (and, with SkipLineEnds, line ends); true when a character other than a blank
    // follows (SeekEof/SeekEoln of Pascal in one call).
    bool SkipBlanks(bool SkipLineEnds);
    // Number of the line the cursor is in (1-based; 0 before the first read).
    std::int64_t LineNumber() const noexcept;

    // -- writing
    void Write(std::string_view S);
    void Write(const std::string& S) { Write(std::string_view(S)); }
    void Write(const char* S) { Write(std::string_view(S ? S : "")); }
    void Write(char C);
    void Write(std::int32_t N);
    void Write(std::int64_t N);
    void Write(std::uint32_t N) { Write(static_cast<std::int64_t>(N)); }
    void Write(std::uint64_t N);
    void Write(double X);
    template <typename T, typename U, typename... Rest>
    void Write(const T& First, const U& Second, const Rest&... More) {
        Write(First);
        Write(Second);
        (Write(More), ...);
    }
    void WriteLn() { Write('\n'); }
    template <typename... Ts>
    void WriteLn(const Ts&... Items) {
        if constexpr (sizeof...(Items) > 0) Write(Items...);
        Write('\n');
    }
    void Flush();

private:
    bool Ensure();               // true when a character or a line end is at the cursor
    std::string_view Token();    // the next token; empty at the end of the file
    void NeedInput() const;
    void NeedOutput() const;
    [[noreturn]] void Fail(const std::string& What) const;

    std::unique_ptr<std::istream> FOwnedIn;
    std::unique_ptr<std::ostream> FOwnedOut;
    std::unique_ptr<LineReader> FReader;
    std::ostream* FOut = nullptr;
    std::string FName;
    std::string_view FLine;
    std::size_t FPos = 0;
    bool FHaveLine = false;
    bool FLineEnded = false;
};

// Pascal's Str(X:Width:Decimals): X in fixed notation with Decimals digits after the point,
// right-aligned in at least Width characters.
std::string StrReal(double X, std::int32_t Width, std::int32_t Decimals);
// Pascal's Str(N:Width): N right-aligned in at least Width characters.
std::string StrInt(std::int64_t N, std::int32_t Width);

}  // namespace qel
