// The Python module's molecule: a qel::Molecule of any size with the record it came from, and
// the 63-atom table made from it on demand for the calls that still work on the table.
#pragma once

#include <qel/ctab.h>
#include <qel/molecule.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace qel::python {

struct AtomView {
    std::string Symbol;
    std::int32_t AtomicNumber = 0;
    std::int32_t Charge = 0;
    std::int32_t MassNumber = 0;
    std::int32_t ImplicitHydrogens = 0;
    double X = 0.0, Y = 0.0, Z = 0.0;
    std::string Cip;  // CIP descriptor: "R", "S", "r", "s" or ""
};

// Bond (i, j, type) with 0-based atom indices, i < j.
using BondView = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

class Molecule {
  public:
    Molecule();
    Molecule(qel::Molecule Mol, std::int64_t Record, std::int64_t Offset);

    const qel::Molecule& Mol() const noexcept { return *FMol; }
    std::int64_t Record() const noexcept { return FRecord; }
    std::int64_t Offset() const noexcept { return FOffset; }

    std::int32_t NumAtoms() const noexcept { return FMol->AtomCount(); }
    std::int32_t NumBonds() const noexcept { return FMol->BondCount(); }
    std::string Formula() const;  // Hill form with the charge
    // Current IUPAC standard atomic weights; none when an element has no standard weight.
    std::optional<double> Weight() const;
    // Less the electrons of a positive charge; none with an atom of no known element.
    std::optional<double> MonoisotopicMass() const;
    std::vector<AtomView> Atoms() const;
    std::vector<BondView> Bonds() const;
    // The molfile (V3000 when asked, or where V2000 cannot hold the molecule).
    std::string MolBlock(bool V3000) const;

    // The molecule as a 63-atom table, made on the first call and kept; nullptr when the table
    // cannot hold it, with the reason (ToCTab's) in Reason. Safe from several threads.
    const TCTab* Table(std::string* Reason = nullptr) const;

    // A byte image of the molecule for pickling, and the molecule back from one (false when
    // the image is not one of this build).
    std::string Serialise() const;
    static bool Deserialise(const std::string& Image, Molecule& Out);

  private:
    struct TableCache {
        std::once_flag Once;
        std::unique_ptr<TCTab> Table;  // null when the molecule does not fit
        std::string Reason;
    };
    std::shared_ptr<const qel::Molecule> FMol;  // shared by copies: a molecule never changes
    std::shared_ptr<TableCache> FCache;
    std::int64_t FRecord = 0;
    std::int64_t FOffset = -1;
};

// ---- calls on the table ------------------------------------------------------------------
// Smallest set of smallest rings, 0-based atom indices; Overflow tells that the list stopped at
// its 100th ring.
std::vector<std::vector<std::int32_t>> TableRings(const TCTab& Tab, bool& Overflow);
// Structure atoms (0-based) of the query atoms in query order, or nothing. Aromatic compares
// bonds by aromaticity.
std::optional<std::vector<std::int32_t>> TableMatch(const TCTab& Structure, const TCTab& Query,
                                                    bool Bonds, bool Aromatic);
std::vector<std::pair<std::string, std::int32_t>> TableFragments(const TCTab& Tab);
// PNG bytes and SVG text of a Width x Height picture. A structure whose atoms all sit at the
// origin is laid out in 2D for the picture (the molecule keeps its coordinates).
// Gives Mol a 2D layout made on its table (a molecule the table holds): the table's layout
// scaled to bonds of 1.5 on average. False when Mol has fewer than two atoms or no table.
bool LayOut2D(qel::Molecule& Mol);

}  // namespace qel::python
