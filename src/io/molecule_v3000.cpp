// V3000 connection tables: "M  V30" lines (a line ending in '-' goes on in the next one),
// the ATOM and BOND blocks read and written, other blocks passed over.
#include "molecule_v3000.h"

#include <qel/elements.h>

#include <charconv>
#include <string_view>
#include <vector>

namespace qel::detail {

namespace {

// Throws ParseError with the line number and reason; being [[noreturn]] lets callers such as Int
// and Real end a failing branch with it and need no return value after it.
[[noreturn]] void Bad(std::int64_t Line, std::string Reason) {
    throw ParseError(Line, std::move(Reason));
}

// Reads one logical V3000 line (continuations joined) into Text, without "M  V30 ". False
// at "M  END" (or the input's end, which is an error the caller reports).
bool NextV30(Cursor<LineReaderSource>& cur, std::string& Text, std::int64_t& LineNo) {
    Text.clear();
    std::string_view line;
    for (;;) {
        // Running out of lines before "M  END" is an error here, so callers never see an
        // unterminated block.
        if (!cur.ReadLine(line)) Bad(cur.LineNumber(), "record ends inside its V3000 block");
        LineNo = cur.LineNumber();
        // "M  END" only counts when no continuation is pending; after a line ending in '-' it is
        // rejected as a line without "M  V30 ".
        if (Text.empty() && line.substr(0, 6) == "M  END") return false;
        if (IsSDRecordEnd(line)) {
            // The "$$$$" line goes back into the cursor before the throw, so the next read of cur
            // sees it again.
            cur.PutBack(line);
            Bad(LineNo, "record ends at \"$$$$\" inside its V3000 block");
        }
        if (line.substr(0, 7) != "M  V30 ")
            Bad(LineNo, "line in the V3000 block without \"M  V30 \"");
        line.remove_prefix(7);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
        if (!line.empty() && line.back() == '-') {
            line.remove_suffix(1);
            Text.append(line);
            continue;
        }
        Text.append(line);
        return true;
    }
}

// The next blank-separated token; a parenthesised list or a quoted text is one token.
std::string_view NextToken(std::string_view& Rest) {
    while (!Rest.empty() && Rest.front() == ' ') Rest.remove_prefix(1);
    // j scans to the first blank outside quotes and brackets. For `"a b" (1 2) x` the first token
    // is `"a b"` and the second is `(1 2)`. The blank left at the front of Rest is skipped on the
    // next call, which returns an empty view once Rest holds only blanks.
    std::size_t j = 0;
    int depth = 0;
    bool quoted = false;
    for (; j < Rest.size(); ++j) {
        const char c = Rest[j];
        // A doubled quote toggles twice, so `"a""b"` stays one token.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '(' || c == '[') ++depth;
        // A closing bracket with no open one is ignored rather than driving depth below zero.
        if ((c == ')' || c == ']') && depth > 0) --depth;
        if (c == ' ' && depth == 0) break;
    }
    const std::string_view t = Rest.substr(0, j);
    Rest.remove_prefix(j);
    return t;
}

std::int32_t Int(std::string_view Token, std::int64_t Line, const char* What) {
    std::int32_t v = 0;
    // Only the first 40 characters of a bad token go into the message.
    if (!ParseFieldIntToken(Token, v))
        Bad(Line,
            std::string(What) + " '" + std::string(Token.substr(0, 40)) + "' is not a number");
    return v;
}

double Real(std::string_view Token, std::int64_t Line) {
    double v = 0.0;
    if (!ParseFieldRealToken(Token, v))
        Bad(Line, "coordinate '" + std::string(Token.substr(0, 40)) + "' is not a number");
    return v;
}

// Passes over a block that the Molecule does not keep, up to its END line.
void SkipBlock(Cursor<LineReaderSource>& cur, std::string_view Name, std::string& Text) {
    std::int64_t no = 0;
    const std::string end = "END " + std::string(Name);
    // Any line starting "END " closes the innermost open block, whatever its name, so `end` serves
    // only the message. BEGIN SGROUP, BEGIN X, END X, END SGROUP takes depth 1, 2, 1, 0.
    int depth = 1;
    while (NextV30(cur, Text, no)) {
        const std::string_view t(Text);
        if (t.substr(0, 6) == "BEGIN ") ++depth;
        if (t.substr(0, 4) == "END " && --depth == 0) return;
    }
    // Reached when NextV30 returns false, so no is the line of "M  END".
    Bad(no, "\"M  END\" before \"" + end + "\"");
}

// Maps the atom numbers of the file to Molecule indices through a vector indexed by number, where
// -1 marks a number not yet given.
class AtomIds {
  public:
    void Add(std::int32_t Id, std::int32_t Index, std::int64_t Line) {
        // The upper bound keeps the resize below from growing without limit on a huge number.
        if (Id < 1 || Id > 100000000) Bad(Line, "atom number " + std::to_string(Id));
        const auto i = static_cast<std::size_t>(Id);
        // New slots are filled with -1: after numbers 1 and 5 the vector has six slots, and slots
        // 0 and 2 to 4 are unused.
        if (i >= FIndex.size()) FIndex.resize(i + 1, -1);
        if (FIndex[i] >= 0) Bad(Line, "atom number " + std::to_string(Id) + " given twice");
        FIndex[i] = Index;
    }
    std::int32_t Find(std::int32_t Id, std::int64_t Line) const {
        const auto i = static_cast<std::size_t>(Id);
        // Id < 1 is tested first, so a negative Id never reaches the vector through its cast.
        if (Id < 1 || i >= FIndex.size() || FIndex[i] < 0)
            Bad(Line, "bond to atom " + std::to_string(Id) + ", which the record does not have");
        return FIndex[i];
    }

  private:
    std::vector<std::int32_t> FIndex;
};

void ReadAtom(Molecule& Mol, std::string_view Rest, std::int64_t no, AtomIds& Ids) {
    // Token order: number, type, x, y, z, mapping number, then KEY=value pairs.
    const std::int32_t id = Int(NextToken(Rest), no, "atom number");
    std::string_view type = NextToken(Rest);
    std::string label;
    // "NOT [N,O]" becomes the label "![N,O]". type then views label, which lives to the end of the
    // function.
    if (type == "NOT") {
        label = "!" + std::string(NextToken(Rest));
        type = label;
    }
    MolAtom atom;
    atom.X = Real(NextToken(Rest), no);
    atom.Y = Real(NextToken(Rest), no);
    atom.Z = Real(NextToken(Rest), no);
    const std::string_view map = NextToken(Rest);
    if (map.empty()) Bad(no, "atom line ends before its mapping number");
    atom.MapNumber = Int(map, no, "mapping number");
    bool labelled = false;
    std::string unquoted;
    // `"a""b"` unquotes to a"b.
    if (type.size() >= 2 && type.front() == '"' && type.back() == '"') {
        // A quoted type: a doubled quote inside stands for one.
        const std::string_view inner = type.substr(1, type.size() - 2);
        for (std::size_t i = 0; i < inner.size(); ++i) {
            unquoted.push_back(inner[i]);
            if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
        }
        type = unquoted;
        labelled = true;  // a quoted type is a label, also when it reads as an element
    }
    // AtomicNumber is not consulted for a quoted type, so "\"C\"" stays a label.
    const std::int32_t z = labelled ? 0 : AtomicNumber(type);
    if (labelled) {
        if (type.empty()) Bad(no, "atom without a type");
    } else if (z > 0) {
        atom.Element = static_cast<std::uint8_t>(z);
    } else if (type == "D" || type == "T") {
        atom.Element = 1;
        atom.MassNumber = type == "D" ? 2 : 3;
        atom.Flags |= kAtomIsotopeSymbol;
    } else {
        // Any other type, such as "[N,O]" or "R#", is kept as a label; Element is not set.
        if (type.empty()) Bad(no, "atom without a type");
        labelled = true;
    }
    // The loop ends at the first empty token. Tokens without '=' and unknown keys are passed over,
    // and a repeated key keeps its last value.
    for (std::string_view t = NextToken(Rest); !t.empty(); t = NextToken(Rest)) {
        const std::size_t eq = t.find('=');
        if (eq == t.npos) continue;
        const std::string_view key = t.substr(0, eq), value = t.substr(eq + 1);
        if (key == "CHG") {
            const std::int32_t c = Int(value, no, "charge");
            // The range bounds follow the field types: int8 for the charge, uint16 for the mass.
            if (c < -127 || c > 127) Bad(no, "charge " + std::to_string(c));
            atom.Charge = static_cast<std::int8_t>(c);
        } else if (key == "RAD") {
            const std::int32_t r = Int(value, no, "radical");
            if (r < 0 || r > 3) Bad(no, "radical " + std::to_string(r));
            atom.Radical = static_cast<std::uint8_t>(r);
        } else if (key == "MASS") {
            const std::int32_t m = Int(value, no, "mass");
            if (m < 0 || m > 65535) Bad(no, "mass " + std::to_string(m));
            atom.MassNumber = static_cast<std::uint16_t>(m);
        } else if (key == "CFG") {
            const std::int32_t c = Int(value, no, "configuration");
            if (c < 0 || c > 3) Bad(no, "atom configuration " + std::to_string(c));
            atom.Stereo = static_cast<AtomStereo>(c);
        } else if (key == "HCOUNT") {
            const std::int32_t h = Int(value, no, "hydrogen count");
            if (h == -1)
                atom.StatedHydrogens = 0;
            else if (h >= 1 && h <= 127)
                atom.StatedHydrogens = static_cast<std::int8_t>(h);
        } else if (key == "VAL") {
            const std::int32_t v = Int(value, no, "valence");
            // VAL=-1 is stored as 15, which the writer turns back into -1; 1..14 are kept and
            // other values ignored.
            if (v == -1)
                atom.Valence = 15;
            else if (v >= 1 && v <= 14)
                atom.Valence = static_cast<std::uint8_t>(v);
        }
    }
    // The atom is added before its number is registered, so a duplicate number throws only after
    // the atom is already in Mol.
    const std::int32_t index = Mol.AddAtom(atom);
    Ids.Add(id, index, no);
    // type may view unquoted or label here; both are still alive.
    if (labelled) Mol.SetAtomLabel(index, type);
}

void ReadBond(Molecule& Mol, std::string_view Rest, std::int64_t no, const AtomIds& Ids) {
    // The bond number is checked as a number and then discarded; bonds are numbered by their order
    // of addition.
    Int(NextToken(Rest), no, "bond number");
    const std::int32_t type = Int(NextToken(Rest), no, "bond type");
    // Atoms are looked up before the type is checked, so a bond to an unknown atom is reported
    // first.
    const std::int32_t a = Ids.Find(Int(NextToken(Rest), no, "atom number"), no);
    const std::int32_t b = Ids.Find(Int(NextToken(Rest), no, "atom number"), no);
    // Types 1 to 8 pass; 9 and 10 get their own message.
    if (type < 1 || type > 10) Bad(no, "bond type " + std::to_string(type));
    if (type > 8)
        Bad(no, "bond type " + std::to_string(type) + " (coordination bonds are not read)");
    BondStereo stereo = BondStereo::None;
    for (std::string_view t = NextToken(Rest); !t.empty(); t = NextToken(Rest)) {
        if (t.substr(0, 4) != "CFG=") continue;
        const std::int32_t c = Int(t.substr(4), no, "bond configuration");
        // CFG 1 is a wedge, 2 an either bond (EitherDouble on a double bond), 3 a hash and 0 none.
        // The last CFG on the line wins.
        if (c == 1)
            stereo = BondStereo::Wedge;
        else if (c == 2)
            stereo = type == 2 ? BondStereo::EitherDouble : BondStereo::Either;
        else if (c == 3)
            stereo = BondStereo::Hash;
        else if (c != 0)
            Bad(no, "bond configuration " + std::to_string(c));
    }
    // A negative result from AddBond is reported as a self bond; the numbers shown are Molecule
    // indices plus one.
    if (Mol.AddBond(a, b, static_cast<std::uint8_t>(type), stereo) < 0)
        Bad(no, "bond between atoms " + std::to_string(a + 1) + " and " + std::to_string(b + 1) +
                    ": an atom bound to itself");
}

}  // namespace

void ReadV3000Block(Molecule& Mol, Cursor<LineReaderSource>& cur, MolRecordState& State) {
    std::string text;
    std::int64_t no = 0;
    // A value of -1 means COUNTS has not been seen; ATOM and BOND blocks require it first.
    std::int32_t atoms = -1, bonds = -1;
    bool atomsRead = false, bondsRead = false;
    AtomIds ids;
    while (NextV30(cur, text, no)) {
        std::string_view rest(text);
        const std::string_view word = NextToken(rest);
        if (word == "COUNTS") {
            atoms = Int(NextToken(rest), no, "atom count");
            bonds = Int(NextToken(rest), no, "bond count");
            // These two tokens are skipped; the chiral flag is the fifth token, true only when it
            // is exactly "1".
            NextToken(rest);
            NextToken(rest);
            Mol.ChiralFlag = NextToken(rest) == "1";
            // Negative counts are rejected before they reach Reserve.
            if (atoms < 0 || bonds < 0) Bad(no, "COUNTS announces a negative count");
            State.AtomsAnnounced = atoms;
            Mol.Reserve(atoms, bonds);
            continue;
        }
        if (word == "BEGIN") {
            const std::string block(NextToken(rest));  // text is read over below
            if (block == "CTAB") continue;
            if (block == "ATOM" || block == "BOND") {
                if (atoms < 0) Bad(no, "BEGIN " + block + " before COUNTS");
                // Records the line after BEGIN BOND for later messages.
                if (block == "BOND") State.FirstBondLine = no + 1;
                while (NextV30(cur, text, no)) {
                    std::string_view line(text);
                    // Any "END " line ends the block, whatever name follows.
                    if (line.substr(0, 4) == "END ") break;
                    if (block == "ATOM")
                        ReadAtom(Mol, line, no, ids);
                    else
                        ReadBond(Mol, line, no, ids);
                }
                // NextV30 returns false with text cleared, so a text not starting "END " means "M
                // END" came first.
                if (text.substr(0, 4) != "END ")
                    Bad(no, "\"M  END\" inside the " + block + " block");
                (block == "ATOM" ? atomsRead : bondsRead) = true;
                continue;
            }
            // Any other block, nested ones included, is passed over with text reused as scratch.
            SkipBlock(cur, block, text);
            continue;
        }
        // END CTAB and lines outside the blocks the Molecule keeps.
    }
    // The totals are checked against COUNTS only after "M  END". For "COUNTS 3 2" with three atom
    // lines and one bond line, the bond check fails with "announces 2 bonds, the block holds 1".
    if (atoms < 0) Bad(no, "V3000 block without COUNTS");
    if (Mol.AtomCount() != atoms)
        Bad(no, "COUNTS announces " + std::to_string(atoms) + " atoms, the block holds " +
                    std::to_string(Mol.AtomCount()));
    if (Mol.BondCount() != bonds)
        Bad(no, "COUNTS announces " + std::to_string(bonds) + " bonds, the block holds " +
                    std::to_string(Mol.BondCount()));
    (void)atomsRead;
    (void)bondsRead;
}

namespace {

void AppendReal(std::string& out, double v) {
    char buf[32];
    // to_chars without a precision writes the shortest text that reads back to the same double:
    // 0.1 gives "0.1", 2.0 gives "2".
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// A label as the type of a V3000 atom: a plain symbol or list as it is, "!" + list as a NOT
// list, anything else quoted (a quote inside doubled).
std::string TypeText(std::string_view Label) {
    // A text is plain when it is non-empty and holds only letters, digits, '#' and '*'. In list
    // form it must also be at least three characters inside square brackets, and commas are
    // allowed.
    auto plain = [](std::string_view s, bool list) {
        if (s.empty()) return false;
        if (list && (s.size() < 3 || s.front() != '[' || s.back() != ']')) return false;
        if (list) s = s.substr(1, s.size() - 2);
        for (char c : s) {
            const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '#' || c == '*' || (list && c == ',');
            if (!ok) return false;
        }
        return true;
    };
    // Element symbols, "D", "T" and "NOT" would read back as something other than a label, so they
    // end up quoted: "C" is written "\"C\"".
    const bool named = AtomicNumber(Label) > 0 || Label == "D" || Label == "T" || Label == "NOT";
    if (!named && (plain(Label, false) || plain(Label, true))) return std::string(Label);
    // Only reached with a non-empty Label, since the caller passes empty labels to "*". "![N,O]"
    // is written "NOT [N,O]", which ReadAtom turns back into "![N,O]".
    if (Label.front() == '!' && plain(Label.substr(1), true))
        return "NOT " + std::string(Label.substr(1));
    // Anything else, such as `a"b` or a text with blanks, is quoted with inner quotes doubled:
    // `"a""b"`.
    std::string quoted = "\"";
    for (char c : Label) {
        quoted.push_back(c);
        if (c == '"') quoted.push_back('"');
    }
    quoted.push_back('"');
    return quoted;
}

// Appends one logical line, cut into lines of at most 80 characters ending in '-'.
void AppendV30(std::string& out, std::string_view text) {
    // 72 characters per cut line: 80 less the seven of "M  V30 " and one for the '-'.
    constexpr std::size_t kRoom = 80 - 7 - 1;
    // A text of 73 characters still fits one 80-character line, so cutting starts at 74. With 150
    // characters, two lines of 72 plus '-' are followed by one of 6.
    while (text.size() > kRoom + 1) {
        out += "M  V30 ";
        out.append(text.substr(0, kRoom));
        out += "-\n";
        text.remove_prefix(kRoom);
    }
    out += "M  V30 ";
    out.append(text);
    out.push_back('\n');
}

}  // namespace

void AppendV3000(const Molecule& Mol, std::string& Out) {
    // This classic counts line announces V3000 with zero counts; the real counts follow in COUNTS.
    Out += "  0  0  0     0  0            999 V3000\n";
    AppendV30(Out, "BEGIN CTAB");
    std::string line;
    // The two "0" fields are the ones the reader skips before the chiral flag.
    line = "COUNTS " + std::to_string(Mol.AtomCount()) + " " + std::to_string(Mol.BondCount()) +
           " 0 0 " + (Mol.ChiralFlag ? "1" : "0");
    AppendV30(Out, line);
    AppendV30(Out, "BEGIN ATOM");
    for (std::int32_t a = 0; a < Mol.AtomCount(); ++a) {
        const MolAtom& atom = Mol.Atom(a);
        line.clear();
        // Atoms are numbered index + 1, the numbers the bond lines below refer to.
        line += std::to_string(a + 1);
        line.push_back(' ');
        std::string_view label = Mol.AtomLabel(a);
        std::string symbol;
        // This is the same test as the reader's D/T case, so "D" and "T" round-trip.
        const bool isotopeSymbol = (atom.Flags & kAtomIsotopeSymbol) != 0 && atom.Element == 1 &&
                                   (atom.MassNumber == 2 || atom.MassNumber == 3);
        // A D or T hydrogen comes first, then an element symbol, then the label through TypeText,
        // and "*" when there is neither.
        if (isotopeSymbol) {
            symbol = atom.MassNumber == 2 ? "D" : "T";
        } else if (atom.Element != 0) {
            symbol = CElemSymb(atom.Element);
        } else if (!label.empty()) {
            symbol = TypeText(label);
        } else {
            symbol = "*";
        }
        line += symbol;
        line.push_back(' ');
        AppendReal(line, atom.X);
        line.push_back(' ');
        AppendReal(line, atom.Y);
        line.push_back(' ');
        AppendReal(line, atom.Z);
        // The mapping number is always written, since the reader requires that field.
        line += ' ' + std::to_string(atom.MapNumber);
        if (atom.Charge != 0) line += " CHG=" + std::to_string(atom.Charge);
        if (atom.Radical != 0) line += " RAD=" + std::to_string(atom.Radical);
        // The mass is left out for "D" and "T", whose symbol already states it.
        if (atom.MassNumber != 0 && !isotopeSymbol)
            line += " MASS=" + std::to_string(atom.MassNumber);
        const auto cfg = static_cast<std::int32_t>(atom.Stereo);
        if (cfg >= 1 && cfg <= 3) line += " CFG=" + std::to_string(cfg);
        // A negative count means none stated. 0 is written as -1 to match the reader's mapping.
        if (atom.StatedHydrogens >= 0)
            line +=
                " HCOUNT=" + std::to_string(atom.StatedHydrogens == 0 ? -1 : atom.StatedHydrogens);
        if (atom.Valence != 0)
            line += " VAL=" + std::to_string(atom.Valence == 15 ? -1 : atom.Valence);
        AppendV30(Out, line);
    }
    AppendV30(Out, "END ATOM");
    // The BOND block is left out when there are no bonds; the reader then finds zero bonds,
    // matching COUNTS.
    if (Mol.BondCount() > 0) {
        AppendV30(Out, "BEGIN BOND");
        for (std::int32_t b = 0; b < Mol.BondCount(); ++b) {
            const MolBond& bond = Mol.Bond(b);
            line = std::to_string(b + 1) + " " + std::to_string(bond.Order) + " " +
                   std::to_string(bond.A + 1) + " " + std::to_string(bond.B + 1);
            switch (bond.Stereo) {
                case BondStereo::Wedge:
                    line += " CFG=1";
                    break;
                case BondStereo::Either:
                // Both either kinds write CFG=2; the reader picks EitherDouble again from the bond
                // type 2.
                case BondStereo::EitherDouble:
                    line += " CFG=2";
                    break;
                case BondStereo::Hash:
                    line += " CFG=3";
                    break;
                default:
                    break;
            }
            AppendV30(Out, line);
        }
        AppendV30(Out, "END BOND");
    }
    AppendV30(Out, "END CTAB");
    // "M  END" ends the block for NextV30 when the text is read back.
    Out += "M  END\n";
}

}  // namespace qel::detail
