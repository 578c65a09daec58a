// Pieces shared by the MDL molfile, connection-table and SD readers: atom lines, the charge
// codes, coordinate normalisation and the "M  CHG"/"M  ISO" property lines.
#pragma once

#include <qel/ctab.h>
#include <qel/elements.h>
#include <qel/io.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "ctab/grid.h"
#include "ctab/tab_access.h"
#include "line_cursor.h"

namespace qel::detail {

// The chiral flag of a counts line (columns 13-15).
inline bool ChiralFlagOf(std::string_view CountsLine) noexcept {
    return FieldInt(Columns(CountsLine, 13, 15)) == 1;
}

// The stereo field of a bond line (columns 10-12); 0 when it is empty, 0 or out of 1..255.
inline std::uint8_t BondStereoOf(std::string_view BondLine) noexcept {
    if (BondLine.size() < 10) return 0;
    if (BondLine.size() >= 12 && BondLine[11] == '0' && BondLine[10] == ' ') return 0;
    const std::int32_t v = FieldInt(Columns(BondLine, 10, 12));
    return v >= 1 && v <= 255 ? static_cast<std::uint8_t>(v) : 0;
}

// The usual bond line: three right-aligned numbers in columns 1-3, 4-6 and 7-9, each field
// blanks then digits, the second and third starting with a blank, and a blank or the line
// end after column 9. Its first three tokens are then exactly these fields, so the values are
// what reading three numbers would give. False for any other line.
[[gnu::always_inline]] inline bool FixedBondFields(std::string_view line,
                                                   std::int32_t (&v)[3]) noexcept {
    if (line.size() < 9 || (line.size() > 9 && !IsBlank(line[9]))) return false;
    if (line[3] != ' ' || line[6] != ' ') return false;
    for (int f = 0; f < 3; ++f) {
        const char* p = line.data() + 3 * f;
        std::int32_t value = 0;
        bool digits = false;
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t d =
                static_cast<unsigned char>(p[i]) - static_cast<std::uint32_t>('0');
            if (d <= 9) {
                value = value * 10 + static_cast<std::int32_t>(d);
                digits = true;
            } else if (p[i] != ' ' || digits) {
                return false;
            }
        }
        if (!digits) return false;
        v[f] = value;
    }
    return true;
}

// Charge of an atom-block charge code: 1..7 stand for +3..-3, anything else is the code
// itself as a signed byte.
inline std::int8_t ChargeFromCode(std::int32_t Code) noexcept {
    if (Code >= 1 && Code <= 7) return static_cast<std::int8_t>(4 - Code);
    return static_cast<std::int8_t>(Code);
}
// The atom-block code that reads back as Charge, or 0 when none does (|Charge| > 3 must then
// be written in an "M  CHG" line).
std::int32_t CodeFromCharge(std::int8_t Charge) noexcept;

// Clears what a reader tells of a record (verdict, problem, name, data items, text) before it
// reads the next one; Index and FirstLine are the reader's to set.
void ClearRecordVerdict(SDRecord& Rec) noexcept;

// Passes over the rest of a record after a read error, up to and including its "$$$$" (unless
// the failing read was that line). A further line the reader refuses (too long) is passed over
// too; an error that makes no progress (the stream fails) ends the reading.
template <typename Source>
void SkipToRecordEnd(LineReader& Reader, Cursor<Source>& Cur) {
    if (Cur.LastWasRecordEnd()) return;
    Cur.SkipLine();
    std::string_view line;
    for (bool done = false; !done;) {
        const std::int64_t before = Reader.Consumed();
        try {
            while (Cur.ReadLine(line) && !IsSDRecordEnd(line)) {
            }
            done = true;
        } catch (const EInOutError&) {
            if (Reader.Consumed() == before) throw;
        }
    }
}

// The reason and line of a read error, for the record's verdict: a ParseError carries them;
// the line reader's own errors (a line too long) stand at ReaderLine, the line it refused.
void ProblemOf(const EInOutError& Error, std::int64_t ReaderLine, std::string& Problem,
               std::int64_t& Line);

// True when the SD reader takes a data item of this name (any case) as a numeric item of
// TPropRec, reading a number after its "> <Name>" header.
bool IsNumericItemName(std::string_view Name) noexcept;

// The kind of a data-part line, judged on the line without surrounding blanks and in any case:
// -1 for no CAS or numeric header, 0 for a CAS header ("> <CAS_RN>", "> <CASREGNR>"), 1..20
// for the numeric item of that number in TPropRec's table.
int DataHeaderKind(std::string_view Line) noexcept;
// The name of numeric item Kind (1..20).
std::string_view NumericItemName(int Kind) noexcept;

// The data items of an SD record, line by line, as every reader takes them. A line that starts
// with ">" begins an item (within an item only when it holds "<", since a value may start with
// ">"); a CAS or numeric header counts with blanks around it too. The name is the text
// between "<" and ">", or the rest of the line without blanks when there is no "<". The value
// lines that follow are joined by "\n"; an empty line ends the item (also a line of blanks
// when Sink::kBlanksEndItem), "$$$$" the record. Sink receives each item: std::string&
// Begin(std::string_view Header, std::string_view Name) returns the value to fill (Header is
// the line as read).
template <typename Sink>
class DataItemLines {
  public:
    explicit DataItemLines(Sink& S) noexcept : FSink(S) {}

    void Line(std::string_view line) {
        if (IsSDRecordEnd(line)) {
            FValue = nullptr;
            return;
        }
        const std::string_view header = line;
        // Never a value of the item before it.
        if (!line.empty() && line[0] != '>' && DataHeaderKind(line) >= 0) line = StripBlanks(line);
        if (!line.empty() && line[0] == '>' && (FValue == nullptr || line.find('<') != line.npos)) {
            std::string_view name = line.substr(1);
            const auto lt = name.find('<');
            if (lt != name.npos) {
                name.remove_prefix(lt + 1);
                name = name.substr(0, name.find('>'));
            } else {
                name = StripBlanks(name);
            }
            FValue = &FSink.Begin(header, name);
            FFirst = true;
            return;
        }
        if (FValue == nullptr) return;
        if (Sink::kBlanksEndItem ? StripBlanks(line).empty() : line.empty()) {
            FValue = nullptr;
            return;
        }
        if (!FFirst) FValue->push_back('\n');
        FValue->append(line);
        FFirst = false;
    }

  private:
    Sink& FSink;
    std::string* FValue = nullptr;  // the value of the open item
    bool FFirst = true;
};

// The fields of one atom line cut from their fixed columns.
struct AtomFields {
    // A coordinate in the usual form "xxxxx.xxxx" is given as its digits, the exact integer
    // value * 10^4, and its bit (1 x, 2 y, 4 z) is set in Scaled; CoordWork divides later.
    double X = 0, Y = 0, Z = 0;
    std::uint8_t Scaled = 0;
    std::string_view Symbol;  // blanks removed
    std::int32_t MassDiff = 0;
    std::int32_t ChargeCode = 0;
    std::int32_t Valence = 0;  // the valence field (columns 49-51), 0 when absent or not 1..15
    bool Numeric = true;       // every non-empty numeric field was a whole number
};
AtomFields CutAtomLine(std::string_view Line) noexcept;

// Coordinates of atoms 1..63 (index 0 unused) as read. The divisions of the scaled ones wait
// for NormaliseCoords, one pass over the record, off the path that reads lines.
struct CoordWork {
    GridPoints Value;
    std::array<std::uint8_t, 64> Scaled;

    // Zero coordinates for atoms 1..NAtoms (the only ones read later): atoms whose lines are
    // missing stay at the origin.
    explicit CoordWork(std::int32_t NAtoms) noexcept {
        const std::int32_t last = NAtoms < 0 ? 0 : (NAtoms > 63 ? 63 : NAtoms);
        const std::size_t n = static_cast<std::size_t>(last) + 1;
        std::memset(Value.data(), 0, n * sizeof Value[0]);
        std::memset(Scaled.data(), 0, n);
    }

    void Set(std::int32_t K, const AtomFields& F) noexcept {
        Value[static_cast<std::size_t>(K)] = {F.X, F.Y, F.Z};
        Scaled[static_cast<std::size_t>(K)] = F.Scaled;
    }
    // Coordinate D (0..2) of atom K as if it had been read as a real number.
    double Read(std::int32_t K, int D) const noexcept {
        const double v = Value[static_cast<std::size_t>(K)][static_cast<std::size_t>(D)];
        const double q = v / 1.0e4;  // a choice, not a branch: the divisions overlap
        return ((Scaled[static_cast<std::size_t>(K)] >> D) & 1u) != 0 ? q : v;
    }
    // Turns the coordinates of atoms 1..NAtoms into the real numbers that Read gives.
    void Resolve(std::int32_t NAtoms) noexcept {
        for (std::int32_t k = 1; k <= NAtoms; ++k) {
            for (int d = 0; d < 3; ++d)
                Value[static_cast<std::size_t>(k)][static_cast<std::size_t>(d)] = Read(k, d);
            Scaled[static_cast<std::size_t>(k)] = 0;
        }
    }
};

// Stores element, isotope and charge of an atom line into Atom (coordinates are kept apart).
inline void StoreAtom(const AtomFields& F, CTElem& Atom) noexcept {
    const std::int32_t z = AtomicNumber(F.Symbol);
    Atom.AtNum = static_cast<std::uint8_t>(z);
    // Wraps modulo 256 (two's complement of the sum).
    Atom.AtWeight = static_cast<std::uint8_t>(static_cast<std::uint32_t>(IntAtWeight(z)) +
                                              static_cast<std::uint32_t>(F.MassDiff));
    Atom.Charge = ChargeFromCode(F.ChargeCode);
    // Charge code 4 stands for a doublet radical.
    Atom.Radical = F.ChargeCode == 4 ? 2 : 0;
    Atom.Valence = static_cast<std::uint8_t>(F.Valence);
}

// TCTab::MakeSymmetricConnections for lists without gaps (as EnterConn builds them on a
// cleared table): the same entries in the same slots, without visiting the empty slots.
void MirrorConnections(TAtomTable& Atoms, std::int32_t NAtoms) noexcept;
// After MirrorConnections: where a neighbour's full list could not take the mirrored entry,
// the bond is removed as TCTab::MakeConnection removes one (both lists, its stereo mark), so
// that every connection is named on both of its atoms. Returns the number of bonds removed.
std::int32_t DropOneSidedConnections(TCTab& Tab) noexcept;

// Places the coordinates read for atoms 1..NAtoms onto the drawing grid of the table
// (PlaceOnGrid, which tells the result).
inline std::int32_t NormaliseCoords(TAtomTable& Atoms, std::int32_t NAtoms, CoordWork& Coords,
                                    TGridMapping& Mapping) noexcept {
    Coords.Resolve(NAtoms < MaxAtoms ? NAtoms : MaxAtoms);
    return PlaceOnGrid(Atoms, NAtoms, Coords.Value, Mapping);
}

// "M  CHG", "M  RAD" and "M  ISO" lines of one record. The first line of each kind replaces
// the atom block's values of all atoms (charges and radicals become 0, masses the element's
// nominal mass) before its own entries are applied, as the format defines them to supersede
// the atom block.
struct PropertyLineState {
    bool ChargesReset = false;
    bool MassesReset = false;
};
enum class PropLine : std::uint8_t { Other, Applied, End };
// Applies one property line. End for "M  END".
PropLine ApplyPropertyLine(TAtomTable& Atoms, std::int32_t NAtoms, std::string_view Line,
                           PropertyLineState& State) noexcept;

}  // namespace qel::detail
