// The Python module's molecule: a structure that owns its table, with the record's data items
// and where it came from, and the calls the module offers on it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <qel/ctab.h>
#include <qel/io.h>

namespace qel::python {

struct AtomView {
    std::string Symbol;
    std::int32_t AtomicNumber = 0;
    std::int32_t Charge = 0;
    std::int32_t MassNumber = 0;
    double X = 0.0, Y = 0.0, Z = 0.0;
    std::string Cip;  // CIP descriptor: "R", "S", "r", "s" or ""
};

// The look of a picture: the publication options of the display control, or its own.
enum class Look { Publication, Classic };

// Bond (i, j, type) with 0-based atom indices, i < j.
using BondView = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

class Molecule {
public:
    Molecule();
    Molecule(std::unique_ptr<TCTab> Table, std::vector<SDDataItem> Items, std::int64_t Record,
             std::int64_t Offset);

    const TCTab& Table() const noexcept { return *FTable; }
    const std::vector<SDDataItem>& Items() const noexcept { return FItems; }
    std::int64_t Record() const noexcept { return FRecord; }
    std::int64_t Offset() const noexcept { return FOffset; }

    std::int32_t NumAtoms() const noexcept { return FTable->AtomsInTable(); }
    std::int32_t NumBonds() const noexcept;
    std::string Formula() const;  // Hill form
    // Current IUPAC standard atomic weights; none when an element has no standard weight.
    std::optional<double> Weight() const;
    // Less the electrons of a positive charge; none with an atom of no known element.
    std::optional<double> MonoisotopicMass() const;
    std::vector<AtomView> Atoms() const;
    std::vector<BondView> Bonds() const;
    // Smallest set of smallest rings, 0-based atom indices; Overflow tells that the list
    // stopped at its 100th ring.
    std::vector<std::vector<std::int32_t>> Rings(bool& Overflow) const;
    // Structure atoms (0-based) of the query atoms in query order, or nothing.
    // Aromatic compares bonds by aromaticity.
    std::optional<std::vector<std::int32_t>> Match(const Molecule& Query, bool Bonds,
                                                   bool Aromatic = false) const;
    std::vector<std::pair<std::string, std::int32_t>> Fragments() const;
    std::string MolBlock() const;
    // PNG bytes and SVG text of a Width x Height picture. A structure whose atoms all sit at
    // the origin is laid out in 2D for the picture (the molecule keeps its coordinates).
    std::vector<std::uint8_t> Png(std::int32_t Width, std::int32_t Height, Look Style) const;
    std::string Svg(std::int32_t Width, std::int32_t Height, Look Style) const;

    // A byte image of the molecule for pickling, and the molecule back from one (false when
    // the image is not one of this build).
    std::string Serialise() const;
    static bool Deserialise(const std::string& Image, Molecule& Out);

private:
    std::unique_ptr<TCTab> FTable;
    std::vector<SDDataItem> FItems;
    std::int64_t FRecord = 0;
    std::int64_t FOffset = -1;
};

}  // namespace qel::python
