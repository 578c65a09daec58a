// Element ranges ("C0-30,H0-60,13C0-2") and ion types ("[M+H]+", "[M+2H]2+") as text: the one
// grammar that the tool, Python and the viewer read them with.
#include <qel/elements.h>
#include <qel/mass_spec.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

namespace qel {
namespace {

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsUpper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) noexcept { return c >= 'a' && c <= 'z'; }
bool IsSeparator(char c) noexcept { return c == ',' || c == ';' || c == ' ' || c == '\t'; }

// Reads digits at p (at most 9); -1 when there are none.
std::int64_t Digits(std::string_view t, std::size_t& p) noexcept {
    // Returns -1 with p left where it was, so callers can tell a missing number from a written 0.
    // Every run of digits is consumed.
    if (p >= t.size() || !IsDigit(t[p])) return -1;
    std::int64_t v = 0;
    while (p < t.size() && IsDigit(t[p])) {
        // Capping the value at 1,000,000,000 stops it from overflowing on long digit runs. Each
        // caller's limit (255, 99 or 9) lies far below the cap, so a capped value is always
        // rejected rather than wrapped.
        v = std::min<std::int64_t>(v * 10 + (t[p] - '0'), 1'000'000'000);
        ++p;
    }
    return v;
}

// An element symbol at p: an upper-case letter and, when that makes a symbol, a lower-case
// one. "D" and "T" are hydrogen 2 and 3. 0 when no symbol starts at p.
std::int32_t Symbol(std::string_view t, std::size_t& p, std::int32_t& massNum) noexcept {
    if (p >= t.size() || !IsUpper(t[p])) return 0;
    // The two-letter symbol is tried first, so "Cl" reads as chlorine rather than carbon followed
    // by 'l'. When the pair is no symbol, it falls back to one letter and leaves the lower-case
    // letter for the caller to reject.
    if (p + 1 < t.size() && IsLower(t[p + 1])) {
        if (const std::int32_t z = AtomicNumber(t.substr(p, 2)); z != 0) {
            p += 2;
            return z;
        }
    }
    const char c = t[p];
    // D and T are the only symbols that set massNum here; every other symbol leaves it untouched.
    if (c == 'D' || c == 'T') {
        ++p;
        massNum = c == 'D' ? 2 : 3;
        return 1;
    }
    const std::int32_t z = AtomicNumber(t.substr(p, 1));
    if (z != 0) ++p;
    return z;
}

// A label at p: "C", "13C", "[13C]", "D". Error text in why when it fails.
bool Label(std::string_view t, std::size_t& p, std::int32_t& z, std::int32_t& massNum,
           std::string& why) {
    const bool bracket = p < t.size() && t[p] == '[';
    if (bracket) ++p;
    // The start of the mass number is remembered so that errors about it point at the digits
    // rather than at the symbol.
    const std::size_t numAt = p;
    const std::int64_t mass = Digits(t, p);
    massNum = 0;
    std::int32_t hydrogenMass = 0;
    z = Symbol(t, p, hydrogenMass);
    if (z == 0) {
        why = "expected an element symbol";
        return false;
    }
    // hydrogenMass is non-zero only for D or T, which already fix the isotope; "2D" is therefore
    // refused rather than silently read.
    if (hydrogenMass != 0) {
        if (mass >= 0) {
            p = numAt;
            why = "D and T take no mass number";
            return false;
        }
        massNum = hydrogenMass;
    }
    if (mass >= 0) {
        // 255 is the largest mass number an AtWgt byte can hold in ElementRangesToBounds, and
        // IsotopeMass must know the isotope, so "999C" and "7C" both fail here.
        if (mass < 1 || mass > 255 || IsotopeMass(z, static_cast<std::int32_t>(mass)) <= 0.0) {
            p = numAt;
            why = "no isotope " + std::to_string(mass) + CElemSymb(z) + " in the isotope table";
            return false;
        }
        massNum = static_cast<std::int32_t>(mass);
    }
    // An unbracketed label ends where its symbol ends. In "13C0-2", p stops at '0', and that digit
    // becomes the count.
    if (bracket) {
        if (p >= t.size() || t[p] != ']') {
            why = "expected ']'";
            return false;
        }
        ++p;
    }
    return true;
}

// This returns false so that callers can write `return Fail(...)`; a null error pointer just drops
// the message.
bool Fail(TElementRangeError* error, std::size_t pos, std::string message) {
    if (error != nullptr) *error = {pos, std::move(message)};
    return false;
}

}  // namespace

bool ParseElementLabel(std::string_view Text, std::int32_t& AtNum, std::int32_t& MassNum) {
    std::size_t p = 0;
    std::string why;
    std::int32_t z = 0, m = 0;
    // The whole text must be one label, so "C5" fails because p stops at the 5.
    if (!Label(Text, p, z, m, why) || p != Text.size()) return false;
    AtNum = z;
    MassNum = m;
    return true;
}

std::string ElementLabel(std::int32_t AtNum, std::int32_t MassNum) {
    // This is the inverse of Label: hydrogen 2 and 3 print as D and T, and mass 0 prints as the
    // bare symbol. Brackets keep a mass number from running into a count written after the label.
    if (AtNum == 1 && MassNum == 2) return "D";
    if (AtNum == 1 && MassNum == 3) return "T";
    if (MassNum == 0) return CElemSymb(AtNum);
    return "[" + std::to_string(MassNum) + CElemSymb(AtNum) + "]";
}

bool ParseElementRanges(std::string_view Text, std::vector<TElementRange>& Ranges,
                        TElementRangeError* Error) {
    std::vector<TElementRange> out;
    std::size_t p = 0;
    while (true) {
        while (p < Text.size() && IsSeparator(Text[p])) ++p;
        if (p >= Text.size()) break;
        const std::size_t start = p;
        TElementRange r;
        std::string why;
        if (!Label(Text, p, r.AtNum, r.MassNum, why)) return Fail(Error, p, why);
        // Duplicates are matched on the (AtNum, MassNum) pair, so "C" with "13C" gives two
        // entries. "13C" and "[13C]" collide, because both parse to mass 13.
        for (const TElementRange& seen : out) {
            if (seen.AtNum == r.AtNum && seen.MassNum == r.MassNum) {
                return Fail(Error, start, ElementLabel(r.AtNum, r.MassNum) + " is given twice");
            }
        }
        const std::size_t countAt = p;
        const std::int64_t first = Digits(Text, p);
        // A missing count means 0..255, a single number n means 0..n and "a-b" means a..b. So
        // "C30" gives 0..30, "C5-30" gives 5..30 and a bare "C" gives 0..255.
        std::int64_t lo = 0, hi = 255;
        if (first >= 0) {
            hi = first;
            if (p < Text.size() && Text[p] == '-') {
                ++p;
                const std::int64_t second = Digits(Text, p);
                if (second < 0) return Fail(Error, p, "expected the highest count after '-'");
                lo = first;
                hi = second;
            }
        }
        if (hi > 255) return Fail(Error, countAt, "counts must lie in 0..255");
        if (lo > hi) return Fail(Error, countAt, "the lowest count exceeds the highest");
        // An entry may end directly at the start of the next label, so "C0-30H0-60" and
        // "C0-30[13C]0-2" parse without separators.
        if (p < Text.size() && !IsSeparator(Text[p]) && !IsUpper(Text[p]) && Text[p] != '[' &&
            !IsDigit(Text[p])) {
            return Fail(Error, p, std::string("unexpected '") + Text[p] + "'");
        }
        if (out.size() == static_cast<std::size_t>(MaxFormulaEntries)) {
            return Fail(Error, start, "at most 20 elements");
        }
        r.Min = static_cast<std::int32_t>(lo);
        r.Max = static_cast<std::int32_t>(hi);
        out.push_back(r);
    }
    // On any failure Ranges keeps its old contents; it is replaced only here, after every entry
    // has been read.
    if (out.empty()) return Fail(Error, 0, "no element given");
    Ranges = std::move(out);
    return true;
}

bool ElementRangesToBounds(const std::vector<TElementRange>& Ranges, TFormulaRec& Lower,
                           TFormulaRec& Upper, std::string* Error) {
    if (Ranges.size() > static_cast<std::size_t>(MaxFormulaEntries)) {
        if (Error != nullptr) *Error = "at most 20 elements";
        return false;
    }
    TFormulaRec lo, hi;
    for (const TElementRange& r : Ranges) {
        // Entries are stored from index 1, with both records growing together so that they share
        // NumAtoms and the element columns.
        const std::int32_t i = ++hi.NumAtoms;
        lo.NumAtoms = i;
        // MassNum 0 stands for the natural element and is stored as IntAtWeight. The
        // isotope-pattern code treats that weight as the natural isotope mixture, not as a single
        // isotope.
        const std::int32_t mass = r.MassNum != 0 ? r.MassNum : IntAtWeight(r.AtNum);
        lo.AtNum[i] = hi.AtNum[i] = static_cast<std::uint8_t>(r.AtNum);
        // Values are clamped into a byte before narrowing, so out-of-range input saturates rather
        // than wrapping.
        lo.AtWgt[i] = hi.AtWgt[i] = static_cast<std::uint8_t>(std::clamp(mass, 0, 255));
        lo.AtCnt[i] = static_cast<std::uint8_t>(std::clamp(r.Min, 0, 255));
        hi.AtCnt[i] = static_cast<std::uint8_t>(std::clamp(r.Max, 0, 255));
    }
    // The outputs are assigned only after the loop, in one step each.
    Lower = lo;
    Upper = hi;
    return true;
}

// ---- ion types ----------------------------------------------------------------------------

bool ParseIonType(std::string_view Text, TIonType& Ion, std::string* Error) {
    // Every error message repeats the whole ion text so the caller can report it alone.
    auto fail = [&](std::string why) {
        if (Error != nullptr) *Error = "ion type '" + std::string(Text) + "': " + std::move(why);
        return false;
    };
    TIonType ion;
    ion.Name = std::string(Text);
    // A bare "M" is accepted as the default-constructed ion with only its name set.
    if (Text == "M") {
        Ion = std::move(ion);
        return true;
    }
    std::size_t p = 0;
    if (Text.empty() || Text[0] != '[') return fail("expected M or [M...]charge, as in [M+H]+");
    ++p;
    // The multimer count is optional: "[2M+H]+" gives 2 and "[M+H]+" gives 1, while "[0M+H]+" is
    // refused.
    const std::int64_t multimer = Digits(Text, p);
    if (multimer == 0 || multimer > 9) return fail("the count of M must lie in 1..9");
    ion.Multimer = multimer < 0 ? 1 : static_cast<std::int32_t>(multimer);
    if (p >= Text.size() || Text[p] != 'M') return fail("expected M");
    ++p;
    while (p < Text.size() && (Text[p] == '+' || Text[p] == '-')) {
        const std::int32_t sign = Text[p] == '+' ? 1 : -1;
        ++p;
        std::int64_t times = Digits(Text, p);
        if (times == 0 || times > 99) return fail("an adduct count must lie in 1..99");
        if (times < 0) times = 1;
        const std::size_t start = p;
        while (p < Text.size() && Text[p] != '+' && Text[p] != '-' && Text[p] != ']') ++p;
        TFormulaRec adduct;
        std::int32_t charge = 0;
        FormulaParseError why;
        if (start == p) return fail("expected an adduct formula");
        if (!ParseFormula(Text.substr(start, p - start), adduct, charge, &why) || charge != 0) {
            return fail("cannot read adduct '" + std::string(Text.substr(start, p - start)) + "'");
        }
        for (std::int32_t i = 1; i <= adduct.NumAtoms; ++i) {
            const std::int32_t z = adduct.AtNum[i];
            // The natural weight is keyed as mass 0 so that terms merge. "[M+H-H2O]+" leaves H at
            // +1-2 = -1 and O at -1, with AdductMass = m(H) - m(H2O).
            const std::int32_t m = adduct.AtWgt[i] == IntAtWeight(z) ? 0 : adduct.AtWgt[i];
            const std::int32_t n = sign * static_cast<std::int32_t>(times) * adduct.AtCnt[i];
            auto at = std::find_if(ion.Atoms.begin(), ion.Atoms.end(),
                                   [&](const auto& d) { return d.AtNum == z && d.MassNum == m; });
            if (at == ion.Atoms.end()) {
                ion.Atoms.push_back({z, m, n});
            } else {
                at->Count += n;
            }
        }
        ion.AdductMass += sign * static_cast<double>(times) * MonoisotopicMass(adduct);
    }
    if (p >= Text.size() || Text[p] != ']') return fail("expected ']'");
    ++p;
    // The charge digits are optional and must lie in 1..9, followed by exactly one sign that ends
    // the text: "[M]-" gives -1 and "[M+2H]2+" gives +2.
    std::int64_t charge = Digits(Text, p);
    if (charge == 0 || charge > 9) return fail("the charge must lie in 1..9");
    if (charge < 0) charge = 1;
    if (p + 1 != Text.size() || (Text[p] != '+' && Text[p] != '-')) {
        return fail("expected the charge sign at the end, as in [M+H]+ or [M+2H]2+");
    }
    ion.Charge = static_cast<std::int32_t>(Text[p] == '+' ? charge : -charge);
    // Terms that cancel, as in "[M+H-H]+", leave zero counts; these are removed so that only real
    // atom changes remain.
    std::erase_if(ion.Atoms, [](const auto& d) { return d.Count == 0; });
    Ion = std::move(ion);
    return true;
}

const std::vector<std::string>& CommonIonTypes() {
    // The list is built once on first use, and every name in it is accepted by ParseIonType.
    static const std::vector<std::string> names = {"M",      "[M]+",     "[M+H]+",   "[M+Na]+",
                                                   "[M+K]+", "[M+NH4]+", "[M+2H]2+", "[M]-",
                                                   "[M-H]-", "[M+Cl]-",  "[M+HCOO]-"};
    return names;
}

double IonMz(const TIonType& Ion, double NeutralMass) noexcept {
    // m/z = (k·M + adduct - z·electron)/|z|. For [M+H]+ with M = 100 this gives 100 + 1.007825 -
    // 0.000549 = 101.007276. With charge 0 the mass is returned undivided.
    const double mass = Ion.Multimer * NeutralMass + Ion.AdductMass - Ion.Charge * ElectronMass;
    return Ion.Charge == 0 ? mass : mass / std::abs(Ion.Charge);
}

double NeutralMassOfMz(const TIonType& Ion, double Mz) noexcept {
    // This undoes IonMz step by step in reverse order, so the two functions round-trip a mass for
    // any ion with a non-zero Multimer.
    const double ionMass = Ion.Charge == 0 ? Mz : Mz * std::abs(Ion.Charge);
    return (ionMass + Ion.Charge * ElectronMass - Ion.AdductMass) / Ion.Multimer;
}

}  // namespace qel

// ---- peak lists ---------------------------------------------------------------------------

namespace qel {

bool ParsePeakList(std::string_view Text, std::vector<TIsotopePeak>& Peaks, TPeakListError* Error) {
    std::vector<TIsotopePeak> out;
    // ';' splits items within a line, but only '\n' advances the line number, so errors name the
    // line a user sees.
    std::size_t line = 1;
    // A non-numeric item is taken as a header only before any peak or header has been seen. Any
    // later one fails as a missing m/z.
    bool first = true;  // no peak or header seen yet
    auto fail = [&](std::string why) {
        if (Error != nullptr) *Error = {line, std::move(why)};
        return false;
    };
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    auto number = [&](std::string_view item, std::size_t& p, double& v) {
        while (p < item.size() && isBlank(item[p])) ++p;
        const char* begin = item.data() + p;
        const auto [end, ec] = std::from_chars(begin, item.data() + item.size(), v);
        // Infinite or NaN values parsed by from_chars are refused like unreadable text.
        if (ec != std::errc() || !std::isfinite(v)) return false;
        p += static_cast<std::size_t>(end - begin);
        return true;
    };
    std::size_t pos = 0;
    // Using <= lets the text after the last separator, or an empty text, be read as one more item.
    // Setting pos to end + 1 then ends the loop.
    while (pos <= Text.size()) {
        std::size_t end = pos;
        while (end < Text.size() && Text[end] != '\n' && Text[end] != ';') ++end;
        const std::string_view item = Text.substr(pos, end - pos);
        const bool newline = end < Text.size() && Text[end] == '\n';
        pos = end + 1;
        std::size_t p = 0;
        while (p < item.size() && isBlank(item[p])) ++p;
        // Blank items and items whose first non-blank character is '#' are skipped as comments.
        if (p < item.size() && item[p] != '#') {
            const char c = item[p];
            const bool numeric = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
            if (!numeric && first) {
                first = false;  // a header
            } else {
                double mz = 0.0, intensity = 0.0;
                if (!number(item, p, mz)) return fail("expected the m/z of a peak");
                while (p < item.size() && isBlank(item[p])) ++p;
                // The m/z and intensity may be parted by blanks, by one comma or by one colon:
                // "100.5 20", "100.5,20" and "100.5: 20" all read.
                if (p < item.size() && (item[p] == ',' || item[p] == ':')) ++p;
                if (!number(item, p, intensity))
                    return fail("expected the intensity after the m/z");
                while (p < item.size() && isBlank(item[p])) ++p;
                if (p != item.size()) return fail("unexpected text after the intensity");
                if (!(mz > 0.0)) return fail("the m/z must be positive");
                if (intensity < 0.0) return fail("the intensity must not be negative");
                if (out.size() == MaxPeaks)
                    return fail("more than " + std::to_string(MaxPeaks) + " peaks");
                out.push_back({mz, intensity});
                first = false;
            }
        }
        // The line is counted after the item, so a failure inside it reports that item's own line.
        if (newline) ++line;
    }
    // Peaks is replaced only on success, and a list with no peaks is an error.
    if (out.empty()) return fail("no peaks");
    Peaks = std::move(out);
    return true;
}

}  // namespace qel
