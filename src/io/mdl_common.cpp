#include "mdl_common.h"

#include <qel/elements.h>

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "support/ascii.h"
#include "support/fastpath.h"

namespace qel::detail {

std::int32_t CodeFromCharge(std::int8_t Charge) noexcept {
    if (Charge >= -3 && Charge <= 3 && Charge != 0) return 4 - Charge;
    return 0;
}

namespace {

// A fixed numeric field: empty (blanks only) reads as 0; otherwise the whole stripped text
// must be a number for Numeric to stay true. The value is the convertible prefix.
double RealField(std::string_view s, bool& Numeric) noexcept {
    const std::string_view t = StripBlanks(s);
    if (t.empty()) return 0.0;
    double v = 0.0;
    if (ParseFieldRealToken(t, v)) return v;
    Numeric = false;
    return FieldReal(t);
}

std::int32_t IntField(std::string_view s, bool& Numeric) noexcept {
    // The usual field: blanks, then one digit at its end ("  0").
    if (!s.empty()) {
        const std::uint32_t d =
            static_cast<unsigned char>(s.back()) - static_cast<std::uint32_t>('0');
        bool blanks = d <= 9;
        for (std::size_t i = 0; i + 1 < s.size(); ++i) blanks = blanks && s[i] == ' ';
        if (blanks) return static_cast<std::int32_t>(d);
    }
    const std::string_view t = StripBlanks(s);
    if (t.empty()) return 0;
    std::int32_t v = 0;
    if (ParseFieldIntToken(t, v)) return v;
    Numeric = false;
    return FieldInt(t);
}

[[gnu::always_inline]] inline double CoordField(std::string_view Line, std::size_t First,
                                                std::uint8_t Bit, AtomFields& F) noexcept {
    double v;
    if (Line.size() >= First + 9 && FixedCoord(Line.data() + First - 1, v)) {
        F.Scaled |= Bit;
        return v;
    }
    return RealField(Columns(Line, First, First + 9), F.Numeric);
}

}  // namespace

AtomFields CutAtomLine(std::string_view Line) noexcept {
    AtomFields f;
    double xyz[3];
    if (Line.size() >= 32 && ThreeFixedCoords(Line.data(), xyz)) {
        f.X = xyz[0];
        f.Y = xyz[1];
        f.Z = xyz[2];
        f.Scaled = 7;
    } else {
        f.X = CoordField(Line, 1, 1, f);
        f.Y = CoordField(Line, 11, 2, f);
        f.Z = CoordField(Line, 21, 4, f);
    }
    // Most symbols are one letter: "C  " in columns 32-34.
    if (Line.size() >= 34 && Line[31] != ' ' && Line[31] != '\t' && Line[32] == ' ' &&
        Line[33] == ' ')
        f.Symbol = Line.substr(31, 1);
    else
        f.Symbol = StripBlanks(Columns(Line, 32, 34));
    // The valence field; text that is no valence there is passed over, as the other fields
    // the table does not keep.
    if (Line.size() >= 51 && (Line[48] != ' ' || Line[49] != ' ' || Line[50] != '0')) {
        bool numeric = true;
        const std::int32_t v = IntField(Columns(Line, 49, 51), numeric);
        if (numeric && v >= 1 && v <= 15) f.Valence = v;
    }
    // Most atoms have neither a mass difference nor a charge: " 0  0" in columns 35-39.
    if (Line.size() >= 39 && std::memcmp(Line.data() + 34, " 0  0", 5) == 0) return f;
    f.MassDiff = IntField(Columns(Line, 35, 36), f.Numeric);
    f.ChargeCode = IntField(Columns(Line, 37, 39), f.Numeric);
    return f;
}

void MirrorConnections(TAtomTable& Atoms, std::int32_t NAtoms) noexcept {
    CTElem* atoms = Atoms.begin();
    const std::int32_t count = NAtoms < 0 ? 0 : (NAtoms > MaxAtoms ? MaxAtoms : NAtoms);
    // Lists are packed and name each atom once. Taking the atoms in order and each one's own
    // entries in slot order, atom i goes to the end of the list of every neighbour n that
    // does not name it. Where n names i too, the one whose turn comes first sets the type of
    // both entries (the later turn copies it back unchanged). Entries appended here need no
    // turn of their own: they would only copy their type back onto itself.
    std::array<std::uint64_t, MaxAtoms + 1> names;  // atoms a's own entries name
    std::array<std::uint8_t, MaxAtoms + 1> own;     // a's own entries
    std::array<std::uint8_t, MaxAtoms + 1> filled;  // a's entries so far
    for (std::int32_t a = 1; a <= count; ++a) {
        const std::uint8_t* conn = atoms[a - 1].ConnTo.begin();
        std::uint64_t m = 0;
        std::int32_t k = 0;
        for (; k < MaxConn && conn[k] != 0; ++k) {
            if (conn[k] <= MaxAtoms) m |= std::uint64_t{1} << conn[k];
        }
        names[static_cast<std::size_t>(a)] = m;
        own[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(k);
        filled[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(k);
    }
    for (std::int32_t i = 1; i <= count; ++i) {
        const CTElem& self = atoms[i - 1];
        for (std::int32_t k = 0; k < own[static_cast<std::size_t>(i)]; ++k) {
            const std::int32_t n = self.ConnTo.begin()[k];
            const std::uint8_t type = self.TypConn.begin()[k];
            std::uint8_t* conn = atoms[n - 1].ConnTo.begin();
            if (n > count) {
                // Beyond the counted atoms (not built by the readers): search the list.
                if (n > MaxAtoms) continue;
                std::int32_t s = 0;
                while (s < MaxConn - 1 && conn[s] != 0 && conn[s] != i) ++s;
                if (conn[s] == i || conn[s] == 0) {
                    conn[s] = static_cast<std::uint8_t>(i);
                    atoms[n - 1].TypConn.begin()[s] = type;
                }
                continue;
            }
            if ((names[static_cast<std::size_t>(n)] >> i) & 1u) {
                if (n < i) continue;  // n's turn came first and set both types
                std::int32_t s = 0;
                while (conn[s] != i) ++s;
                atoms[n - 1].TypConn.begin()[s] = type;
            } else if (filled[static_cast<std::size_t>(n)] < MaxConn) {
                const std::int32_t s = filled[static_cast<std::size_t>(n)]++;
                conn[s] = static_cast<std::uint8_t>(i);
                atoms[n - 1].TypConn.begin()[s] = type;
            }
        }
    }
}

std::int32_t DropOneSidedConnections(TCTab& Tab) noexcept {
    const std::int32_t count = Tab.AtomsInTable();
    // Only a full list can have refused an entry: the usual record costs one test per atom.
    bool anyFull = false;
    for (std::int32_t a = 1; a <= count && !anyFull; ++a)
        anyFull = Tab.AtomRef(a).ConnTo[MaxConn] != 0;
    if (!anyFull) return 0;
    // An entry of type 0 is a connection too, so lists are searched rather than typed.
    auto names = [&](std::int32_t a, std::int32_t b) {
        for (std::int32_t k = 1; k <= MaxConn; ++k)
            if (Tab.AtomRef(a).ConnTo[k] == b) return true;
        return false;
    };
    std::array<std::pair<std::int32_t, std::int32_t>, MaxAtoms * MaxConn> oneSided;
    std::size_t found = 0;
    for (std::int32_t a = 1; a <= count; ++a) {
        for (std::int32_t k = 1; k <= MaxConn; ++k) {
            const std::int32_t n = Tab.AtomRef(a).ConnTo[k];
            if (n == 0) break;
            if (n <= count && !names(n, a)) oneSided[found++] = {a, n};
        }
    }
    for (std::size_t i = 0; i < found; ++i)
        Tab.MakeConnection(oneSided[i].first, oneSided[i].second, 0);
    return static_cast<std::int32_t>(found);
}

namespace {

// Whitespace-separated integers of a property line after its first six columns.
class IntTokens {
public:
    explicit IntTokens(std::string_view s) : FS(s) {}
    bool Next(std::int32_t& v) {
        while (!FS.empty() && IsBlank(FS.front())) FS.remove_prefix(1);
        if (FS.empty()) return false;
        std::size_t j = 0;
        while (j < FS.size() && !IsBlank(FS[j])) ++j;
        const bool ok = ParseFieldIntToken(FS.substr(0, j), v);
        FS.remove_prefix(j);
        return ok;
    }

private:
    std::string_view FS;
};

}  // namespace

PropLine ApplyPropertyLine(TAtomTable& Atoms, std::int32_t NAtoms, std::string_view Line,
                           PropertyLineState& State) noexcept {
    if (Line.size() < 6 || Line[0] != 'M' || Line[1] != ' ' || Line[2] != ' ')
        return PropLine::Other;
    const std::string_view key = Line.substr(3, 3);
    if (key == "END") return PropLine::End;
    const bool chg = key == "CHG";
    const bool iso = key == "ISO";
    const bool rad = key == "RAD";
    if (!chg && !iso && !rad) return PropLine::Other;
    if (NAtoms > MaxAtoms) NAtoms = MaxAtoms;
    // Charges and radicals in property lines supersede the atom block's charge field.
    if ((chg || rad) && !State.ChargesReset) {
        State.ChargesReset = true;
        for (std::int32_t k = 1; k <= NAtoms; ++k) {
            Atoms[k].Charge = 0;
            Atoms[k].Radical = 0;
        }
    }
    if (iso && !State.MassesReset) {
        State.MassesReset = true;
        for (std::int32_t k = 1; k <= NAtoms; ++k)
            Atoms[k].AtWeight = static_cast<std::uint8_t>(IntAtWeight(Atoms[k].AtNum));
    }
    IntTokens tokens(Line.substr(6));
    std::int32_t count = 0;
    if (!tokens.Next(count)) return PropLine::Applied;
    if (count > 8) count = 8;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t atom = 0, value = 0;
        if (!tokens.Next(atom) || !tokens.Next(value)) break;
        if (atom < 1 || atom > NAtoms) continue;
        if (chg) {
            if (value >= -128 && value <= 127) Atoms[atom].Charge = static_cast<std::int8_t>(value);
        } else if (rad) {
            if (value >= 0 && value <= 3) Atoms[atom].Radical = static_cast<std::uint8_t>(value);
        } else if (value >= 1 && value <= 255) {
            Atoms[atom].AtWeight = static_cast<std::uint8_t>(value);
        }
    }
    return PropLine::Applied;
}

namespace {

// Recognised numeric data items, in table order.
constexpr std::array<std::string_view, 20> kPropTags = {
    "MELTP", "BOILP", "DENSI", "REFRX", "LGKOC", "ACCOF", "WAALA", "WAALB", "WSOLU", "DHF0",
    "DFF0",  "LOGKF", "ENTR0", "LOGHY", "DIPOL", "HEATV", "MOLVL", "RETIX", "CRITT", "POLAR"};

}  // namespace

int DataHeaderKind(std::string_view Line) noexcept {
    const std::string_view s = StripBlanks(Line);
    if (s.size() < 5 || s[0] != '>' || s[1] != ' ' || s[2] != '<' || s.back() != '>') return -1;
    const std::string_view tag = s.substr(3, s.size() - 4);
    if (AsciiEqualNoCase(tag, "CAS_RN") || AsciiEqualNoCase(tag, "CASREGNR")) return 0;
    for (std::size_t i = 0; i < kPropTags.size(); ++i) {
        if (AsciiEqualNoCase(tag, kPropTags[i])) return static_cast<int>(i) + 1;
    }
    return -1;
}

std::string_view NumericItemName(int Kind) noexcept {
    return Kind >= 1 && Kind <= 20 ? kPropTags[static_cast<std::size_t>(Kind - 1)]
                                   : std::string_view();
}

bool IsNumericItemName(std::string_view Name) noexcept {
    for (std::string_view tag : kPropTags) {
        if (AsciiEqualNoCase(Name, tag)) return true;
    }
    return false;
}

void ProblemOf(const EInOutError& Error, std::int64_t ReaderLine, std::string& Problem,
               std::int64_t& Line) {
    if (const auto* p = dynamic_cast<const ParseError*>(&Error)) {
        Problem = p->Reason();
        Line = p->Line();
    } else {
        Problem = Error.what();
        Line = ReaderLine;
    }
}

void ClearRecordVerdict(SDRecord& Rec) noexcept {
    Rec.Result = Rec.Good = false;
    Rec.Problem.clear();
    Rec.ProblemLine = 0;
    Rec.Name.clear();
    Rec.AtomsAnnounced = 0;
    Rec.DataItems.clear();
    Rec.Text.clear();
    Rec.Unkept.clear();
}

}  // namespace qel::detail
