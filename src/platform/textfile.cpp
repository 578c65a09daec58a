// The Pascal text file over the line reader: opening, line and token reading, number
// parsing and writing.
#include <qel/streams.h>
#include <qel/textfile.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <system_error>
#include <utility>

#include "support/numbers.h"

namespace qel {

// ---- TextFile -------------------------------------------------------------------------------

TextFile::TextFile(std::istream& In) : FReader(std::make_unique<LineReader>(In)) {}

TextFile::TextFile(std::ostream& Out) : FOut(&Out) {}

// A reader over in-memory text, with no name and no output side.
TextFile TextFile::FromText(std::string_view Text) {
    TextFile f;
    f.FReader = std::make_unique<LineReader>(Text);
    return f;
}

TextFile TextFile::OpenRead(const std::string& Path) {
    std::error_code ec;
    // Checked first because an ifstream may open a directory without error. A failed query leaves
    // ec set and counts as not a directory, so the open below reports the problem.
    if (std::filesystem::is_directory(Path, ec)) {
        throw EInOutError("Cannot open \"" + Path + "\" for reading: it is a directory");
    }
    auto in = std::make_unique<std::ifstream>(Path, std::ios::binary);
    if (!in->is_open()) {
        throw EInOutError("Cannot open \"" + Path + "\" for reading");
    }
    TextFile f;
    // The reader is bound to the stream before ownership moves into the file; moving the
    // unique_ptr keeps the stream at the same address, so the reader still refers to it.
    f.FReader = std::make_unique<LineReader>(*in);
    f.FOwnedIn = std::move(in);
    f.FName = Path;
    return f;
}

namespace {
TextFile OpenOut(const std::string& Path, std::ios::openmode Mode,
                 std::unique_ptr<std::ostream>& Owned) {
    auto out = std::make_unique<std::ofstream>(Path, Mode);
    if (!out->is_open()) throw EInOutError("Cannot open \"" + Path + "\" for writing");
    TextFile f(*out);
    Owned = std::move(out);
    return f;
}
}  // namespace

TextFile TextFile::OpenWrite(const std::string& Path) {
    std::unique_ptr<std::ostream> owned;
    TextFile f = OpenOut(Path, std::ios::binary | std::ios::trunc, owned);
    f.FOwnedOut = std::move(owned);
    f.FName = Path;
    return f;
}

TextFile TextFile::OpenAppend(const std::string& Path) {
    std::unique_ptr<std::ostream> owned;
    TextFile f = OpenOut(Path, std::ios::binary | std::ios::app, owned);
    f.FOwnedOut = std::move(owned);
    f.FName = Path;
    return f;
}

TextFile::TextFile(TextFile&& Other) noexcept { *this = std::move(Other); }

TextFile& TextFile::operator=(TextFile&& Other) noexcept {
    if (this == &Other) return *this;
    // Pending output of this file's own stream is flushed before its owned streams are replaced
    // and closed.
    if (FOut != nullptr) FOut->flush();
    FOwnedIn = std::move(Other.FOwnedIn);
    FOwnedOut = std::move(Other.FOwnedOut);
    FReader = std::move(Other.FReader);
    // Other is left with no output, so its destructor flushes nothing.
    FOut = std::exchange(Other.FOut, nullptr);
    FName = std::move(Other.FName);
    FLine = std::exchange(Other.FLine, {});
    FPos = std::exchange(Other.FPos, 0);
    FHaveLine = std::exchange(Other.FHaveLine, false);
    FLineEnded = std::exchange(Other.FLineEnded, false);
    return *this;
}

TextFile::~TextFile() {
    // Flush errors are not reported here; Close reports them.
    if (FOut != nullptr) FOut->flush();
}

void TextFile::Close() {
    if (FOut != nullptr) {
        FOut->flush();
        const bool bad = !*FOut;
        // The output is released before Fail throws, so the file counts as closed for output even
        // when the error is raised.
        FOut = nullptr;
        FOwnedOut.reset();
        if (bad) Fail("Write error");
    }
    FReader.reset();
    FOwnedIn.reset();
    FLine = {};
    FPos = 0;
    FHaveLine = false;
}

void TextFile::Fail(const std::string& What) const {
    throw EInOutError(FName.empty() ? What : What + " (\"" + FName + "\")");
}

void TextFile::NeedInput() const {
    if (FReader == nullptr) Fail("File not open for input");
}

void TextFile::NeedOutput() const {
    if (FOut == nullptr) Fail("File not open for output");
}

std::int64_t TextFile::LineNumber() const noexcept { return FReader ? FReader->LineNumber() : 0; }

// Loads the next line when none is current. With a line current, it returns true while characters
// remain or while the line ended with a break that has not yet been consumed. For "ab" with no
// final break, Eof is true once both characters are read; for "ab\n" it turns true only after
// ReadLn or Read of a char takes the break.
bool TextFile::Ensure() {
    NeedInput();
    if (FHaveLine) return FPos < FLine.size() || FLineEnded;
    if (!FReader->NextLine(FLine)) return false;
    FHaveLine = true;
    FPos = 0;
    FLineEnded = FReader->LastLineEnded();
    return true;
}

bool TextFile::Eof() { return !Ensure(); }

bool TextFile::Eoln() { return !Ensure() || FPos >= FLine.size(); }

void TextFile::ReadLn() {
    // Drops the rest of the current line and its break; at end of file nothing happens.
    if (Ensure()) FHaveLine = false;
}

void TextFile::ReadLn(std::string& S) {
    std::string_view v;
    if (ReadLnView(v)) {
        S.assign(v.data(), v.size());
    } else {
        S.clear();
    }
}

bool TextFile::ReadLnView(std::string_view& S) {
    if (!Ensure()) {
        S = {};
        return false;
    }
    S = FLine.substr(FPos);
    FHaveLine = false;
    return true;
}

// Takes the rest of the line but leaves the break, so Eoln is true afterwards.
void TextFile::Read(std::string& S) {
    if (!Ensure()) {
        S.clear();
        return;
    }
    S.assign(FLine.substr(FPos));
    FPos = FLine.size();
}

void TextFile::Read(char& C) {
    // At end of file the result is '\x1A'; at a line end it is '\n' and the next line becomes due.
    if (!Ensure()) {
        C = '\x1A';
        return;
    }
    if (FPos < FLine.size()) {
        C = FLine[FPos++];
    } else {
        C = '\n';
        FHaveLine = false;
    }
}

std::string TextFile::ReadStr(std::int32_t N) {
    if (N <= 0 || !Ensure()) return {};
    // Never crosses a line end: at most the characters left on the current line.
    const std::size_t n = std::min(static_cast<std::size_t>(N), FLine.size() - FPos);
    std::string s(FLine.substr(FPos, n));
    FPos += n;
    return s;
}

// Skips spaces and tabs, and with SkipLineEnds whole line ends too. Returns true when left at a
// character that is neither, and false at end of file or, without SkipLineEnds, at the end of the
// line.
bool TextFile::SkipBlanks(bool SkipLineEnds) {
    while (Ensure()) {
        if (FPos < FLine.size()) {
            const char c = FLine[FPos];
            if (c != ' ' && c != '\t') return true;
            ++FPos;
        } else if (SkipLineEnds) {
            FHaveLine = false;
        } else {
            return false;
        }
    }
    return false;
}

std::string_view TextFile::Token() {
    if (!SkipBlanks(true)) return {};
    const std::size_t start = FPos;
    while (FPos < FLine.size() && FLine[FPos] != ' ' && FLine[FPos] != '\t') ++FPos;
    return FLine.substr(start, FPos - start);
}

using detail::ParseIntToken;
using detail::ParseRealToken;

void TextFile::Read(std::int32_t& N) {
    const std::string_view t = Token();
    // No token means end of file, read as 0 rather than an error.
    if (t.empty()) {
        N = 0;
        return;
    }
    // The message quotes at most 40 characters of the token.
    if (!ParseIntToken(t, N))
        Fail("Invalid numeric format: \"" + std::string(t.substr(0, 40)) + "\"");
}

void TextFile::Read(double& X) {
    const std::string_view t = Token();
    if (t.empty()) {
        X = 0.0;
        return;
    }
    if (!ParseRealToken(t, X))
        Fail("Invalid numeric format: \"" + std::string(t.substr(0, 40)) + "\"");
}

void TextFile::Write(std::string_view S) {
    NeedOutput();
    FOut->write(S.data(), static_cast<std::streamsize>(S.size()));
    if (!*FOut) Fail("Write error");
}

void TextFile::Write(char C) { Write(std::string_view(&C, 1)); }

void TextFile::Write(std::int32_t N) { Write(static_cast<std::int64_t>(N)); }

void TextFile::Write(std::int64_t N) {
    // 24 bytes cover any int64 in decimal: at most 19 digits plus a sign.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, N);
    Write(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void TextFile::Write(std::uint64_t N) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, N);
    Write(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void TextFile::Write(double X) {
    char buf[40];
    // Shortest form that reads back to the same double.
    auto r = std::to_chars(buf, buf + sizeof buf, X);
    Write(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void TextFile::Flush() {
    NeedOutput();
    FOut->flush();
    if (!*FOut) Fail("Write error");
}

std::string StrReal(double X, std::int32_t Width, std::int32_t Decimals) {
    Decimals = std::clamp(Decimals, 0, 60);
    char buf[400];
    std::to_chars_result r{};
    // Fixed notation is used only below 1e300, so the digits fit the 400-byte buffer with up to 60
    // decimals. Larger values, infinities and NaN take the shortest form instead, and a conversion
    // error gives an empty number.
    if (std::isfinite(X) && std::abs(X) < 1e300) {
        r = std::to_chars(buf, buf + sizeof buf, X, std::chars_format::fixed, Decimals);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, X);
    }
    std::string s(buf, r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf) : 0);
    const std::size_t w = static_cast<std::size_t>(std::clamp(Width, 0, 1024));
    // Right-justified to Width, never cut: StrReal(3.14159, 8, 2) formats "3.14" and pads four
    // spaces to give "    3.14".
    if (s.size() < w) s.insert(0, w - s.size(), ' ');
    return s;
}

std::string StrInt(std::int64_t N, std::int32_t Width) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, N);
    std::string s(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t w = static_cast<std::size_t>(std::clamp(Width, 0, 1024));
    if (s.size() < w) s.insert(0, w - s.size(), ' ');
    return s;
}

}  // namespace qel
