// Molecule <-> TCTab: the 63-atom table for the classic API, filled from a Molecule and back.
#include <qel/elements.h>
#include <qel/molecule.h>

#include <cmath>
#include <limits>
#include <string>

#include "ctab/grid.h"
#include "ctab/tab_access.h"

namespace qel {

namespace {

// Stores Text in Reason when the caller passed one and returns false, so each check in ToCTab can
// return its result directly.
bool Refuse(std::string* Reason, std::string Text) {
    if (Reason != nullptr) *Reason = std::move(Text);
    return false;
}

}  // namespace

// Every check runs before Tab is touched, so a refused molecule leaves Tab exactly as it was and
// Reason names the first atom or bond that does not fit.
bool ToCTab(const Molecule& Mol, TCTab& Tab, std::string* Reason) {
    const std::int32_t n = Mol.AtomCount();
    if (n > MaxAtoms)
        return Refuse(Reason, "the molecule has " + std::to_string(n) + " atoms (a table holds " +
                                  std::to_string(MaxAtoms) + ")");
    for (std::int32_t a = 0; a < n; ++a) {
        if (Mol.Degree(a) > MaxConn)
            return Refuse(
                Reason, "atom " + std::to_string(a + 1) + " has " + std::to_string(Mol.Degree(a)) +
                            " neighbours (a table holds " + std::to_string(MaxConn) + ")");
        const MolAtom& atom = Mol.Atom(a);
        // The negated comparison also refuses NaN, because any comparison with NaN is false; the
        // table keeps coordinates as float.
        for (const double c : {atom.X, atom.Y, atom.Z})
            if (!(std::fabs(c) <= std::numeric_limits<float>::max()))
                return Refuse(Reason, "atom " + std::to_string(a + 1) +
                                          " has a coordinate beyond the range of the table");
        // The weight is stored in a byte (see the cast below), so larger mass numbers are refused
        // instead of wrapping.
        if (atom.MassNumber > 255)
            return Refuse(Reason, "atom " + std::to_string(a + 1) + " has mass number " +
                                      std::to_string(atom.MassNumber) +
                                      " (a table holds 1 to 255)");
    }
    for (const MolBond& b : Mol.Bonds()) {
        if (b.Order > 4)
            return Refuse(Reason, "bond " + std::to_string(b.A + 1) + "-" +
                                      std::to_string(b.B + 1) + " has the query type " +
                                      std::to_string(b.Order) + " (a table holds orders 1 to 4)");
        // When the bond found for this pair is not this one, an earlier bond already joins the
        // same two atoms.
        if (Mol.FindBond(b.A, b.B) != &b - Mol.Bonds().data())
            return Refuse(Reason, "atoms " + std::to_string(b.A + 1) + " and " +
                                      std::to_string(b.B + 1) + " are bound twice");
    }
    Tab.Clear();
    Tab.StrucName = Mol.Name;
    Tab.NAtoms = n;
    Tab.ChiralFlag = Mol.ChiralFlag;
    Tab.CoordUnit = Mol.CoordUnit;
    if (const std::int32_t cas = MoleculeCASNr(Mol); cas != 0) Tab.SetCASNr(FormatCASNr(cas));
    auto& atoms = detail::TabAccess::Atoms(Tab);
    detail::GridPoints xyz{};
    for (std::int32_t a = 0; a < n; ++a) {
        const MolAtom& src = Mol.Atom(a);
        // Table atoms are numbered from 1, so molecule atom a goes to slot a + 1.
        CTElem& e = atoms[a + 1];
        e.AtNum = src.Element;
        // A mass number of 0 is stored as the element's nominal weight; FromCTab turns that weight
        // back into 0.
        e.AtWeight = static_cast<std::uint8_t>(src.MassNumber != 0 ? src.MassNumber
                                                                   : IntAtWeight(src.Element));
        e.Charge = src.Charge;
        e.Radical = src.Radical;
        e.Valence = src.Valence;
        xyz[static_cast<std::size_t>(a) + 1] = {src.X, src.Y, src.Z};
    }
    for (const MolBond& b : Mol.Bonds()) Tab.EnterConn(b.A + 1, b.B + 1, b.Order);
    // EnterConn above records each bond from one side only. This pass adds the missing reverse
    // entries, with the same type, and stops at the first empty slot, which ends an atom's list.
    for (std::int32_t a = 1; a <= n; ++a) {
        // Bonds in both lists, as the readers leave them.
        for (std::int32_t k = 1; k <= MaxConn; ++k) {
            const std::int32_t nb = atoms[a].ConnTo[k];
            if (nb == 0) break;
            if (Tab.CheckConnect(nb, a) == 0) Tab.EnterConn(nb, a, atoms[a].TypConn[k]);
        }
    }
    for (const MolBond& b : Mol.Bonds()) {
        // Only these four codes are carried into the table; any other stereo value is dropped.
        const auto code = static_cast<std::uint8_t>(b.Stereo);
        if (code == 1 || code == 3 || code == 4 || code == 6)
            detail::TabAccess::PutStereo(Tab, b.A + 1, b.B + 1, code);
    }
    // Without coordinates the atoms stay at zero and no grid mapping is placed.
    if (Mol.Dimension != 0) detail::PlaceOnGrid(atoms, n, xyz, Tab.GridMapping);
    Tab.Changed();
    return true;
}

void FromCTab(const TCTab& Tab, Molecule& Mol) {
    Mol.Clear();
    Mol.Name = Tab.StrucName;
    Mol.ChiralFlag = Tab.ChiralFlag;
    Mol.CoordUnit = Tab.CoordUnit;
    const std::int32_t n = Tab.AtomsInTable();
    const TGridMapping& map = Tab.GridMapping;
    bool flat = true, any = false;
    for (std::int32_t a = 1; a <= n; ++a) {
        const CTElem& e = Tab.AtomRef(a);
        MolAtom atom;
        atom.Element = e.AtNum;
        atom.MassNumber = e.AtNum != 0 && e.AtWeight != IntAtWeight(e.AtNum) ? e.AtWeight : 0;
        atom.Charge = e.Charge;
        atom.Radical = e.Radical;
        atom.Valence = e.Valence;
        double c[3];
        for (int d = 0; d < 3; ++d) {
            const double g = e.Coords[d + 1];
            // This reverses the grid mapping. For example, with Scale 10, Offset 1.2 and grid
            // value 15, the result is 15 / 10 + 1.2 = 2.7. A zero scale puts every atom on the
            // offset, and without a mapping the grid numbers are used as they stand.
            c[d] = map.Present && map.Scale != 0.0 ? g / map.Scale + map.Offset[d + 1]
                                                   : (map.Present ? map.Offset[d + 1] : g);
        }
        atom.X = c[0];
        atom.Y = c[1];
        atom.Z = c[2];
        any = any || c[0] != 0.0 || c[1] != 0.0 || c[2] != 0.0;
        flat = flat && c[2] == 0.0;
        Mol.AddAtom(atom);
    }
    for (std::int32_t a = 1; a <= n; ++a) {
        const CTElem& e = Tab.AtomRef(a);
        for (const CTConn c : e.Connections()) {
            const std::int32_t b = c.Atom;
            // Each bond once: from its lower atom, or from the one atom that lists it.
            if (b < 1 || b > n || b == a || (b < a && Tab.CheckConnect(b, a) != 0)) continue;
            std::uint8_t code = Tab.GetBondStereo(a, b);
            std::int32_t from = a, to = b;
            // Stereo is kept in one direction. When only b→a carries it, the bond is turned so
            // that it starts at b and the code keeps its meaning.
            if (code == 0 && Tab.GetBondStereo(b, a) != 0) {
                code = Tab.GetBondStereo(b, a);
                from = b;
                to = a;
            }
            Mol.AddBond(from - 1, to - 1, static_cast<std::uint8_t>(c.Type),
                        static_cast<BondStereo>(code));
        }
    }
    // The dimension is 0 when every coordinate is zero, 2 when every z is zero, and 3 otherwise.
    Mol.Dimension = any ? (flat ? 2 : 3) : 0;
    // Implicit hydrogens are recomputed only once all bonds are present.
    Mol.UpdateImplicitHydrogens();
}

}  // namespace qel
