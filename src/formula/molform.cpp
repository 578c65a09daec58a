// TMolForm: the formula entries, the text syntax, the printed forms, weights, comparison and
// copying.
#include <qel/formula.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include <qel/elements.h>
#include <qel/support.h>

namespace qel {

namespace {

// Mass numbers and counts are held in single bytes, so both are bounded by this value.
constexpr std::int32_t kMaxByte = 255;
// Digits beyond this are still read but no longer change the value; anything above 255 is
// rejected later, so the cap only keeps the arithmetic in range.
constexpr std::int32_t kNumberCap = 100000000;

// Positions are 32-bit: a text is read up to the last position that one can name.
std::int64_t TextLength(const std::string& text) noexcept {
    // Capping one below the int32 maximum lets a scan step to len + 1, one past the end, without
    // leaving the range of a 32-bit Pos.
    return std::min<std::int64_t>(static_cast<std::int64_t>(text.size()),
                                  std::numeric_limits<std::int32_t>::max() - 1);
}

// Only ASCII a–z are changed and other bytes pass through, so symbol matching ignores case for
// ASCII text only.
char UpperAscii(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Upper-case element symbols, index = atomic number.
const std::array<std::string, 104>& UpperSymbols() {
    // Built once on first use. Slot 0 stays empty and slots 1..103 hold CElemSymb in capitals,
    // e.g. "CL" for chlorine.
    static const std::array<std::string, 104> table = [] {
        std::array<std::string, 104> t{};
        for (std::int32_t z = 1; z <= 103; ++z) {
            std::string s = CElemSymb(z);
            for (char& c : s) c = UpperAscii(c);
            t[static_cast<std::size_t>(z)] = s;
        }
        return t;
    }();
    return table;
}

// "D" is checked first and maps to hydrogen. An empty symbol, one longer than three characters or
// any unknown symbol yields 0.
std::int32_t UpperSymbolToAtNum(const std::string& symbol) {
    if (symbol == "D") return 1;
    if (symbol.empty() || symbol.size() > 3) return 0;
    const auto& table = UpperSymbols();
    for (std::int32_t z = 1; z <= 103; ++z) {
        if (table[static_cast<std::size_t>(z)] == symbol) return z;
    }
    return 0;
}

// Stops growing once the value reaches kNumberCap; the largest value reached is 99,999,999 × 10 +
// 9 = 999,999,999, below the int32 maximum.
void AppendDigit(std::int32_t& value, char c) noexcept {
    if (value < kNumberCap) value = value * 10 + (c - '0');
}

}  // namespace

// The new control shows water: hydrogen with mass number 1 and count 2 and oxygen with mass number
// 16 and count 1, kept in slots 1 and 2.
TMolForm::TMolForm(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetWidth(120);
    SetHeight(28);
    FNumAtoms = 2;
    FAtNum[1] = 1;
    FAtWgt[1] = 1;
    FAtCnt[1] = 2;
    FAtNum[2] = 8;
    FAtWgt[2] = 16;
    FAtCnt[2] = 1;
    FMolFormula = "H2O";
}

// Messages go to OnWarning when a handler is set and are dropped otherwise.
void TMolForm::Warn(const std::string& Message) const {
    if (OnWarning) OnWarning(Message);
}

// ---- entry access ---------------------------------------------------------------------------

void TMolForm::SetNumAtoms(std::int32_t Value) noexcept {
    // Only 1..20 are accepted: 0 and larger values leave the count unchanged, and slots beyond a
    // lowered count keep their old values.
    if (Value >= 1 && Value <= MaxFormulaEntries) FNumAtoms = Value;
}

// Indices are 1-based: valid ones run 1..NumAtoms, and any other gives 0.
std::int32_t TMolForm::GetAtNum(std::int32_t Index) const noexcept {
    return (Index >= 1 && Index <= FNumAtoms) ? FAtNum[Index] : 0;
}

void TMolForm::SetAtNum(std::int32_t Index, std::int32_t Value) noexcept {
    // Both the index and an atomic number within 1..103 must be valid, otherwise the call does
    // nothing.
    if (Index >= 1 && Index <= FNumAtoms && Value >= 1 && Value <= 103) {
        FAtNum[Index] = static_cast<std::uint8_t>(Value);
    }
}

std::int32_t TMolForm::GetAtWgt(std::int32_t Index) const noexcept {
    return (Index >= 1 && Index <= FNumAtoms) ? FAtWgt[Index] : 0;
}

void TMolForm::SetAtWgt(std::int32_t Index, std::int32_t Value) noexcept {
    // Out-of-range indices and values outside 0..255 are ignored without notice; the same holds
    // for SetAtCnt.
    if (Index >= 1 && Index <= FNumAtoms && Value >= 0 && Value <= kMaxByte) {
        FAtWgt[Index] = static_cast<std::uint8_t>(Value);
    }
}

std::int32_t TMolForm::GetAtCnt(std::int32_t Index) const noexcept {
    return (Index >= 1 && Index <= FNumAtoms) ? FAtCnt[Index] : 0;
}

void TMolForm::SetAtCnt(std::int32_t Index, std::int32_t Value) noexcept {
    if (Index >= 1 && Index <= FNumAtoms && Value >= 0 && Value <= kMaxByte) {
        FAtCnt[Index] = static_cast<std::uint8_t>(Value);
    }
}

// Copies the whole arrays, including unused slot 0 and the slots past NumAtoms.
TFormulaRec TMolForm::GetFormula() const noexcept {
    TFormulaRec rec;
    rec.NumAtoms = FNumAtoms;
    rec.AtNum = FAtNum;
    rec.AtWgt = FAtWgt;
    rec.AtCnt = FAtCnt;
    return rec;
}

void TMolForm::SetFormula(const TFormulaRec& Formula) noexcept {
    // Entries with an atomic number outside 1..103 are dropped and the rest move down, so slots C,
    // 0, O become two entries C, O in slots 1 and 2. The arrays are cleared first, so no stale
    // values remain past the new count.
    const std::int32_t n = std::clamp(Formula.NumAtoms, 0, MaxFormulaEntries);
    FNumAtoms = 0;
    FAtNum.fill(0);
    FAtWgt.fill(0);
    FAtCnt.fill(0);
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t z = Formula.AtNum[i];
        if (z < 1 || z > 103) continue;
        ++FNumAtoms;
        FAtNum[FNumAtoms] = Formula.AtNum[i];
        FAtWgt[FNumAtoms] = Formula.AtWgt[i];
        FAtCnt[FNumAtoms] = Formula.AtCnt[i];
    }
}

// ---- text -----------------------------------------------------------------------------------

bool TMolForm::ScanNextFormPart(const std::string& Text, std::int32_t& Pos, std::int32_t& AtNum,
                                std::int32_t& MassNum, std::int32_t& Count) {
    // Reads one part: an optional mass number, a symbol and an optional count, starting at the
    // 1-based Pos. Case is ignored and a run of letters forms one symbol, so symbols need a digit
    // or separator between them. In "13C2 H", 1 and 3 give mass 13, C starts the symbol, 2 is the
    // count, and the blank ends the part with Pos left on it.
    enum class State { Start, Mass, AfterMass, Symbol, AfterSymbol, Count };
    const std::int64_t len = TextLength(Text);
    std::int64_t pos = static_cast<std::int64_t>(Pos) - 1;
    std::int32_t mass = 0;
    std::int32_t count = 0;
    std::string symbol;
    State state = State::Start;
    for (;;) {
        ++pos;
        // Positions outside 1..len read as a stop, so scanning past the end always ends the loop.
        const char c = (pos >= 1 && pos <= len) ? UpperAscii(Text[static_cast<std::size_t>(pos - 1)])
                                                : '\0';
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
                    // After a mass number and a separator, another digit ends the part with no
                    // symbol read, so the call returns false.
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
                    state = State::AfterSymbol;
                }
                break;
            case State::AfterSymbol:
                if (letter) {
                    // A letter after a symbol and a separator starts the next part, and the scan
                    // stops on that letter.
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
    // Pos is left on the character that ended the part: the next call steps back one and re-reads
    // it, so "H2O" scans as H×2 and then O.
    Pos = static_cast<std::int32_t>(std::min<std::int64_t>(pos, std::numeric_limits<std::int32_t>::max()));
    AtNum = 0;
    const std::int32_t z = UpperSymbolToAtNum(symbol);
    // An unknown or missing symbol yields false with all outputs zeroed, which ends the caller's
    // scan.
    if (z == 0) {
        MassNum = 0;
        Count = 0;
        return false;
    }
    AtNum = z;
    // Without a written mass number, D gives 2 and any other symbol the element's IntAtWeight; a
    // missing count means 1.
    if (mass != 0) {
        MassNum = mass;
    } else if (symbol == "D") {
        MassNum = 2;
    } else {
        MassNum = IntAtWeight(z);
    }
    Count = count != 0 ? count : 1;
    return true;
}

// A 21st entry, or a mass number or count outside 0..255, gets a warning and false with nothing
// stored, and the caller stops reading.
bool TMolForm::AppendEntry(std::int32_t AtNum, std::int64_t MassNum, std::int64_t Count) {
    if (FNumAtoms >= MaxFormulaEntries) {
        Warn("formula has more than 20 parts; the rest is ignored");
        return false;
    }
    if (MassNum < 0 || MassNum > kMaxByte) {
        Warn("mass number " + std::to_string(MassNum) + " of " + CElemSymb(AtNum) +
             " does not fit 0..255; the formula ends before it");
        return false;
    }
    if (Count < 0 || Count > kMaxByte) {
        Warn("count " + std::to_string(Count) + " of " + CElemSymb(AtNum) +
             " does not fit 0..255; the formula ends before it");
        return false;
    }
    ++FNumAtoms;
    FAtNum[FNumAtoms] = static_cast<std::uint8_t>(AtNum);
    FAtWgt[FNumAtoms] = static_cast<std::uint8_t>(MassNum);
    FAtCnt[FNumAtoms] = static_cast<std::uint8_t>(Count);
    return true;
}

// Rebuilds the entries from scratch, and parsing stops at the first part that fails, keeping what
// was read before it. With Groups set, an opening bracket sets a multiplier from ScanDecimal read
// just after the next ')'. It applies to counts until that ')' resets it to 1.
void TMolForm::ScanParts(const std::string& Text, bool Groups) {
    FNumAtoms = 0;
    const std::int64_t len = TextLength(Text);
    std::int64_t multiplier = 1;
    std::int32_t pos = 1;
    bool ok = true;
    while (ok && pos >= 1 && pos <= len) {
        const char c = Text[static_cast<std::size_t>(pos - 1)];
        if (Groups && c == '(') {
            const auto close = Text.find(')', static_cast<std::size_t>(pos));
            if (close != std::string::npos) {
                // close is 0-based, so +1 is the 1-based position of ')' and +2 the position after
                // it.
                std::int32_t after = static_cast<std::int32_t>(close) + 2;
                multiplier = ScanDecimal(Text, after);
            }
            ++pos;
        } else if (Groups && c == ')') {
            multiplier = 1;
            ++pos;
            // ScanDecimal gets pos just past ')', the same place the multiplier was read from at
            // '('.
            ScanDecimal(Text, pos);
        } else {
            std::int32_t z = 0;
            std::int32_t mass = 0;
            std::int32_t count = 0;
            ok = ScanNextFormPart(Text, pos, z, mass, count);
            // The part's count is widened to 64 bits before multiplying, and AppendEntry rejects
            // products above 255.
            if (ok) ok = AppendEntry(z, mass, static_cast<std::int64_t>(count) * multiplier);
        }
    }
}

void TMolForm::ScanMolFormula(const std::string& Text) {
    ScanParts(Text, true);
    ShowIt();
}

void TMolForm::ReadFromString(const std::string& Text) {
    // Without groups a bracket reaches ScanNextFormPart as a stop with no symbol read, so reading
    // ends there.
    ScanParts(Text, false);
    ShowIt();
}

// Mode 1 writes each mass number before its symbol, so the default water reads "1H2 16O ".
std::string TMolForm::GetMolFormula() const { return AsString(1); }

void TMolForm::SetMolFormula(const std::string& Value) {
    FMolFormula = Value;
    // FMolFormula keeps the text as given, while the entries are rebuilt from it by the scan.
    FNumAtoms = 0;
    ScanMolFormula(Value);
    ShowIt();
}

std::string TMolForm::ChemElem(std::int32_t AtNum, std::int32_t MassNum, std::int32_t Count,
                               std::uint8_t Mode) {
    // An atomic number outside 1..103 or a count below 1 yields an empty string. Hydrogen of mass
    // 2 prints as D, and a count of 1 is left implicit.
    if (AtNum < 1 || AtNum > 103 || Count < 1) return {};
    std::string symbol = (AtNum == 1 && MassNum == 2) ? std::string("D") : CElemSymb(AtNum);
    std::string count = Count > 1 ? std::to_string(Count) : std::string();
    if (Mode == 1) return std::to_string(MassNum) + symbol + count;
    return symbol + count;
}

std::string TMolForm::AsString(std::int32_t Mode) const {
    // Each entry's text is followed by one blank, the last one included, and an entry that
    // ChemElem renders empty still adds its blank.
    if (FNumAtoms < 1 || FNumAtoms > MaxFormulaEntries) return {};
    // Only the low byte of Mode is passed on: ChemElem treats 1 as "with mass numbers" and every
    // other value as plain symbols.
    const auto mode = static_cast<std::uint8_t>(Mode & 0xFF);
    std::string out;
    for (std::int32_t i = 1; i <= FNumAtoms; ++i) {
        out += ChemElem(FAtNum[i], FAtWgt[i], FAtCnt[i], mode);
        out += ' ';
    }
    return out;
}

void TMolForm::Clear() {
    FMolFormula.clear();
    FNumAtoms = 0;
    FAtNum.fill(0);
    FAtWgt.fill(0);
    FAtCnt.fill(0);
    ShowIt();
}

// ---- weights and comparison -----------------------------------------------------------------

double TMolForm::ChemMolWgt() const noexcept {
    double w = 0.0;
    // Sums ChemAtWeight per element times count; mass numbers are not consulted.
    for (std::int32_t i = 1; i <= FNumAtoms; ++i) w += ChemAtWeight(FAtNum[i]) * FAtCnt[i];
    return w;
}

double TMolForm::ExactMolWgt() const noexcept {
    double w = 0.0;
    for (std::int32_t i = 1; i <= FNumAtoms; ++i) w += ExactAtWeight(FAtNum[i]) * FAtCnt[i];
    return w;
}

std::int32_t TMolForm::NominalMolWgt() const noexcept {
    std::int32_t w = 0;
    // Mass number times count, e.g. 1×2 + 16×1 = 18 for the default water.
    for (std::int32_t i = 1; i <= FNumAtoms; ++i) w += FAtWgt[i] * FAtCnt[i];
    return w;
}

// Uses the same result codes as CompareFormulas, with this control as the first side: -2 when
// either is empty, 0 for equal pairs, 1 when this holds more, 2 when Other does, and -1 when each
// holds more of something.
std::int32_t TMolForm::CompareTo(const TMolForm& Other) const noexcept {
    if (FNumAtoms == 0 || Other.GetNumAtoms() == 0) return -2;
    // Two formulas of at most 20 entries each hold at most 40 distinct pairs, so the table
    // never overflows and the result is exact.
    struct Pair {
        std::int32_t AtNum;
        std::int32_t MassNum;
        std::int32_t Diff;
    };
    std::array<Pair, 2 * MaxFormulaEntries> pairs{};
    std::size_t used = 0;
    auto add = [&](std::int32_t z, std::int32_t m, std::int32_t d) {
        for (std::size_t k = 0; k < used; ++k) {
            if (pairs[k].AtNum == z && pairs[k].MassNum == m) {
                pairs[k].Diff += d;
                return;
            }
        }
        if (used < pairs.size()) pairs[used++] = Pair{z, m, d};
    };
    for (std::int32_t i = 1; i <= FNumAtoms; ++i) add(FAtNum[i], FAtWgt[i], FAtCnt[i]);
    for (std::int32_t i = 1; i <= Other.GetNumAtoms(); ++i) {
        // Other's counts enter negated, so each Diff is this side's count minus Other's.
        add(Other.GetAtNum(i), Other.GetAtWgt(i), -Other.GetAtCnt(i));
    }
    bool positive = false;
    bool negative = false;
    for (std::size_t k = 0; k < used; ++k) {
        if (pairs[k].Diff > 0) positive = true;
        if (pairs[k].Diff < 0) negative = true;
    }
    if (!positive && !negative) return 0;
    if (!positive) return 2;
    if (!negative) return 1;
    return -1;
}

// ---- copying --------------------------------------------------------------------------------

void TMolForm::Assign(TPersistent* Source) {
    // A source that is not a TMolForm goes to the base class, and copying a control onto itself
    // returns at once.
    auto* src = dynamic_cast<TMolForm*>(Source);
    if (src == nullptr) {
        TGraphicControl::Assign(Source);
        return;
    }
    if (src == this) return;
    FAlignment = src->FAlignment;
    FColorBkg = src->FColorBkg;
    FColorTxt = src->FColorTxt;
    // Every listed field, entry arrays included, is copied before ShowIt redraws with the new
    // state.
    FNumAtoms = src->FNumAtoms;
    FCounters = src->FCounters;
    FTargetMass = src->FTargetMass;
    FTolerance = src->FTolerance;
    FUseDeuterium = src->FUseDeuterium;
    FShowAsText = src->FShowAsText;
    FTransparent = src->FTransparent;
    FMolFormula = src->FMolFormula;
    FAtNum = src->FAtNum;
    FAtWgt = src->FAtWgt;
    FAtCnt = src->FAtCnt;
    FIsotopeVis = src->FIsotopeVis;
    FLowerBounds = src->FLowerBounds;
    FUpperBounds = src->FUpperBounds;
    FSearchWrapped = src->FSearchWrapped;
    FSearchStopped = src->FSearchStopped;
    ShowIt();
}

void TMolForm::AssignTo(TPersistent* Dest) {
    if (auto* dest = dynamic_cast<TMolForm*>(Dest)) {
        // Copying into another TMolForm runs that control's Assign, so both directions share one
        // field list.
        dest->Assign(this);
        return;
    }
    TGraphicControl::AssignTo(Dest);
}

// ---- Hill order -----------------------------------------------------------------------------

std::string HillFormula(const TFormulaRec& Formula) {
    struct Item {
        std::int32_t AtNum;
        std::int32_t MassNum;
        std::int64_t Count;
        std::string Label;
    };
    std::vector<Item> items;
    const std::int32_t n = std::clamp(Formula.NumAtoms, 0, MaxFormulaEntries);
    bool hasCarbon = false;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t z = Formula.AtNum[i];
        const std::int32_t m = Formula.AtWgt[i];
        const std::int32_t cnt = Formula.AtCnt[i];
        // Atomic numbers outside 1..103 and counts of 0 are skipped, and a repeated pair adds into
        // the first one's count.
        if (z < 1 || z > 103 || cnt < 1) continue;
        auto it = std::find_if(items.begin(), items.end(),
                               [&](const Item& e) { return e.AtNum == z && e.MassNum == m; });
        if (it != items.end()) {
            it->Count += cnt;
            continue;
        }
        std::string label;
        // Only mass 2 hydrogen has its own letter here; any other mass number that differs from
        // IntAtWeight is bracketed.
        if (z == 1 && m == 2) {
            label = "D";
        } else if (m != IntAtWeight(z)) {
            label.reserve(8);
            label += '[';
            label += std::to_string(m);
            label += CElemSymb(z);
            label += ']';
        } else {
            label = CElemSymb(z);
        }
        if (z == 6) hasCarbon = true;
        items.push_back(Item{z, m, cnt, label});
    }
    // Rank: with carbon, C first and H (D after H) second; then by symbol, then mass number.
    auto rank = [&](const Item& e) {
        if (!hasCarbon) return 2;
        if (e.AtNum == 6) return 0;
        if (e.AtNum == 1) return 1;
        return 2;
    };
    // stable_sort keeps first-appearance order for items that compare equal.
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        const int ra = rank(a);
        const int rb = rank(b);
        if (ra != rb) return ra < rb;
        const std::string sa = CElemSymb(a.AtNum);
        const std::string sb = CElemSymb(b.AtNum);
        if (sa != sb) return sa < sb;
        return a.MassNum < b.MassNum;
    });
    std::string out;
    for (const auto& e : items) {
        out += e.Label;
        // Counts above 1 follow their label: carbon once and hydrogen four times, both at their
        // IntAtWeight, give "CH4".
        if (e.Count > 1) out += std::to_string(e.Count);
    }
    return out;
}

}  // namespace qel
