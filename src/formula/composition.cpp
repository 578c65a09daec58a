// The formula, weight and monoisotopic mass of a structure from its atoms.
#include <qel/elements.h>
#include <qel/formula.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace qel {

namespace {

// The mass number an atom's label stands for: 0 when it names no isotope of its own.
std::int32_t Label(std::int32_t AtNum, std::int32_t MassNum) noexcept {
    return MassNum == IntAtWeight(AtNum) || MassNum < 0 ? 0 : MassNum;
}

void Add(TComposition& C, std::int32_t AtNum, std::int32_t MassNum, std::int64_t Count) {
    if (Count <= 0) return;
    for (auto& e : C.Entries) {
        if (e.AtNum == AtNum && e.MassNum == MassNum) {
            e.Count += Count;
            return;
        }
    }
    C.Entries.push_back({AtNum, MassNum, Count});
}

// Masses are summed exactly in units of 1e-12 u, each tabulated value taken as the decimal it
// was written as, so that a sum is the double nearest to the exact decimal result and prints
// as such (aspirin 180.159, not 180.15900000000002).
__extension__ using Wide = __int128;

class DecimalSum {
  public:
    void Add(double Each, std::int64_t Count) noexcept {
        FSum += static_cast<Wide>(std::llround(Each * 1e12)) * Count;
    }
    double Value() const noexcept { return static_cast<double>(FSum) / 1e12; }

  private:
    Wide FSum = 0;
};

// Mass of one atom of an isotope; an isotope the table does not hold weighs its mass number.
double IsotopeOrMassNumber(std::int32_t AtNum, std::int32_t MassNum) noexcept {
    const double m = IsotopeMass(AtNum, MassNum);
    return m != 0.0 ? m : static_cast<double>(MassNum);
}

std::string Symbol(const TComposition::Entry& e) {
    if (e.MassNum == 0) return CElemSymb(e.AtNum);
    if (e.AtNum == 1 && e.MassNum == 2) return "D";
    if (e.AtNum == 1 && e.MassNum == 3) return "T";
    return "[" + std::to_string(e.MassNum) + CElemSymb(e.AtNum) + "]";
}

}  // namespace

TComposition ComposeAtoms(std::span<const TFormulaAtom> Atoms) {
    TComposition c;
    std::int64_t implicitH = 0;
    for (const TFormulaAtom& a : Atoms) {
        c.Charge += a.Charge;
        implicitH += std::max(a.ImplicitH, 0);
        if (a.AtNum < 1 || a.AtNum > NumElements) {
            ++c.UnknownAtoms;
            continue;
        }
        Add(c, a.AtNum, Label(a.AtNum, a.MassNum), 1);
    }
    Add(c, 1, 0, implicitH);
    return c;
}

TComposition FormulaComposition(const TFormulaRec& Formula, std::int32_t Charge) {
    TComposition c;
    c.Charge = Charge;
    const std::int32_t n = std::clamp(Formula.NumAtoms, 0, MaxFormulaEntries);
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t z = Formula.AtNum[i];
        if (z < 1 || z > NumElements) continue;
        Add(c, z, Label(z, Formula.AtWgt[i]), Formula.AtCnt[i]);
    }
    return c;
}

std::vector<THillEntry> HillEntries(const TComposition& Composition) {
    std::vector<TComposition::Entry> items = Composition.Entries;
    const bool carbon = std::any_of(items.begin(), items.end(),
                                    [](const auto& e) { return e.AtNum == 6 && e.Count > 0; });
    auto rank = [&](const TComposition::Entry& e) {
        if (!carbon) return 2;
        return e.AtNum == 6 ? 0 : (e.AtNum == 1 ? 1 : 2);
    };
    std::sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        if (a.AtNum != b.AtNum) return CElemSymb(a.AtNum) < CElemSymb(b.AtNum);
        return a.MassNum < b.MassNum;
    });
    std::vector<THillEntry> out;
    out.reserve(items.size());
    for (const auto& e : items) {
        if (e.Count > 0) out.push_back({Symbol(e), e});
    }
    return out;
}

std::string CompositionFormula(const TComposition& Composition) {
    std::string out;
    for (const THillEntry& h : HillEntries(Composition)) {
        out += h.Label;
        if (h.Entry.Count > 1) out += std::to_string(h.Entry.Count);
    }
    const std::int64_t q = Composition.Charge;
    if (q != 0) {
        const std::int64_t size = q > 0 ? q : -q;
        // After "]" and a count a lone sign would read as the charge's size ("[13C]2-" is
        // charge -2), so a charge of one takes its digit there.
        const std::size_t last = out.find_last_not_of("0123456789");
        const bool afterLabelCount =
            last != std::string::npos && last + 1 < out.size() && out[last] == ']';
        out += q > 0 ? '+' : '-';
        if (size > 1 || afterLabelCount) out += std::to_string(size);
    }
    return out;
}

std::optional<double> CompositionWeight(const TComposition& Composition) {
    if (Composition.UnknownAtoms > 0) return std::nullopt;
    DecimalSum w;
    for (const auto& e : Composition.Entries) {
        const double each = e.MassNum == 0 ? StandardAtomicWeight(e.AtNum)
                                           : IsotopeOrMassNumber(e.AtNum, e.MassNum);
        if (each == 0.0) return std::nullopt;
        w.Add(each, e.Count);
    }
    return w.Value();
}

double CompositionMonoisotopicMass(const TComposition& Composition) {
    DecimalSum m;
    for (const auto& e : Composition.Entries) {
        const std::int32_t massNum = e.MassNum == 0 ? IntAtWeight(e.AtNum) : e.MassNum;
        double each = IsotopeMass(e.AtNum, massNum);
        if (each == 0.0) each = e.MassNum == 0 ? ExactAtWeight(e.AtNum) : massNum;
        m.Add(each, e.Count);
    }
    m.Add(-ElectronMass, Composition.Charge);
    return m.Value();
}

bool CompositionToFormulaRec(const TComposition& Composition, TFormulaRec& Formula) {
    TFormulaRec f;
    for (const auto& e : Composition.Entries) {
        if (e.Count <= 0) continue;
        const std::int32_t massNum = e.MassNum == 0 ? IntAtWeight(e.AtNum) : e.MassNum;
        if (f.NumAtoms == MaxFormulaEntries || e.Count > 255 || massNum > 255) return false;
        const std::int32_t pos = ++f.NumAtoms;
        f.AtNum[pos] = static_cast<std::uint8_t>(e.AtNum);
        f.AtWgt[pos] = static_cast<std::uint8_t>(massNum);
        f.AtCnt[pos] = static_cast<std::uint8_t>(e.Count);
    }
    Formula = f;
    return true;
}

}  // namespace qel
