// Molfile and SD writers of a Molecule: V2000 with the coordinates as the Molecule holds them
// (four decimals, the digits a V2000 file gives), V3000 above 999 atoms or bonds or when asked.
#include <qel/elements.h>
#include <qel/molecule_io.h>
#include <qel/stereo.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "mdl_common.h"
#include "molecule_v3000.h"

namespace qel {

namespace {

void AppendF(std::string& out, const char* fmt, auto... args) {
    char buf[160];
    const int n = std::snprintf(buf, sizeof buf, fmt, args...);
    if (n > 0) out.append(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
}

// A header line: line breaks become blanks.
void AppendLine(std::string& out, std::string_view s) {
    const std::size_t from = out.size();
    out.append(s);
    for (std::size_t i = from; i < out.size(); ++i)
        if (out[i] == '\n' || out[i] == '\r') out[i] = ' ';
    out.push_back('\n');
}

// A coordinate in its ten columns: four decimals, or fewer where the value needs the room.
// False when not even a whole number fits.
bool FormatCoord(double v, char (&field)[16]) {
    for (int decimals = 4; decimals >= 0; --decimals) {
        const int n = std::snprintf(field, sizeof field, "%10.*f", decimals, v);
        if (n > 0 && n <= 10) return true;
    }
    return false;
}

// V2000 holds the molecule: at most 999 atoms and bonds, coordinates within their fields,
// stated hydrogen counts within the field's 0..4.
bool FitsV2000(const Molecule& Mol) {
    if (Mol.AtomCount() > 999 || Mol.BondCount() > 999) return false;
    char field[16];
    for (const MolAtom& a : Mol.Atoms()) {
        if (!FormatCoord(a.X, field) || !FormatCoord(a.Y, field) || !FormatCoord(a.Z, field))
            return false;
        if (a.StatedHydrogens > 4) return false;
    }
    return true;
}

// Hydrogen isotopes the input named "D" or "T" are named so again.
bool IsotopeSymbol(const MolAtom& a) {
    return (a.Flags & kAtomIsotopeSymbol) != 0 && a.Element == 1 &&
           (a.MassNumber == 2 || a.MassNumber == 3);
}

// An atom list the "M  ALS" line holds: "[A,B,...]" or "![...]", one to sixteen entries of
// one to three characters each.
bool IsAtomList(std::string_view Label) {
    if (!Label.empty() && Label.front() == '!') Label.remove_prefix(1);
    if (Label.size() < 3 || Label.front() != '[' || Label.back() != ']') return false;
    Label = Label.substr(1, Label.size() - 2);
    std::int32_t entries = 0;
    for (;;) {
        const std::size_t comma = Label.find(',');
        const std::string_view e = Label.substr(0, comma);
        if (e.empty() || e.size() > 3 || e.find_first_of(" \t") != e.npos || ++entries > 16)
            return false;
        if (comma == Label.npos) return true;
        Label.remove_prefix(comma + 1);
    }
}

// The symbol of an atom in the atom block; Alias is set when its label needs an "A" line.
std::string AtomSymbol(const Molecule& Mol, std::int32_t A, bool& Alias, bool& List) {
    const MolAtom& atom = Mol.Atom(A);
    Alias = List = false;
    const std::string_view label = Mol.AtomLabel(A);
    if (atom.Element != 0) {
        Alias = !label.empty();
        if (IsotopeSymbol(atom)) return atom.MassNumber == 2 ? "D" : "T";
        return CElemSymb(atom.Element);
    }
    if (label.empty()) return "*";
    if (IsAtomList(label)) {
        List = true;
        return "L";
    }
    // A label that would read back as an element, or not fit, goes into an alias line.
    const bool named = AtomicNumber(label) > 0 || label == "D" || label == "T";
    const bool plain = std::none_of(label.begin(), label.end(),
                                    [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
    if (!named && plain && label.size() <= 3) return std::string(label);
    Alias = true;
    return "R";
}

void AppendV2000(const Molecule& Mol, std::string& out) {
    const std::int32_t n = Mol.AtomCount();
    AppendF(out, "%3d%3d  0  0%3d  0  0  0  0  0999 V2000\n", n, Mol.BondCount(),
            Mol.ChiralFlag ? 1 : 0);
    bool anyAlias = false, anyList = false;
    for (std::int32_t a = 0; a < n; ++a) {
        const MolAtom& atom = Mol.Atom(a);
        char x[16], y[16], z[16];
        FormatCoord(atom.X, x);
        FormatCoord(atom.Y, y);
        FormatCoord(atom.Z, z);
        bool alias = false, list = false;
        const std::string symbol = AtomSymbol(Mol, a, alias, list);
        anyAlias = anyAlias || alias;
        anyList = anyList || list;
        std::int32_t code = detail::CodeFromCharge(atom.Charge);
        if (atom.Charge == 0 && atom.Radical == 2) code = 4;
        const auto parity = static_cast<std::int32_t>(atom.Stereo);
        const std::int32_t hcount = atom.StatedHydrogens >= 0 ? atom.StatedHydrogens + 1 : 0;
        AppendF(out, "%s%s%s %-3s 0%3d%3d%3d  0%3d  0  0  0%3d  0  0\n", x, y, z, symbol.c_str(),
                code, parity >= 1 && parity <= 3 ? parity : 0, hcount,
                static_cast<int>(atom.Valence),
                atom.MapNumber > 0 && atom.MapNumber <= 999 ? atom.MapNumber : 0);
    }
    for (const MolBond& b : Mol.Bonds()) {
        const auto stereo = static_cast<std::int32_t>(b.Stereo);
        AppendF(out, "%3d%3d%3d%3d\n", b.A + 1, b.B + 1, static_cast<int>(b.Order),
                stereo <= 6 ? stereo : 0);
    }
    // Charges, radicals and isotopes as property lines, eight entries to a line.
    auto propLines = [&](const char* key, auto value) {
        std::int32_t a = 0;
        for (;;) {
            std::int32_t picked[8], values[8], m = 0;
            for (; a < n && m < 8; ++a) {
                const std::int32_t v = value(Mol.Atom(a));
                if (v != 0) picked[m] = a + 1, values[m++] = v;
            }
            if (m == 0) return;
            AppendF(out, "M  %s%3d", key, m);
            for (std::int32_t i = 0; i < m; ++i) AppendF(out, " %3d %3d", picked[i], values[i]);
            out.push_back('\n');
        }
    };
    propLines("CHG", [](const MolAtom& a) { return std::int32_t{a.Charge}; });
    propLines("RAD", [](const MolAtom& a) { return std::int32_t{a.Radical}; });
    propLines("ISO",
              [](const MolAtom& a) { return IsotopeSymbol(a) ? 0 : std::int32_t{a.MassNumber}; });
    if (anyList) {
        for (std::int32_t a = 0; a < n; ++a) {
            bool alias = false, list = false;
            AtomSymbol(Mol, a, alias, list);
            if (!list) continue;
            std::string_view label = Mol.AtomLabel(a);
            const bool negated = label.front() == '!';
            label = label.substr(negated ? 2 : 1, label.size() - (negated ? 3 : 2));
            std::string entries;
            std::int32_t count = 0;
            while (!label.empty()) {
                const std::size_t comma = label.find(',');
                AppendF(entries, " %-3s", std::string(label.substr(0, comma)).c_str());
                ++count;
                label = comma == label.npos ? std::string_view() : label.substr(comma + 1);
            }
            AppendF(out, "M  ALS %3d%3d %c%s\n", a + 1, count, negated ? 'T' : 'F',
                    entries.c_str());
        }
    }
    if (anyAlias) {
        for (std::int32_t a = 0; a < n; ++a) {
            bool alias = false, list = false;
            AtomSymbol(Mol, a, alias, list);
            if (!alias) continue;
            AppendF(out, "A  %3d\n", a + 1);
            AppendLine(out, Mol.AtomLabel(a));
        }
    }
    out += "M  END\n";
}

bool SmilesSense(AtomStereo s) {
    return s == AtomStereo::Anticlockwise || s == AtomStereo::Clockwise;
}

// A configuration the molfile fields would lose: SMILES "@"/"@@" (no field holds them), or a
// 2D drawing whose centres have a parity but no wedge or hash.
bool NeedsStereoMarks(const Molecule& Mol) {
    bool parity = false;
    for (const MolAtom& a : Mol.Atoms()) {
        if (SmilesSense(a.Stereo)) return true;
        parity = parity || a.Stereo == AtomStereo::Odd || a.Stereo == AtomStereo::Even;
    }
    if (!parity || Mol.Dimension != 2) return false;
    for (const MolBond& b : Mol.Bonds())
        if (b.Stereo == BondStereo::Wedge || b.Stereo == BondStereo::Hash) return false;
    return true;
}

// Mol as written: where NeedsStereoMarks, a copy with the MDL parity of each centre that SMILES
// marks gave a configuration, and in a 2D drawing a wedge or hash for each specified centre
// the drawing leaves open (ChooseWedges), its narrow end first. The file's own wedges, hashes
// and parities are written as they are.
const Molecule& WithStereoMarks(const Molecule& Mol) {
    if (!NeedsStereoMarks(Mol)) return Mol;
    thread_local Molecule marked;
    thread_local StereoPerception stereo;
    thread_local std::vector<WedgeChoice> wedges;
    PerceiveStereo(Mol, stereo);
    ChooseWedges(Mol, stereo, wedges);
    marked = Mol;
    for (MolAtom& a : marked.Atoms())
        if (SmilesSense(a.Stereo)) a.Stereo = AtomStereo::None;
    for (const TetrahedralStereo& c : stereo.Centres)
        if (SmilesSense(Mol.Atom(c.Atom).Stereo)) marked.Atom(c.Atom).Stereo = MdlParity(c);
    for (const WedgeChoice& w : wedges) {
        const MolBond& b = Mol.Bond(w.Bond);
        marked.SetBondAtoms(w.Bond, w.Centre, b.A == w.Centre ? b.B : b.A);
        marked.Bond(w.Bond).Stereo = w.Mark;
    }
    return marked;
}

}  // namespace

void AppendMolfile(const Molecule& Given, std::string& Out, const MolfileWriteParams& Params) {
    const Molecule& Mol = WithStereoMarks(Given);
    AppendLine(Out, Mol.Name);
    if (Mol.Program.empty()) {
        AppendF(Out, "  qel               %s\n",
                Mol.Dimension == 3 ? "3D" : (Mol.Dimension == 2 ? "2D" : ""));
    } else {
        AppendLine(Out, Mol.Program);
    }
    AppendLine(Out, Mol.Comment);
    const bool v3000 = Params.Version == MolfileVersion::V3000 || !FitsV2000(Mol);
    if (v3000)
        detail::AppendV3000(Mol, Out);
    else
        AppendV2000(Mol, Out);
}

void AppendSDRecord(const Molecule& Mol, std::string& Out, const MolfileWriteParams& Params) {
    AppendMolfile(Mol, Out, Params);
    for (const MolDataItem& item : Mol.DataItems()) {
        if (item.Header.empty()) {
            Out += ">  <";
            Out += item.Name;
            Out += ">\n";
        } else {
            AppendLine(Out, item.Header);
        }
        // A value line that is blank would end the item early when read again.
        std::string_view v = item.Value;
        while (!v.empty()) {
            const std::size_t nl = v.find('\n');
            const std::string_view line = v.substr(0, nl);
            Out.append(line.empty() ? std::string_view(" ") : line);
            Out.push_back('\n');
            v = nl == v.npos ? std::string_view() : v.substr(nl + 1);
        }
        Out.push_back('\n');
    }
    Out += "$$$$\n";
}

}  // namespace qel
