// MoleculeReader: SD records and molfiles, V2000 and V3000, into a Molecule of any size.
// The atom and bond lines are cut by the helpers the table readers use (mdl_common.h); the
// records are framed on the same line reader and cursor.
#include <qel/elements.h>
#include <qel/molecule_io.h>

#include <string>
#include <string_view>

#include "line_cursor.h"
#include "mdl_common.h"
#include "molecule_v3000.h"

namespace qel {

namespace detail {

namespace {

// Marked noreturn so that callers can call it inside any check and go on as if the bad value
// cannot reach the following lines; the ParseError carries the line number that ReadNext later
// turns into the record's problem line.
[[noreturn]] void Bad(std::int64_t Line, std::string Reason) {
    throw ParseError(Line, std::move(Reason));
}

// A whole-number field that must be a number when it is not blank.
std::int32_t StrictInt(std::string_view Field, std::int64_t Line, const char* What) {
    // A field of only blanks counts as 0. Any other text must parse whole as an integer, or the
    // record fails with at most 40 characters of the token quoted in the reason.
    const std::string_view t = StripBlanks(Field);
    std::int32_t v = 0;
    if (t.empty()) return 0;
    if (!ParseFieldIntToken(t, v))
        Bad(Line, std::string(What) + " '" + std::string(t.substr(0, 40)) + "' is not a number");
    return v;
}

// The element and label of an atom symbol. "D" and "T" are hydrogen isotopes; a symbol that
// is no element (R, R#, A, Q, *, L, an alias) becomes the atom's label.
void SetSymbol(Molecule& Mol, std::int32_t A, std::string_view Symbol) {
    // AtomicNumber decides first. "D" and "T" reach the next branch only when AtomicNumber does
    // not know them. Any other unknown symbol keeps element 0 and is stored as the atom's label.
    MolAtom& atom = Mol.Atom(A);
    const std::int32_t z = AtomicNumber(Symbol);
    if (z > 0) {
        atom.Element = static_cast<std::uint8_t>(z);
        return;
    }
    if (Symbol == "D" || Symbol == "T") {
        atom.Element = 1;
        atom.MassNumber = Symbol == "D" ? 2 : 3;
        // This flag is what lets the first "M  ISO" line keep the 2 or 3 set here, while it clears
        // every other mass number.
        atom.Flags |= kAtomIsotopeSymbol;
        return;
    }
    atom.Element = 0;
    Mol.SetAtomLabel(A, Symbol);
}

// V2000 property lines "M  CHG", "M  RAD", "M  ISO": the first of each kind replaces the atom
// block's values of every atom.
struct Properties {
    // Charges and radicals share one flag, so the first "M  CHG" or "M  RAD" line clears both
    // values on every atom.
    bool ChargesReset = false;
    bool MassesReset = false;
};

// Line must be at least 6 characters long; ReadV2000Properties checks this before calling. The
// reset happens before the count is read, so even a line with no count still clears the atom
// block's values.
void ApplyAtomProperty(Molecule& Mol, std::string_view Line, std::int64_t LineNo,
                       Properties& State) {
    const std::string_view key = Line.substr(3, 3);
    const bool chg = key == "CHG", rad = key == "RAD", iso = key == "ISO";
    if ((chg || rad) && !State.ChargesReset) {
        State.ChargesReset = true;
        for (MolAtom& a : Mol.Atoms()) a.Charge = 0, a.Radical = 0;
    }
    if (iso && !State.MassesReset) {
        State.MassesReset = true;
        for (MolAtom& a : Mol.Atoms())
            if ((a.Flags & kAtomIsotopeSymbol) == 0) a.MassNumber = 0;
    }
    std::string_view rest = Line.substr(6);
    // Takes the next blank-separated token and returns false when none is left. A token that is
    // not an integer fails the record at once.
    auto next = [&](std::int32_t& v) {
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
        std::size_t j = 0;
        while (j < rest.size() && !IsBlank(rest[j])) ++j;
        const std::string_view t = rest.substr(0, j);
        rest.remove_prefix(j);
        if (t.empty()) return false;
        if (!ParseFieldIntToken(t, v))
            Bad(LineNo, "'" + std::string(t.substr(0, 40)) + "' in an M  " + std::string(key) +
                            " line is not a number");
        return true;
    };
    // The count is followed by count pairs of atom and value. For example "M  CHG  2   1  -1   3
    // 1" gives atom 1 a charge of -1 and atom 3 a charge of +1. Tokens after the last pair are
    // ignored, and a count of 0 or less applies nothing.
    std::int32_t count = 0;
    if (!next(count)) return;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t atom = 0, value = 0;
        if (!next(atom) || !next(value)) Bad(LineNo, "M  " + std::string(key) + " line ends early");
        if (atom < 1 || atom > Mol.AtomCount())
            Bad(LineNo, "M  " + std::string(key) + " names atom " + std::to_string(atom) +
                            " (the record has " + std::to_string(Mol.AtomCount()) + ")");
        // Atom numbers in the file start at 1, and the range check above makes this index valid.
        MolAtom& a = Mol.Atom(atom - 1);
        if (chg) {
            if (value < -127 || value > 127) Bad(LineNo, "charge " + std::to_string(value));
            a.Charge = static_cast<std::int8_t>(value);
        } else if (rad) {
            if (value < 0 || value > 3) Bad(LineNo, "radical " + std::to_string(value));
            a.Radical = static_cast<std::uint8_t>(value);
        } else {
            if (value < 0 || value > 65535) Bad(LineNo, "mass number " + std::to_string(value));
            a.MassNumber = static_cast<std::uint16_t>(value);
        }
    }
}

// "M  ALS aaa nnn e sss sss ...": an atom list, kept as the atom's label "[C,N]" ("![C,N]"
// for a NOT list).
void ApplyAtomList(Molecule& Mol, std::string_view Line, std::int64_t LineNo) {
    // The fields are fixed columns: atom in 8-10, count in 11-13, "T" in column 15 for a NOT list,
    // and entries of four columns from 17. For example, count 2 with entries "C" and "N" gives
    // "[C,N]". A blank entry stops the list early, and a count of 0 gives "[]".
    const std::int32_t atom = StrictInt(Columns(Line, 8, 10), LineNo, "the atom of M  ALS");
    const std::int32_t count = StrictInt(Columns(Line, 11, 13), LineNo, "the count of M  ALS");
    if (atom < 1 || atom > Mol.AtomCount() || count < 0)
        Bad(LineNo, "M  ALS names atom " + std::to_string(atom));
    std::string label = Columns(Line, 15, 15) == "T" ? "![" : "[";
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string_view s = StripBlanks(Columns(Line, 17 + 4 * static_cast<std::size_t>(i),
                                                       20 + 4 * static_cast<std::size_t>(i)));
        if (s.empty()) break;
        if (i > 0) label.push_back(',');
        label.append(s);
    }
    label.push_back(']');
    // The element is set to 0 so that the atom is known only by its list label.
    Mol.Atom(atom - 1).Element = 0;
    Mol.SetAtomLabel(atom - 1, label);
}

// Either line ends the atom or bond block before its announced count is reached.
bool IsBlockEnd(std::string_view line) noexcept {
    return IsSDRecordEnd(line) || line.substr(0, 6) == "M  END";
}

template <typename Source>
void ReadV2000Atoms(Molecule& Mol, Cursor<Source>& cur, std::int32_t n) {
    std::string_view line;
    for (std::int32_t k = 0; k < n; ++k) {
        // Reaching the input end or a block end before n lines fails the record, and the message
        // gives how many atom lines were read.
        if (!cur.ReadLine(line) || IsBlockEnd(line)) {
            if (IsSDRecordEnd(line) || line.substr(0, 6) == "M  END") cur.PutBack(line);
            Bad(cur.LineNumber(), "record ends after " + std::to_string(k) + " of " +
                                      std::to_string(n) + " atom lines");
        }
        const AtomFields f = CutAtomLine(line);
        if (!f.Numeric)
            Bad(cur.LineNumber(),
                "a field of atom line " + std::to_string(k + 1) + " is not a number");
        MolAtom& atom = Mol.Atom(k);
        // Each field is reset to its default before the line's values are stored, so nothing from
        // the slot's earlier contents survives.
        atom = MolAtom{};
        // Coordinates in the usual form arrive as their digits, so they are divided here, per
        // atom, rather than later. For example, "    1.2345" arrives as 12345 with bit 1 set and
        // becomes 1.2345.
        atom.X = (f.Scaled & 1) != 0 ? f.X / 1.0e4 : f.X;
        atom.Y = (f.Scaled & 2) != 0 ? f.Y / 1.0e4 : f.Y;
        atom.Z = (f.Scaled & 4) != 0 ? f.Z / 1.0e4 : f.Z;
        if (f.Symbol.empty()) Bad(cur.LineNumber(), "atom line without an element symbol");
        for (char c : f.Symbol)
            if (static_cast<unsigned char>(c) < 0x20)
                Bad(cur.LineNumber(), "the element symbol of atom " + std::to_string(k + 1) +
                                          " holds a control character");
        SetSymbol(Mol, k, f.Symbol);
        // The mass number is the element's integer weight plus the mass difference. Labels with
        // element 0 get no mass number from this field.
        if (f.MassDiff != 0 && atom.Element != 0)
            atom.MassNumber = static_cast<std::uint16_t>(IntAtWeight(atom.Element) + f.MassDiff);
        // Code 4 is a doublet radical and leaves the charge at 0. Codes 1..3 and 5..7 map to
        // +3..+1 and -1..-3. Any other nonzero code fails the record.
        if (f.ChargeCode == 4) {
            atom.Radical = 2;
        } else if (f.ChargeCode != 0) {
            if (f.ChargeCode < 1 || f.ChargeCode > 7)
                Bad(cur.LineNumber(), "charge code " + std::to_string(f.ChargeCode));
            atom.Charge = ChargeFromCode(f.ChargeCode);
        }
        // Columns after 39 are optional. They are read with FieldInt, which does not fail the
        // record, and any value outside the accepted range is simply ignored.
        if (line.size() > 39) {
            const std::int32_t parity = FieldInt(Columns(line, 40, 42));
            if (parity >= 1 && parity <= 3) atom.Stereo = static_cast<AtomStereo>(parity);
            const std::int32_t hcount = FieldInt(Columns(line, 43, 45));
            // The field stores the hydrogen count plus one. For example, a field of 1 means 0
            // stated hydrogens and a field of 5 means 4.
            if (hcount >= 1 && hcount <= 5)
                atom.StatedHydrogens = static_cast<std::int8_t>(hcount - 1);
            const std::int32_t valence = FieldInt(Columns(line, 49, 51));
            if (valence >= 1 && valence <= 15) atom.Valence = static_cast<std::uint8_t>(valence);
            const std::int32_t map = FieldInt(Columns(line, 61, 63));
            if (map > 0) atom.MapNumber = map;
        }
    }
}

template <typename Source>
void ReadV2000Bonds(Molecule& Mol, Cursor<Source>& cur, std::int32_t nb) {
    std::string_view line;
    const std::int32_t n = Mol.AtomCount();
    for (std::int32_t j = 0; j < nb; ++j) {
        if (!cur.ReadLine(line) || IsBlockEnd(line)) {
            if (IsSDRecordEnd(line) || line.substr(0, 6) == "M  END") cur.PutBack(line);
            Bad(cur.LineNumber(), "record ends after " + std::to_string(j) + " of " +
                                      std::to_string(nb) + " bond lines");
        }
        std::int32_t v[3];
        // The fast path handles the usual right-aligned layout. Any other layout falls back to
        // reading each column strictly, so a field that is not a number fails the record.
        if (!FixedBondFields(line, v)) {
            v[0] = StrictInt(Columns(line, 1, 3), cur.LineNumber(), "the first atom of a bond");
            v[1] = StrictInt(Columns(line, 4, 6), cur.LineNumber(), "the second atom of a bond");
            v[2] = StrictInt(Columns(line, 7, 9), cur.LineNumber(), "the bond type");
        }
        // Atom numbers must lie in 1..n and differ from each other. For example, with n = 5, "1 7"
        // reports that the record has no atom 7 (it has 5). The reported atom is the second one
        // only when the first is in range.
        if (v[0] < 1 || v[0] > n || v[1] < 1 || v[1] > n || v[0] == v[1]) {
            std::string msg = "bond between atoms " + std::to_string(v[0]) + " and " +
                              std::to_string(v[1]) + ": ";
            msg += v[0] == v[1] ? std::string("an atom bound to itself")
                                : "the record has no atom " +
                                      std::to_string(v[0] >= 1 && v[0] <= n ? v[1] : v[0]) +
                                      " (it has " + std::to_string(n) + ")";
            Bad(cur.LineNumber(), msg);
        }
        if (v[2] < 1 || v[2] > 8) Bad(cur.LineNumber(), "bond type " + std::to_string(v[2]));
        const std::uint8_t stereo = BondStereoOf(line);
        // Only the stereo marks 0, 1, 3, 4 and 6 are accepted on a bond.
        if (stereo != 0 && stereo != 1 && stereo != 3 && stereo != 4 && stereo != 6)
            Bad(cur.LineNumber(), "bond stereo mark " + std::to_string(stereo));
        MolBond& bond = Mol.Bond(j);
        // Bonds store zero-based atom indexes.
        bond.A = v[0] - 1;
        bond.B = v[1] - 1;
        bond.Order = static_cast<std::uint8_t>(v[2]);
        bond.Stereo = static_cast<BondStereo>(stereo);
    }
}

// Property block of a V2000 record, up to and including "M  END".
template <typename Source>
void ReadV2000Properties(Molecule& Mol, Cursor<Source>& cur, const ReadIssueHandler& Warn,
                         std::int64_t Record) {
    Properties state;
    std::string_view line;
    // If the input ends with no "M  END", the block simply ends there without an error.
    while (cur.ReadLine(line)) {
        const std::int64_t no = cur.LineNumber();
        if (line.substr(0, 6) == "M  END") return;
        if (IsSDRecordEnd(line) || (!line.empty() && line[0] == '>')) {
            // The line is put back so that ReadDataItems reads it as the start of the data part or
            // as the record end.
            cur.PutBack(line);  // no "M  END": the data part begins
            return;
        }
        if (line.size() >= 6 && line.substr(0, 3) == "M  ") {
            const std::string_view key = line.substr(3, 3);
            if (key == "CHG" || key == "RAD" || key == "ISO") {
                ApplyAtomProperty(Mol, line, no, state);
                continue;
            }
            // "M  ALS" is handled on its own because it sets a label rather than a value per atom.
            if (key == "ALS") {
                ApplyAtomList(Mol, line, no);
                continue;
            }
        } else if (line.size() >= 3 && line[0] == 'A' && line[1] == ' ' && line[2] == ' ') {
            // An alias: the next line is the atom's label.
            const std::int32_t atom = StrictInt(line.substr(3), no, "the atom of an alias");
            std::string_view text;
            // The text line is read before the atom number is range-checked, so it is consumed in
            // both cases.
            if (!cur.ReadLine(text)) Bad(no, "alias without its text");
            if (atom < 1 || atom > Mol.AtomCount())
                Bad(no, "alias of atom " + std::to_string(atom));
            Mol.SetAtomLabel(atom - 1, StripBlanks(text));
            continue;
        }
        // Unhandled nonblank lines, including unknown "M  " keys, reach the warning handler only
        // when one is set; they are otherwise dropped without notice.
        if (Warn && !StripBlanks(line).empty())
            Warn(ReadIssue{Record, no,
                           "property line not kept: " + std::string(line.substr(0, 40))});
    }
}

// The data items of a record into the Molecule, each with its header line as written.
// A line of blanks is a value line here: the writer writes an empty value line so.
struct MolItemSink {
    // Only a truly empty line ends an item, so a line of blanks stays in the value.
    static constexpr bool kBlanksEndItem = false;
    Molecule& Mol;
    // The item is appended to Mol, and its Value is returned for DataItemLines to fill until the
    // next header arrives.
    std::string& Begin(std::string_view Header, std::string_view Name) {
        MolDataItem& item = Mol.AddDataItem();
        item.Header.assign(Header);
        item.Name.assign(Name);
        return item.Value;
    }
};

// The data part, up to and including "$$$$".
template <typename Source>
void ReadDataItems(Molecule& Mol, Cursor<Source>& cur) {
    // This loop consumes the "$$$$" line without passing it on, and also stops at the input end.
    MolItemSink sink{Mol};
    DataItemLines<MolItemSink> items(sink);
    std::string_view line;
    while (cur.ReadLine(line) && !IsSDRecordEnd(line)) items.Line(line);
}

}  // namespace

// One record: header, counts line, connection table, property block, data part.
void ReadMoleculeRecord(Molecule& Mol, Cursor<LineReaderSource>& cur, MolRecordState& State) {
    // The three header lines go to Name, Program and Comment in that order.
    Mol.Clear();
    std::string_view line;
    for (int i = 0; i < 3; ++i) {
        // If the input ends before any text has been seen, the call returns quietly and ReadNext
        // counts no record.
        if (!cur.ReadLine(line)) {
            if (State.SawText) Bad(cur.LineNumber(), "record ends in its header");
            return;
        }
        if (IsSDRecordEnd(line)) {
            // SawText is set before throwing so that ReadNext counts the failed record.
            State.SawText = true;
            Bad(cur.LineNumber(), "record ends at \"$$$$\" before its counts line");
        }
        State.SawText = State.SawText || !StripBlanks(line).empty();
        (i == 0 ? Mol.Name : i == 1 ? Mol.Program : Mol.Comment).assign(line);
    }
    if (!cur.ReadLine(line)) {
        if (State.SawText) Bad(cur.LineNumber(), "record ends before its counts line");
        return;
    }
    if (!State.SawText && StripBlanks(line).empty()) {
        // Blank lines only so far: the input's end, or a record after a gap of blank lines.
        while (cur.ReadLine(line) && StripBlanks(line).empty()) {
        }
        // Only blank lines up to the input end mean there is no record. A nonblank line after the
        // gap fails the record.
        if (cur.AtEnd() && StripBlanks(line).empty()) return;
        State.SawText = true;
        Bad(cur.LineNumber(), "blank lines where a record's counts line belongs");
    }
    State.SawText = true;
    Mol.CoordUnit = CoordUnitType::cuAngstrom;
    // The chiral flag is taken from columns 13-15 of the counts line. The dimension is taken from
    // columns 21-22 of the program line.
    Mol.ChiralFlag = ChiralFlagOf(line);
    const std::string_view dim = Columns(Mol.Program, 21, 22);
    // "V3000" anywhere on the counts line selects the V3000 reader.
    if (line.find("V3000") != line.npos) {
        ReadV3000Block(Mol, cur, State);
    } else {
        const std::int64_t no = cur.LineNumber();
        const std::int32_t n = StrictInt(Columns(line, 1, 3), no, "the atom count");
        const std::int32_t nb = StrictInt(Columns(line, 4, 6), no, "the bond count");
        // The announced count is stored before the sign check, so it is reported even when the
        // record fails.
        State.AtomsAnnounced = n;
        if (n < 0 || nb < 0) Bad(no, "counts line announces a negative count");
        Mol.Resize(n, nb);
        ReadV2000Atoms(Mol, cur, n);
        // This records the line number of the first bond line; the duplicate-bond check below uses
        // it to name the failing bond's line.
        State.FirstBondLine = cur.LineNumber() + 1;
        ReadV2000Bonds(Mol, cur, nb);
        ReadV2000Properties(Mol, cur, State.Warn != nullptr ? *State.Warn : ReadIssueHandler{},
                            State.Record);
    }
    // Dimension: as the header line states it, else as the coordinates show.
    bool any = false, flat = true;
    for (const MolAtom& a : Mol.Atoms()) {
        any = any || a.X != 0.0 || a.Y != 0.0 || a.Z != 0.0;
        flat = flat && a.Z == 0.0;
    }
    // The header decides first. Otherwise, all coordinates at zero give 0, a nonzero x or y with
    // every z at 0 gives 2, and any nonzero z gives 3.
    Mol.Dimension = dim == "3D" ? 3 : (dim == "2D" ? 2 : (any ? (flat ? 2 : 3) : 0));
    // The adjacency must be built before the FindBond calls below can use it.
    Mol.UpdateAdjacency();
    for (std::int32_t i = 0; i < Mol.BondCount(); ++i) {
        const MolBond& b = Mol.Bond(i);
        // When FindBond names a different bond for this atom pair, two bonds join the same atoms.
        // The error line is counted as one line per bond from FirstBondLine.
        if (Mol.FindBond(b.A, b.B) != i)
            Bad(State.FirstBondLine + i, "atoms " + std::to_string(b.A + 1) + " and " +
                                             std::to_string(b.B + 1) + " are bound twice");
    }
    // Implicit hydrogens are worked out only after all bonds are known, and before the data part
    // is read.
    Mol.UpdateImplicitHydrogens();
    ReadDataItems(Mol, cur);
}

}  // namespace detail

// Lines longer than Params.MaxLineLength are refused by the line reader, which makes the record
// fail.
MoleculeReader::MoleculeReader(std::istream& In, MoleculeReaderParams Params)
    : FReader(
          std::make_unique<LineReader>(In, LineReader::DefaultBufferSize, Params.MaxLineLength)),
      FParams(std::move(Params)) {}

MoleculeReader::MoleculeReader(std::string_view Text, MoleculeReaderParams Params)
    : FReader(std::make_unique<LineReader>(Text)), FParams(std::move(Params)) {}

MoleculeReader::~MoleculeReader() = default;

std::int64_t MoleculeReader::BytesConsumed() const noexcept { return FReader->Consumed(); }

// Index is one-based and counts only records that are returned. FirstLine is the line number that
// follows what has already been consumed.
bool MoleculeReader::ReadNext(Molecule& Mol, SDRecord& Rec) {
    if (FReader->AtEnd()) return false;
    Rec.Index = FRecords + 1;
    Rec.FirstLine = FReader->LineNumber() + 1;
    detail::ClearRecordVerdict(Rec);
    detail::LineReaderSource src(*FReader);
    detail::Cursor<detail::LineReaderSource> cur(src, FReader->LineNumber());
    // With KeepRecordText set, the cursor copies each line of the record into Rec.Text.
    if (FParams.KeepRecordText) cur.KeepText(&Rec.Text);
    detail::MolRecordState state;
    state.Record = Rec.Index;
    state.Warn = &FParams.OnWarning;
    try {
        detail::ReadMoleculeRecord(Mol, cur, state);
        Rec.Good = true;
    } catch (const EInOutError& e) {
        detail::ProblemOf(e, FReader->LineNumber(), Rec.Problem, Rec.ProblemLine);
        // A failed record always counts. SkipToRecordEnd resumes reading after its "$$$$", and an
        // error that makes no progress propagates out of ReadNext.
        state.SawText = true;
        detail::SkipToRecordEnd(*FReader, cur);
    }
    // This return is taken when only blank lines were left; FRecords is not advanced, so the next
    // Index is unchanged.
    if (!state.SawText) return false;  // only blank lines were left
    ++FRecords;
    Rec.Result = Rec.Good;
    Rec.AtomsAnnounced = state.AtomsAnnounced;
    return true;
}

// Reads only the first record of Text. Error receives "no record" when Text holds only blank
// lines, or "line N: reason" when the record fails. Error is left untouched on success.
bool ReadMolfile(std::string_view Text, Molecule& Mol, std::string* Error) {
    MoleculeReader reader(Text);
    SDRecord rec;
    if (!reader.ReadNext(Mol, rec)) {
        if (Error != nullptr) *Error = "no record";
        return false;
    }
    if (!rec.Good && Error != nullptr)
        *Error = "line " + std::to_string(rec.ProblemLine) + ": " + rec.Problem;
    return rec.Good;
}

}  // namespace qel
