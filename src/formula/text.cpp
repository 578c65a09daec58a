// Formula text: the part scanner, the parse with and without groups, and the printed forms.
#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/support.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "support/ascii.h"

namespace qel {

namespace {

// Mass numbers and counts are stored as single bytes in the formula record, so AppendEntry rejects
// anything above this.
constexpr std::int32_t kMaxByte = 255;
// Digits beyond this are still read but no longer change the value; anything above 255 is
// rejected later, so the cap only keeps the arithmetic in range.
constexpr std::int32_t kNumberCap = 100000000;

// Positions are 32-bit: a text is read up to the last position that one can name.
std::int64_t TextLength(const std::string& text) noexcept {
    // The cap is one below the int32 maximum, so the position one past the last character, where a
    // scan stops, still fits in a 32-bit Pos.
    return std::min<std::int64_t>(static_cast<std::int64_t>(text.size()),
                                  std::numeric_limits<std::int32_t>::max() - 1);
}

void AppendDigit(std::int32_t& value, char c) noexcept {
    // Digits are added only while the value is below the cap. For example "123" gives 1, 12, 123.
    // Once the value reaches 100000000, further digits are dropped. The largest value reachable is
    // 999999999, which fits in int32.
    if (value < kNumberCap) value = value * 10 + (c - '0');
}

void Warn(const TFormulaWarningEvent& OnWarning, const std::string& Message) {
    // An empty callback means the warning is dropped.
    if (OnWarning) OnWarning(Message);
}

// Entries are 1-based. NumAtoms is raised before storing, so the first part lands at index 1 and
// index 0 stays unused. A false return makes the caller stop, so no part after a rejected one is
// kept.
bool AppendEntry(TFormulaRec& F, std::int32_t AtNum, std::int64_t MassNum, std::int64_t Count,
                 const TFormulaWarningEvent& OnWarning) {
    if (F.NumAtoms >= MaxFormulaEntries) {
        Warn(OnWarning, "formula has more than 20 parts; the rest is ignored");
        return false;
    }
    // Count arrives as a 64-bit product of count and group multiplier. For example, H3 in a group
    // multiplied by 100 gives 300, which fails here and ends the formula.
    if (MassNum < 0 || MassNum > kMaxByte) {
        Warn(OnWarning, "mass number " + std::to_string(MassNum) + " of " + CElemSymb(AtNum) +
                            " does not fit 0..255; the formula ends before it");
        return false;
    }
    if (Count < 0 || Count > kMaxByte) {
        Warn(OnWarning, "count " + std::to_string(Count) + " of " + CElemSymb(AtNum) +
                            " does not fit 0..255; the formula ends before it");
        return false;
    }
    ++F.NumAtoms;
    F.AtNum[F.NumAtoms] = static_cast<std::uint8_t>(AtNum);
    F.AtWgt[F.NumAtoms] = static_cast<std::uint8_t>(MassNum);
    F.AtCnt[F.NumAtoms] = static_cast<std::uint8_t>(Count);
    return true;
}

}  // namespace

// ---- text -----------------------------------------------------------------------------------

bool ScanNextFormPart(const std::string& Text, std::int32_t& Pos, std::int32_t& AtNum,
                      std::int32_t& MassNum, std::int32_t& Count) {
    // Start and Mass read an optional leading mass number, and AfterMass follows a separator after
    // it. Symbol gathers letters, AfterSymbol follows a separator after them, and Count gathers
    // the trailing digits.
    enum class State { Start, Mass, AfterMass, Symbol, AfterSymbol, Count };
    const std::int64_t len = TextLength(Text);
    // Pos is 1-based and the loop increments before reading, so starting one lower makes the first
    // character read the one at Pos.
    std::int64_t pos = static_cast<std::int64_t>(Pos) - 1;
    std::int32_t mass = 0;
    std::int32_t count = 0;
    std::string symbol;
    State state = State::Start;
    for (;;) {
        ++pos;
        // Outside 1..len the character reads as '\0' and ends the part. Upper-casing lets symbols
        // match in any case.
        const char c = (pos >= 1 && pos <= len)
                           ? detail::AsciiUpper(Text[static_cast<std::size_t>(pos - 1)])
                           : '\0';
        // The character that ends a part is never consumed, so Pos is left on it. For "C2H", C and
        // 2 are read, and the scan stops with Pos 3 on H for the next call.
        if (c == '\0' || c == '(' || c == ')') break;  // a stop ends the part in every state
        const bool letter = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        const bool separator = c == ' ' || c == ',' || c == '.';
        if (!letter && !digit && !separator) continue;  // other characters are ignored
        bool done = false;
        switch (state) {
            case State::Start:
            case State::Mass:
                if (letter) {
                    symbol += c;
                    state = State::Symbol;
                } else if (digit) {
                    AppendDigit(mass, c);
                    state = State::Mass;
                } else if (state == State::Mass) {
                    state = State::AfterMass;
                }
                break;
            case State::AfterMass:
                if (letter) {
                    symbol += c;
                    state = State::Symbol;
                } else if (digit) {
                    // A digit after a mass and a separator, before any letter, ends the part with
                    // no symbol read.
                    done = true;
                }
                break;
            case State::Symbol:
                if (letter) {
                    if (symbol.size() < 4) symbol += c;  // longer runs match no element anyway
                } else if (digit) {
                    AppendDigit(count, c);
                    state = State::Count;
                } else {
                    // A separator after letters closes the symbol; the count may still follow it,
                    // as in "C 2".
                    state = State::AfterSymbol;
                }
                break;
            case State::AfterSymbol:
                if (letter) {
                    // A letter after a separator starts the next part. So "C H" gives two parts,
                    // while "CH" is read as one two-letter symbol.
                    done = true;
                } else if (digit) {
                    AppendDigit(count, c);
                    state = State::Count;
                }
                break;
            case State::Count:
                if (digit) {
                    AppendDigit(count, c);
                } else {
                    done = true;
                }
                break;
        }
        if (done) break;
    }
    Pos = static_cast<std::int32_t>(
        std::min<std::int64_t>(pos, std::numeric_limits<std::int32_t>::max()));
    AtNum = 0;
    // "D" is given atomic number 1 here, before the lookup.
    const std::int32_t z = symbol == "D" ? 1 : AtomicNumberAnyCase(symbol);
    // On a failed lookup AtNum, MassNum and Count are all set to 0. Pos has still moved, but the
    // caller ends the scan.
    if (z == 0) {
        MassNum = 0;
        Count = 0;
        return false;
    }
    AtNum = z;
    // An explicit mass wins, so "13C" gives 13. D without a mass gives 2; any other element gets
    // IntAtWeight.
    if (mass != 0) {
        MassNum = mass;
    } else if (symbol == "D") {
        MassNum = 2;
    } else {
        MassNum = IntAtWeight(z);
    }
    // No digits, or a written 0, both give a count of 1.
    Count = count != 0 ? count : 1;
    return true;
}

// Earlier entries are discarded. The scan ends at the end of the text, at the first part that
// fails to scan, or at the first entry AppendEntry refuses. Groups do not nest: a second '('
// replaces the multiplier rather than multiplying it.
void ScanFormulaText(const std::string& Text, TFormulaRec& Formula, bool Groups,
                     const TFormulaWarningEvent& OnWarning) {
    Formula.NumAtoms = 0;
    const std::int64_t len = TextLength(Text);
    std::int64_t multiplier = 1;
    std::int32_t pos = 1;
    bool ok = true;
    while (ok && pos >= 1 && pos <= len) {
        const char c = Text[static_cast<std::size_t>(pos - 1)];
        if (Groups && c == '(') {
            // The search starts at 0-based index pos, just after the '('. For "(CH3)2", ')' is
            // found at index 4, so after = 6, the 1-based position of "2", and the multiplier
            // becomes 2. C then counts 2 and H counts 6.
            const auto close = Text.find(')', static_cast<std::size_t>(pos));
            if (close != std::string::npos) {
                // Without a closing bracket the multiplier is left unchanged.
                std::int32_t after = static_cast<std::int32_t>(close) + 2;
                multiplier = ScanDecimal(Text, after);
            }
            ++pos;
        } else if (Groups && c == ')') {
            multiplier = 1;
            ++pos;
            // The number after the bracket was already taken as the multiplier at '('; its value
            // is not used here.
            ScanDecimal(Text, pos);
        } else {
            std::int32_t z = 0;
            std::int32_t mass = 0;
            std::int32_t count = 0;
            ok = ScanNextFormPart(Text, pos, z, mass, count);
            if (ok) {
                // The count is widened before multiplying, so the product cannot overflow before
                // AppendEntry's range check.
                ok = AppendEntry(Formula, z, mass, static_cast<std::int64_t>(count) * multiplier,
                                 OnWarning);
            }
        }
    }
}

TFormulaRec ScanFormulaText(const std::string& Text, bool Groups,
                            const TFormulaWarningEvent& OnWarning) {
    TFormulaRec formula;
    ScanFormulaText(Text, formula, Groups, OnWarning);
    return formula;
}

// The result is empty for atomic numbers outside 1..103 or counts below 1. A count of 1 is
// omitted, and hydrogen with mass 2 prints as D. For example, (6, 13, 2, mode 1) gives "13C2", and
// (1, 2, 1, mode 0) gives "D".
std::string FormulaEntryText(std::int32_t AtNum, std::int32_t MassNum, std::int32_t Count,
                             std::uint8_t Mode) {
    if (AtNum < 1 || AtNum > 103 || Count < 1) return {};
    std::string symbol = (AtNum == 1 && MassNum == 2) ? std::string("D") : CElemSymb(AtNum);
    std::string count = Count > 1 ? std::to_string(Count) : std::string();
    if (Mode == 1) return std::to_string(MassNum) + symbol + count;
    return symbol + count;
}

std::string FormulaToString(const TFormulaRec& Formula, std::int32_t Mode) {
    const std::int32_t n = Formula.NumAtoms;
    if (n < 1 || n > MaxFormulaEntries) return {};
    // Only the low byte of Mode counts, so 257 acts like 1.
    const auto mode = static_cast<std::uint8_t>(Mode & 0xFF);
    std::string out;
    for (std::int32_t i = 1; i <= n; ++i) {
        out += FormulaEntryText(Formula.AtNum[i], Formula.AtWgt[i], Formula.AtCnt[i], mode);
        // Every entry, the last included, is followed by a space, for example "C2 H6 ".
        out += ' ';
    }
    return out;
}

}  // namespace qel
