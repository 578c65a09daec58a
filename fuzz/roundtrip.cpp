// Fuzz target: every good table that the structure reader takes from the input is written by
// each writer and read back through the structure reader, and must come back as it was:
//   - SD record (with the record's data items): the whole table, CAS number and the names
//     of the data items included (coordinates to the molfile writer's four decimals, taken
//     back onto the drawing grid; neighbour order except where no bond block can keep it);
//   - molfile: the same but the CAS number;
//   - CONTAB: every field but the CAS number and the flag byte, coordinates exactly;
//   - CTABG: as CONTAB with x and y only and, when no atom has more than eight neighbours,
//     the neighbour slots.
// The MDL writers are checked on tables read from MDL records (a clear-text table may hold
// what a molfile cannot: bond types above 4, coordinates off the grid).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <qel/qel.h>

#include "io/bond_lines.h"
#include "table_compare.h"

namespace {

using qel_fuzz::Check;

// The one record of Text through the structure reader as Format.
const qel::TCTab& ReadBack(qel::TCTab& tab, const std::string& text, qel::StructureFormat format,
                           qel::SDRecord& rec, const std::string& where) {
    qel::StructureReaderParams p;
    p.Format = format;
    p.SD.CollectDataItems = true;
    qel::StructureReader reader(std::string_view(text), p);
    Check(reader.ReadNext(tab, rec), where + ": nothing read back");
    Check(rec.Good, where + ": read back as bad: " + rec.Problem + " (line " +
                        std::to_string(rec.ProblemLine) + ")\n" + text);
    qel::TCTab rest;
    qel::SDRecord more;
    Check(!reader.ReadNext(rest, more), where + ": more than one record read back");
    return tab;
}

template <typename Write>
std::string Written(Write write) {
    std::ostringstream out;
    qel::TextFile f(out);
    write(f);
    f.Flush();
    return out.str();
}

bool AtMostEightNeighbours(const qel::TCTab& t) {
    for (int i = 1; i <= t.AtomsInTable(); ++i) {
        int n = 0;
        for (std::uint8_t c : t.AtomRef(i).ConnTo) n += c != 0;
        if (n > 8) return false;
    }
    return true;
}

// True when the MDL writers' bond lines rebuild every neighbour list slot for slot. Some tables
// have no such order (a file that listed a bond from both of its atoms, possibly with a stereo
// mark that pins the side); the writers then keep the neighbours and bond types, not their
// order. That an order is found whenever a bond block without such repeats gave the table is
// tested on random bond blocks in tests/io/bond_lines_test.cpp.
bool ListsKept(const qel::TCTab& t) {
    qel::detail::BondLine lines[qel::MaxAtoms * qel::MaxConn];
    bool kept = false;
    qel::detail::CollectBondLines(t, lines, &kept);
    return kept;
}

// How far a coordinate on the drawing grid may move through the molfile writer and back: the
// writer scales the mean bond length to 1.5 and keeps four decimals; the reader puts the
// extents back on the grid, so a small written extent carries its rounding into the scale.
float MolfileTolerance(const qel::TCTab& t) {
    double sum = 0;
    int bonds = 0;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int i = 1; i <= t.AtomsInTable(); ++i) {
        const qel::CTElem& a = t.AtomRef(i);
        for (int d = 0; d < 3; ++d) {
            lo[d] = std::min(lo[d], double(a.Coords[d + 1]));
            hi[d] = std::max(hi[d], double(a.Coords[d + 1]));
        }
        for (std::uint8_t j : a.ConnTo) {
            if (j <= i || j > t.AtomsInTable()) continue;
            const qel::CTElem& b = t.AtomRef(j);
            double q = 0;
            for (int d = 1; d <= 3; ++d) {
                const double delta = double(a.Coords[d]) - b.Coords[d];
                q += delta * delta;
            }
            sum += std::sqrt(q);
            ++bonds;
        }
    }
    // A grid held to the 32767 limit keeps the shape but not always the scale: an axis that
    // rounded to one line reads back at the other axis's scale. Not compared then.
    // The extents start at -1e10 and 1e10, so a structure beyond them (file coordinates that no
    // ten-column field holds, such as "99e9") lies on the grid away from 0; written at the grid's
    // numbers, it reads back from 0. Not compared either.
    for (int d = 0; d < 3; ++d) {
        if (hi[d] - lo[d] >= 32767.0 || (t.AtomsInTable() > 0 && lo[d] != 0.0)) return 1e30f;
    }
    const double f = bonds > 0 && sum > 0 ? 1.5 * bonds / sum : 1.0;
    double smallest = 1e300;
    for (int d = 0; d < 3; ++d) {
        const double written = (hi[d] - lo[d]) * f;
        if (written >= 1e-4) smallest = std::min(smallest, written);
    }
    return smallest > 1e299 ? 1.0f : static_cast<float>(1.0 + 32767.0 * 1.5e-4 / smallest);
}

void RoundTrip(const qel::TCTab& t, const qel::SDRecord& rec, bool fromMdl) {
    const std::string where = "record " + std::to_string(rec.Index);
    qel::SDRecord back;
    qel::TCTab u;
    if (fromMdl) {
        qel_fuzz::Keep mdl;
        mdl.Attrib = false;
        mdl.CoordTolerance = MolfileTolerance(t);
        mdl.SlotOrder = ListsKept(t);
        const std::string sd = Written([&](qel::TextFile& f) {
            qel::WriteSDRecord(t, f, nullptr, rec.DataItems);
        });
        // A table without a CAS number may gain one from a CAS_RN item whose header the
        // reader did not take as one (">CAS_RN"): the item is written back as "> <CAS_RN>".
        mdl.Cas = t.CASNrValue() != 0;
        qel_fuzz::CompareTables(
            t, ReadBack(u, sd, qel::StructureFormat::SDFile, back, where + " SD"), mdl,
            where + " SD");
        // The items come back as written: the CAS number first when the table has one.
        std::vector<qel::SDDataItem> items;
        if (t.CASNrValue() != 0) items.push_back({"CAS_RN", t.GetCASNr()});
        for (const qel::SDDataItem& item : rec.DataItems) {
            std::string upper = item.Name;
            for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
            const bool casItem = upper == "CAS_RN" || upper == "CASREGNR";
            if (!(casItem && t.CASNrValue() != 0)) items.push_back(item);
        }
        Check(back.DataItems.size() == items.size(), where + " SD: data item count");
        for (std::size_t k = 0; k < items.size(); ++k) {
            // A name is read up to its first '>' (a loose header such as ">>" names ">").
            const std::string& name = items[k].Name;
            Check(back.DataItems[k].Name == name.substr(0, name.find('>')),
                  where + " SD: data item name");
        }

        mdl.Cas = false;
        const std::string mol = Written([&](qel::TextFile& f) {
            std::string name;
            t.WriteToMDLMolFile(f, name, "fuzz", 0, "round trip");
        });
        qel_fuzz::CompareTables(t, ReadBack(u, mol, qel::StructureFormat::MolFile, back,
                                            where + " molfile"),
                                mdl, where + " molfile");
    }

    qel_fuzz::Keep clear;
    clear.Cas = false;
    clear.Flag = false;
    const std::string contab = Written([&](qel::TextFile& f) { t.WriteToClearTextFile(f); });
    qel_fuzz::CompareTables(
        t, ReadBack(u, contab, qel::StructureFormat::ClearText, back, where + " CONTAB"), clear,
        where + " CONTAB");

    if (!AtMostEightNeighbours(t)) return;
    clear.Axes = 2;
    const std::string ctabg =
        Written([&](qel::TextFile& f) { t.WriteToMolConnXFile(7, f); });
    qel_fuzz::CompareTables(t, ReadBack(u, ctabg, qel::StructureFormat::ClearTextCTABG, back,
                                        where + " CTABG"),
                            clear, where + " CTABG");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    qel::StructureReaderParams p;
    p.SD.CollectDataItems = true;
    qel::StructureReader reader(std::string_view(text), p);
    const bool mdl = reader.Format() == qel::StructureFormat::SDFile ||
                     reader.Format() == qel::StructureFormat::MolFile;
    qel::TCTab tab;
    qel::SDRecord rec;
    // A few records are enough: each is checked on its own.
    for (int n = 0; n < 4 && reader.ReadNext(tab, rec); ++n) {
        if (rec.Good) RoundTrip(tab, rec, mdl);
    }
    return 0;
}
