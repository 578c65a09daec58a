// Helpers of the stereo tests: molecules built by hand, fixtures read through the molfile
// reader, and a summary of perceived configurations that does not depend on atom numbering.
#pragma once

#include <gtest/gtest.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <qel/stereo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace stereo_test {

struct BondSpec {
    std::int32_t A, B;
    std::uint8_t Order = 1;
    qel::BondStereo Stereo = qel::BondStereo::None;
};

inline qel::Molecule Build(
    std::initializer_list<std::uint8_t> Elements, std::initializer_list<BondSpec> Bonds,
    std::initializer_list<std::pair<std::int32_t, qel::AtomStereo>> Marks = {}) {
    qel::Molecule m;
    for (std::uint8_t z : Elements) {
        qel::MolAtom a;
        a.Element = z;
        m.AddAtom(a);
    }
    for (const BondSpec& b : Bonds) m.AddBond(b.A, b.B, b.Order, b.Stereo);
    for (const auto& [atom, mark] : Marks) m.Atom(atom).Stereo = mark;
    m.UpdateImplicitHydrogens();
    return m;
}

// tests/data/stereo/<Name>.mol through the molfile reader.
inline qel::Molecule ReadFixture(const std::string& Name) {
    const std::string path = std::string(QEL_TEST_DATA_DIR) + "/stereo/" + Name + ".mol";
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    qel::Molecule m;
    std::string error;
    EXPECT_TRUE(qel::ReadMolfile(text, m, &error)) << path << ": " << error;
    return m;
}

// Each unit by its atoms (in the base numbering, sorted) with its configuration: +1 / -1,
// 0 unspecified, 2 either. A centre's sense is that of its neighbours in ascending base
// number, hydrogen (atom or implicit) and lone pair last: +1 clockwise seen from the first.
// A double bond's is +1 trans, -1 cis for the lowest-numbered heavy substituent of each end.
using Summary = std::map<std::vector<std::int32_t>, int>;

inline bool OddPermutation(std::array<std::int32_t, 4> From,
                           const std::array<std::int32_t, 4>& To) {
    bool odd = false;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (From[j] == To[i]) {
                std::swap(From[i], From[j]);
                odd = !odd;
            }
    return odd;
}

// Label[a]: the base number of atom a (identity when empty).
inline Summary Summarise(const qel::Molecule& m, const std::vector<std::int32_t>& Label = {}) {
    const auto label = [&](std::int32_t a) {
        return Label.empty() ? a : Label[static_cast<std::size_t>(a)];
    };
    const auto heavy = [&](std::int32_t a) { return a >= 0 && m.AtomicNumber(a) != 1; };
    Summary out;
    const qel::StereoPerception p = qel::PerceiveStereo(m);
    for (const qel::TetrahedralStereo& c : p.Centres) {
        int v = c.State == qel::StereoState::Either ? 2 : 0;
        if (c.State == qel::StereoState::Specified) {
            std::array<std::int32_t, 4> mine{};
            for (int k = 0; k < 4; ++k)
                mine[k] = heavy(c.Neighbors[k]) ? label(c.Neighbors[k]) : 1 << 30;
            std::array<std::int32_t, 4> sorted = mine;
            std::sort(sorted.begin(), sorted.end());
            v = (c.Clockwise != OddPermutation(mine, sorted)) ? 1 : -1;
        }
        out[{label(c.Atom)}] = v;
    }
    for (const qel::DoubleBondStereo& d : p.DoubleBonds) {
        int v = d.State == qel::StereoState::Either ? 2 : 0;
        if (d.State == qel::StereoState::Specified) {
            bool trans = d.Trans;
            for (int e = 0; e < 2; ++e) {
                const std::int32_t end = d.Atoms[e], other = d.Atoms[1 - e];
                std::int32_t best = -1;
                for (std::int32_t k = 0; k < m.Degree(end); ++k) {
                    const std::int32_t nb = m.Neighbor(end, k);
                    if (nb != other && heavy(nb) && (best < 0 || label(nb) < label(best)))
                        best = nb;
                }
                if (best != d.Refs[e]) trans = !trans;  // ends have at most two substituents
            }
            v = trans ? 1 : -1;
        }
        std::vector<std::int32_t> key{label(d.Atoms[0]), label(d.Atoms[1])};
        std::sort(key.begin(), key.end());
        out[key] = v;
    }
    return out;
}

// Base atom a becomes atom Perm[a]; the bonds are listed in a random order, and those without
// a wedge or hash are turned round at random ("/" and "\" swapped when turned).
inline qel::Molecule Shuffle(const qel::Molecule& Base, const std::vector<std::int32_t>& Perm,
                             std::mt19937& Rng) {
    qel::Molecule m;
    m.Dimension = Base.Dimension;
    std::vector<qel::MolAtom> atoms(static_cast<std::size_t>(Base.AtomCount()));
    for (std::int32_t a = 0; a < Base.AtomCount(); ++a) atoms[Perm[a]] = Base.Atom(a);
    for (const qel::MolAtom& a : atoms) m.AddAtom(a);
    std::vector<qel::MolBond> bonds(Base.Bonds().begin(), Base.Bonds().end());
    std::shuffle(bonds.begin(), bonds.end(), Rng);
    for (qel::MolBond b : bonds) {
        std::int32_t x = Perm[b.A], y = Perm[b.B];
        using qel::BondStereo;
        const bool fixed = b.Stereo == BondStereo::Wedge || b.Stereo == BondStereo::Hash ||
                           b.Stereo == BondStereo::Either;
        if (!fixed && (Rng() & 1)) {
            std::swap(x, y);
            if (b.Stereo == BondStereo::Up)
                b.Stereo = BondStereo::Down;
            else if (b.Stereo == BondStereo::Down)
                b.Stereo = BondStereo::Up;
        }
        m.AddBond(x, y, b.Order, b.Stereo);
    }
    return m;
}

inline std::vector<std::int32_t> Inverse(const std::vector<std::int32_t>& Perm) {
    std::vector<std::int32_t> inv(Perm.size());
    for (std::size_t a = 0; a < Perm.size(); ++a)
        inv[static_cast<std::size_t>(Perm[a])] = static_cast<std::int32_t>(a);
    return inv;
}

}  // namespace stereo_test
