// MDL connection-table block and molfile readers (text file and stream variants), and the
// routine that applies a record's "M  CHG"/"M  ISO" property lines.
#include <string>
#include <string_view>

#include <qel/ctab.h>
#include <qel/io.h>
#include <qel/streams.h>
#include <qel/textfile.h>

#include "line_cursor.h"
#include "mdl_common.h"

namespace qel {

namespace detail {

namespace {

// Reads a block whose counts line comes first. Lines are cut by fixed columns; the block ends
// after its last bond line, and nothing beyond it is read.
template <typename Source>
bool ReadCTabBlock(TCTab& Tab, Source& Src) {
    std::string_view line;
    if (!Src.ReadLine(line)) line = {};
    const std::int32_t a = FieldInt(Columns(line, 1, 3));
    const std::int32_t b = FieldInt(Columns(line, 4, 6));
    if (a < 1 || a > MaxAtoms) return false;

    bool result = true;
    const bool chiral = ChiralFlagOf(line);
    Tab.Clear();
    Tab.NAtoms = a;
    Tab.ChiralFlag = chiral;
    auto& atoms = TabAccess::Atoms(Tab);
    CoordWork xyz(a);

    for (std::int32_t k = 1; k <= a && !Src.AtEnd(); ++k) {
        if (!Src.ReadLine(line)) break;
        const AtomFields f = CutAtomLine(line);
        xyz.Set(k, f);
        StoreAtom(f, atoms[k]);
    }

    bool complete = b <= 0;
    for (std::int32_t j = 1; j <= b && !Src.AtEnd(); ++j) {
        if (!Src.ReadLine(line)) break;
        const std::int32_t first = FieldInt(Columns(line, 1, 3));
        const std::int32_t second = FieldInt(Columns(line, 4, 6));
        std::int32_t t = FieldInt(Columns(line, 7, 9));
        if (t > 4 || t < 0) {  // query bond types (and negative junk) load as single bonds
            result = false;
            t = 1;
        }
        // A bond must join two different atoms of the block; anything else would leave
        // neighbours in the table that are no atoms of it.
        if (first >= 1 && first <= a && second >= 1 && second <= a && first != second) {
            Tab.EnterConn(first, second, t);
            const std::uint8_t stereo = BondStereoOf(line);
            if (stereo != 0 && Tab.CheckConnect(first, second) != 0)
                TabAccess::PutStereo(Tab, first, second, stereo);
        }
        if (j == b) complete = true;
    }

    if (complete) {
        MirrorConnections(atoms, Tab.NAtoms);
        DropOneSidedConnections(Tab);
        NormaliseCoords(atoms, a, xyz, Tab.GridMapping);
    }
    return result;
}

template <typename Source>
bool ReadMolFile(TCTab& Tab, Source& Src) {
    std::string name;
    std::string_view line;
    if (Src.ReadLine(line)) name.assign(line);
    Src.ReadLine(line);
    Src.ReadLine(line);
    const bool result = ReadCTabBlock(Tab, Src);
    Tab.StrucName = std::move(name);
    return result;
}

}  // namespace

}  // namespace detail

using detail::LineReaderSource;
using detail::TextFileSource;

bool TCTab::ReadFromMDLCTabFile(TextFile& F) {
    TextFileSource src(F);
    return detail::ReadCTabBlock(*this, src);
}

bool TCTab::ReadFromMDLCTabStream(TStream& S) {
    LineReader reader(S);
    LineReaderSource src(reader);
    const bool result = detail::ReadCTabBlock(*this, src);
    reader.SyncStream();
    return result;
}

bool TCTab::ReadFromMDLMolFile(TextFile& F) {
    TextFileSource src(F);
    return detail::ReadMolFile(*this, src);
}

bool TCTab::ReadFromMDLMolStream(TStream& S) {
    LineReader reader(S);
    LineReaderSource src(reader);
    const bool result = detail::ReadMolFile(*this, src);
    reader.SyncStream();
    return result;
}

bool ReadMDLPropertyLines(TCTab& Tab, TextFile& F) {
    auto& atoms = detail::TabAccess::Atoms(Tab);
    detail::PropertyLineState state;
    bool applied = false;
    bool ended = false;
    std::string_view line;
    while (F.ReadLnView(line)) {
        const auto kind = detail::ApplyPropertyLine(atoms, Tab.NAtoms, line, state);
        if (kind == detail::PropLine::End) {
            ended = true;
            break;
        }
        if (kind == detail::PropLine::Applied) applied = true;
        if (IsSDRecordEnd(line)) break;
    }
    if (applied) Tab.Changed();
    return ended;
}

}  // namespace qel
