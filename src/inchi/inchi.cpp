// Standard InChI through the IUPAC InChI library (built with QEL_HAVE_INCHI), or the answer
// that it is not built.
#include <qel/elements.h>
#include <qel/inchi.h>

#include <cmath>
#include <string>
#include <vector>

#ifdef QEL_HAVE_INCHI
#include <inchi_api.h>

#include <cstring>
#include <mutex>
#endif

namespace qel {

#ifdef QEL_HAVE_INCHI

namespace {

// A count above this is refused, so at most 1023 atoms reach the library.
constexpr std::int32_t kMaxInChIAtoms = 1023;  // the library takes fewer than 1024
// Degree is counted at both ends of every bond. The limit also bounds each atom's bond slots in
// ComputeInChI, where a bond is stored only at its first atom.
constexpr std::int32_t kMaxInChIBonds = 20;    // bonds per atom (the library's MAXVAL)

// Only Status and Message are set; InChI and Key keep their defaults.
TInChIResult Refuse(std::string Why) {
    TInChIResult r;
    r.Status = InChIStatus::Error;
    r.Message = std::move(Why);
    return r;
}

// Messages number atoms and bonds from 1, while the input indexes them from 0.
std::string AtomText(std::size_t a) { return "atom " + std::to_string(a + 1); }

// The reason the library cannot take the input, or "" when it can.
std::string Check(const TInChIInput& In) {
    // Checks run in order and the first problem found is returned. ComputeInChI depends on them:
    // the element range keeps CElemSymb valid, and the byte ranges match the S_CHAR casts made
    // later.
    const std::size_t n = In.Atoms.size();
    if (n == 0) return "the structure has no atoms";
    if (n > static_cast<std::size_t>(kMaxInChIAtoms))
        return "more than " + std::to_string(kMaxInChIAtoms) + " atoms";
    for (std::size_t a = 0; a < n; ++a) {
        const TInChIAtom& at = In.Atoms[a];
        if (at.AtNum < 1 || at.AtNum > NumElements) return AtomText(a) + " has no element";
        if (at.Charge < -127 || at.Charge > 127) return AtomText(a) + ": charge out of range";
        if (at.Radical < 0 || at.Radical > 3) return AtomText(a) + ": radical code out of range";
        if (at.ImplicitH < 0 || at.ImplicitH > 127)
            return AtomText(a) + ": hydrogen count out of range";
        if (at.MassNumber < 0 || at.MassNumber > 9999)
            return AtomText(a) + ": mass number out of range";
        if (!std::isfinite(at.X) || !std::isfinite(at.Y) || !std::isfinite(at.Z))
            return AtomText(a) + ": coordinate not finite";
    }
    // seen[lo] lists the higher-indexed partners already bonded to lo. So a repeat in either
    // direction is caught: bonds (3,5) and (5,3) both look in seen[3] for 5.
    std::vector<std::int32_t> degree(n, 0);
    std::vector<std::vector<std::int32_t>> seen(n);
    for (std::size_t k = 0; k < In.Bonds.size(); ++k) {
        const TInChIBond& b = In.Bonds[k];
        const std::string bond = "bond " + std::to_string(k + 1);
        if (b.A < 0 || b.B < 0 || static_cast<std::size_t>(b.A) >= n ||
            static_cast<std::size_t>(b.B) >= n)
            return bond + " names a missing atom";
        if (b.A == b.B) return bond + " joins an atom to itself";
        if (b.Order < 1 || b.Order > 4) return bond + ": order out of range";
        const std::int32_t lo = b.A < b.B ? b.A : b.B, hi = b.A < b.B ? b.B : b.A;
        for (std::int32_t other : seen[static_cast<std::size_t>(lo)])
            if (other == hi) return bond + " joins two atoms that are bonded already";
        seen[static_cast<std::size_t>(lo)].push_back(hi);
        for (std::int32_t end : {b.A, b.B})
            if (++degree[static_cast<std::size_t>(end)] > kMaxInChIBonds)
                return AtomText(static_cast<std::size_t>(end)) + " has more than " +
                       std::to_string(kMaxInChIBonds) + " bonds";
    }
    return {};
}

std::mutex gInChILock;  // the library keeps state between and during calls

// MDL codes 1 (up), 6 (down) and 4 (either) are kept only on single bonds, and 3 only on double
// bonds. Any other code, or a code on another order, gives no stereo.
S_CHAR StereoCode(const TInChIBond& b) {
    switch (b.Stereo) {
        case 1:
            return b.Order == 1 ? INCHI_BOND_STEREO_SINGLE_1UP : INCHI_BOND_STEREO_NONE;
        case 4:
            return b.Order == 1 ? INCHI_BOND_STEREO_SINGLE_1EITHER : INCHI_BOND_STEREO_NONE;
        case 6:
            return b.Order == 1 ? INCHI_BOND_STEREO_SINGLE_1DOWN : INCHI_BOND_STEREO_NONE;
        case 3:
            return b.Order == 2 ? INCHI_BOND_STEREO_DOUBLE_EITHER : INCHI_BOND_STEREO_NONE;
        default:
            return INCHI_BOND_STEREO_NONE;
    }
}

// Orders 1 to 4 are allowed by Check; order 1 falls to the default, single.
S_CHAR BondType(std::int32_t Order) {
    switch (Order) {
        case 2:
            return INCHI_BOND_TYPE_DOUBLE;
        case 3:
            return INCHI_BOND_TYPE_TRIPLE;
        case 4:
            return INCHI_BOND_TYPE_ALTERN;
        default:
            return INCHI_BOND_TYPE_SINGLE;
    }
}

// Trailing blanks and line breaks are removed; a null pointer gives an empty string.
std::string Trimmed(const char* s) {
    std::string t = s != nullptr ? s : "";
    while (!t.empty() && (t.back() == ' ' || t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
}

}  // namespace

bool InChIAvailable() noexcept { return true; }

TInChIResult ComputeInChI(const TInChIInput& In) {
    if (std::string why = Check(In); !why.empty()) return Refuse(std::move(why));
    std::vector<inchi_Atom> atoms(In.Atoms.size());
    for (std::size_t a = 0; a < In.Atoms.size(); ++a) {
        const TInChIAtom& src = In.Atoms[a];
        inchi_Atom& dst = atoms[a];
        // Zeroing starts num_bonds at 0 and leaves every field not set below at 0.
        std::memset(&dst, 0, sizeof dst);
        dst.x = src.X;
        dst.y = src.Y;
        dst.z = src.Z;
        const std::string symbol = CElemSymb(src.AtNum);
        // The terminator is copied too.
        std::memcpy(dst.elname, symbol.c_str(), symbol.size() + 1);  // at most 2 letters
        dst.num_iso_H[0] = static_cast<S_CHAR>(src.ImplicitH);
        dst.isotopic_mass = static_cast<AT_NUM>(src.MassNumber);
        dst.radical = static_cast<S_CHAR>(src.Radical);
        dst.charge = static_cast<S_CHAR>(src.Charge);
    }
    // Each bond once, in the list of its first atom; the stereo mark begins there.
    for (const TInChIBond& b : In.Bonds) {
        inchi_Atom& at = atoms[static_cast<std::size_t>(b.A)];
        at.neighbor[at.num_bonds] = static_cast<AT_NUM>(b.B);
        at.bond_type[at.num_bonds] = BondType(b.Order);
        at.bond_stereo[at.num_bonds] = StereoCode(b);
        ++at.num_bonds;
    }
    // A writable array is used because the input's options field is a non-const pointer. The
    // options ask for no auxiliary information and a 60-second time limit.
    char options[] = "-AuxNone -W60";
    inchi_Input input{};
    input.atom = atoms.data();
    input.stereo0D = nullptr;
    input.szOptions = options;
    input.num_atoms = static_cast<AT_NUM>(atoms.size());
    input.num_stereo0D = 0;

    TInChIResult r;
    // The lock lasts until the function returns, covering generation, freeing and the key.
    std::lock_guard<std::mutex> hold(gInChILock);
    inchi_Output out{};
    const int rc = GetStdINCHI(&input, &out);
    // The message is copied before FreeStdINCHI releases the output's strings.
    r.Message = Trimmed(out.szMessage);
    // Only the OK and warning codes with an InChI present give a result. Otherwise the library's
    // message is kept, or a fallback naming the code is used.
    if ((rc == inchi_Ret_OKAY || rc == inchi_Ret_WARNING) && out.szInChI != nullptr) {
        r.InChI = out.szInChI;
        r.Status = rc == inchi_Ret_WARNING ? InChIStatus::Warning : InChIStatus::Ok;
    } else if (r.Message.empty()) {
        r.Message = "the InChI library made no InChI (code " + std::to_string(rc) + ")";
    }
    FreeStdINCHI(&out);
    if (!r.InChI.empty()) {
        char key[32] = {};
        const int krc = GetStdINCHIKeyFromStdINCHI(r.InChI.c_str(), key);
        if (krc != INCHIKEY_OK) {
            // A key failure makes the whole result an error, even though an InChI was made.
            return Refuse("the InChI library made no InChIKey (code " + std::to_string(krc) +
                          ") for " + r.InChI);
        }
        r.Key = key;
    }
    // The message is kept only for warnings; a clean result carries none.
    if (r.Status == InChIStatus::Ok) r.Message.clear();
    return r;
}

#else

bool InChIAvailable() noexcept { return false; }

// The input is ignored; the result always says the library is not built.
TInChIResult ComputeInChI(const TInChIInput&) {
    TInChIResult r;
    r.Status = InChIStatus::NotBuilt;
    r.Message = "InChI support not built (qel was configured without the IUPAC InChI library)";
    return r;
}

#endif

}  // namespace qel
