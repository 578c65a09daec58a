// Line sources and a Pascal-style token cursor over them, shared by the structure-file readers.
//
// A line source hands out lines as std::string_view (valid until the next line is asked for)
// and tells whether any input is left. The cursor adds what the readers need on top: whole
// lines, number tokens that may run across line ends, single characters (a line end reads as
// '\n'), and skipping the rest of a line.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <qel/io.h>
#include <qel/platform.h>
#include <qel/textfile.h>

#include "support/blanks.h"
#include "support/numbers.h"

namespace qel::detail {

// A number that is not a number, a value that does not fit its field: the reason and the line
// of the file kept apart, for readers that report both; what() gives "line N: reason" to
// callers that only see an EInOutError.
class ParseError : public EInOutError {
public:
    ParseError(std::int64_t Line, std::string Reason)
        : EInOutError("line " + std::to_string(Line) + ": " + Reason),
          FIssue{0, Line, std::move(Reason), 0} {}
    std::int64_t Line() const noexcept { return FIssue.Line; }
    const std::string& Reason() const noexcept { return FIssue.Message; }
    const Diagnostic& Issue() const noexcept { return FIssue; }

private:
    Diagnostic FIssue;
};

// Lines of a caller's TextFile, read in place.
class TextFileSource {
public:
    explicit TextFileSource(TextFile& F) : FF(F) {}
    bool ReadLine(std::string_view& Line) { return FF.ReadLnView(Line); }
    bool AtEnd() { return FF.Eof(); }

private:
    TextFile& FF;
};

// Lines of a LineReader (a std::istream, a TStream or a block of memory).
class LineReaderSource {
public:
    explicit LineReaderSource(LineReader& R) : FR(R) {}
    bool ReadLine(std::string_view& Line) { return FR.NextLine(Line); }
    bool AtEnd() { return FR.AtEnd(); }

private:
    LineReader& FR;
};

// 1-based columns First..Last of a line; shorter or empty when the line is short.
inline std::string_view Columns(std::string_view Line, std::size_t First,
                                std::size_t Last) noexcept {
    if (Line.size() < First) return {};
    return Line.substr(First - 1, Last - First + 1);
}

// Integer of a fixed field: leading blanks skipped, an optional sign, then the digits that
// follow. Whatever does not convert gives 0; a value beyond 32 bits saturates.
inline std::int32_t FieldInt(std::string_view s) noexcept {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        return (!s.empty() && s.front() == '-') ? INT32_MIN : INT32_MAX;
    }
    if (r.ec != std::errc()) return 0;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// Real of a fixed field, like FieldInt; non-finite or unconvertible text gives 0.
inline double FieldReal(std::string_view s) noexcept {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || !(s.front() == '-' || s.front() == '.' || (s.front() >= '0' && s.front() <= '9')))
        return 0.0;
    double v = 0.0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
    return v;
}

enum class TokenStatus : std::uint8_t { Ok, NotNumber, End };

// Pascal-style reading over a line source. The cursor may sit inside a line after a token or
// character read; ReadLine then gives the rest of that line.
template <typename Source>
class Cursor {
public:
    explicit Cursor(Source& S, std::int64_t FirstLineNo = 0) : FSrc(S), FLineNo(FirstLineNo) {}

    // Called with every line taken from the source (optional).
    using LineObserver = void (*)(void* Context, std::string_view Line);
    void Observe(LineObserver Fn, void* Context) noexcept {
        FObserver = Fn;
        FObserverCtx = Context;
    }
    // Every line taken from the source is also appended to Text (with "\n"), when given.
    void KeepText(std::string* Text) noexcept { FKeep = Text; }
    // True when the last line taken from the source was "$$$$".
    bool LastWasRecordEnd() const noexcept { return FLastWasEnd; }

    // The rest of the current line, or the next line; false when the input is exhausted.
    bool ReadLine(std::string_view& Line) {
        if (FPartial) {
            FPartial = false;
            Line = FRest;
            return true;
        }
        return Pull(Line);
    }
    // Drops the rest of the current line (nothing when the cursor is at a line start).
    void SkipLine() noexcept { FPartial = false; }
    // Gives back the line just taken with ReadLine: the next reads start at its beginning.
    void PutBack(std::string_view Line) noexcept {
        FRest = Line;
        FPartial = true;
    }
    // True when nothing is left: no character and no line end.
    bool AtEnd() { return !FPartial && FSrc.AtEnd(); }
    std::int64_t LineNumber() const noexcept { return FLineNo; }

    // Skips blanks and line ends, then takes the next token (up to a blank or the line end).
    // End when the input ends first.
    TokenStatus Token(std::string_view& Tok) {
        for (;;) {
            if (!FPartial) {
                if (!Pull(FRest)) return TokenStatus::End;
                FPartial = true;
            }
            std::size_t i = 0;
            while (i < FRest.size() && IsBlank(FRest[i])) ++i;
            if (i == FRest.size()) {
                FPartial = false;  // the line end is skipped as a blank
                continue;
            }
            std::size_t j = i;
            while (j < FRest.size() && !IsBlank(FRest[j])) ++j;
            Tok = FRest.substr(i, j - i);
            FRest.remove_prefix(j);
            return TokenStatus::Ok;
        }
    }
    TokenStatus ReadInt(std::int32_t& Value) {
        std::string_view t;
        const TokenStatus st = Token(t);
        if (st != TokenStatus::Ok) {
            Value = 0;
            return st;
        }
        FLastToken = t;
        return ParseFieldIntToken(t, Value) ? TokenStatus::Ok : TokenStatus::NotNumber;
    }
    TokenStatus ReadReal(double& Value) {
        std::string_view t;
        const TokenStatus st = Token(t);
        if (st != TokenStatus::Ok) {
            Value = 0.0;
            return st;
        }
        FLastToken = t;
        return ParseFieldRealToken(t, Value) ? TokenStatus::Ok : TokenStatus::NotNumber;
    }
    // One character; '\n' at a line end; false at the end of the input.
    bool ReadChar(char& C) {
        if (!FPartial) {
            if (!Pull(FRest)) return false;
            FPartial = true;
        }
        if (FRest.empty()) {
            FPartial = false;
            C = '\n';
            return true;
        }
        C = FRest.front();
        FRest.remove_prefix(1);
        return true;
    }
    // The last token read by ReadInt/ReadReal (valid until the next read).
    std::string_view LastToken() const noexcept { return FLastToken; }

private:
    bool Pull(std::string_view& Line) {
        if (!FSrc.ReadLine(Line)) {
            Line = {};
            return false;
        }
        ++FLineNo;
        FLastWasEnd = IsSDRecordEnd(Line);
        if (FKeep != nullptr) [[unlikely]]
            Keep(Line);
        if (FObserver != nullptr) FObserver(FObserverCtx, Line);
        return true;
    }

    // Out of line: the common reading path, which keeps no text, stays small enough to inline.
    [[gnu::cold, gnu::noinline]] void Keep(std::string_view Line) {
        FKeep->append(Line);
        FKeep->push_back('\n');
    }

    Source& FSrc;
    LineObserver FObserver = nullptr;
    void* FObserverCtx = nullptr;
    std::string* FKeep = nullptr;
    bool FLastWasEnd = false;
    std::string_view FRest;
    std::string_view FLastToken;
    bool FPartial = false;
    std::int64_t FLineNo;
};

}  // namespace qel::detail
