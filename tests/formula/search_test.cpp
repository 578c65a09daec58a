// Search by mass: visiting order, resumption, the hydrogen-and-halogen limit, bad bounds, and
// the pruned search against the plain enumeration.
#include <gtest/gtest.h>
#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/molform.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Candidate {
    int atNum, mass, min, max;
};

void MakeBounds(const std::vector<Candidate>& cands, qel::TFormulaRec& lo, qel::TFormulaRec& hi) {
    lo = {};
    hi = {};
    lo.NumAtoms = hi.NumAtoms = static_cast<std::int32_t>(cands.size());
    for (std::size_t k = 0; k < cands.size(); ++k) {
        const auto i = static_cast<std::int32_t>(k + 1);
        hi.AtNum[i] = lo.AtNum[i] = static_cast<std::uint8_t>(cands[k].atNum);
        hi.AtWgt[i] = lo.AtWgt[i] = static_cast<std::uint8_t>(cands[k].mass);
        lo.AtCnt[i] = static_cast<std::uint8_t>(cands[k].min);
        hi.AtCnt[i] = static_cast<std::uint8_t>(cands[k].max);
    }
}

void Init(qel::TMolForm& f, double mass, double tol, const std::vector<Candidate>& cands) {
    qel::TFormulaRec lo, hi;
    MakeBounds(cands, lo, hi);
    f.InitFindFormula(mass, tol, lo, hi);
}

std::vector<int> Counts(const qel::TMolForm& f) {
    std::vector<int> out;
    for (int i = 1; i <= f.GetNumAtoms(); ++i) out.push_back(f.GetAtCnt(i));
    return out;
}

const std::vector<Candidate> kCHO = {{6, 12, 0, 10}, {1, 1, 0, 22}, {8, 16, 0, 5}};

TEST(FormulaSearch, NominalVisitsCarbonCountDescendingFirst) {
    qel::TMolForm f;
    Init(f, 46, 0.05, kCHO);
    ASSERT_TRUE(f.FindFormulaNominalMass(false));
    EXPECT_EQ(Counts(f), (std::vector<int>{3, 10, 0}));
    EXPECT_EQ(f.AsString(0), "C3 H10  ");  // the count-0 entry stays: empty text, one blank

    Init(f, 46, 0.05, kCHO);
    ASSERT_TRUE(f.FindFormulaNominalMass(true));
    EXPECT_EQ(Counts(f), (std::vector<int>{2, 6, 1}));
}

TEST(FormulaSearch, ExactWithLimitFindsEthanol) {
    qel::TMolForm f;
    Init(f, 46.0419, 0.05, kCHO);
    ASSERT_TRUE(f.FindFormulaExactMass(true));
    EXPECT_EQ(Counts(f), (std::vector<int>{2, 6, 1}));
    EXPECT_NEAR(f.ExactMolWgt(), 46.041865, 1e-9);
}

TEST(FormulaSearch, AfterTheLastFitFalseKeepsFormulaThenStartsOver) {
    qel::TMolForm f;
    Init(f, 46, 0.05, kCHO);
    std::vector<std::vector<int>> seen;
    while (f.FindFormulaNominalMass(true)) seen.push_back(Counts(f));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(Counts(f), seen.back());  // the false call left the formula alone
    EXPECT_TRUE(f.SearchWrapped());
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(f.SearchCounter(i), kCHO[i - 1].max);
    ASSERT_TRUE(f.FindFormulaNominalMass(true));
    EXPECT_EQ(Counts(f), seen.front());
}

TEST(FormulaSearch, CountZeroEntriesStayInTheFoundFormula) {
    qel::TMolForm f;
    Init(f, 30, 0.05, {{6, 12, 0, 3}, {1, 1, 0, 8}, {7, 14, 0, 2}});
    ASSERT_TRUE(f.FindFormulaNominalMass(true));
    ASSERT_EQ(f.GetNumAtoms(), 3);
    EXPECT_EQ(Counts(f), (std::vector<int>{2, 6, 0}));
    EXPECT_EQ(f.GetAtNum(3), 7);
    EXPECT_EQ(f.NominalMolWgt(), 30);
}

TEST(FormulaSearch, AllMinimaFitDoesNotLoopForever) {
    // The only fit is the last combination: a find there wraps the enumeration, so a plain
    // while-loop would repeat it for ever; FindAllFormulas stops.
    qel::TMolForm f;
    Init(f, 12, 0.05, {{6, 12, 1, 3}, {1, 1, 0, 4}});
    const auto all = qel::FindAllFormulas(f, true, false);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].AtCnt[1], 1);
    EXPECT_EQ(all[0].AtCnt[2], 0);
    EXPECT_TRUE(f.SearchWrapped());
    // The limit caps the list.
    Init(f, 46, 0.05, kCHO);
    EXPECT_EQ(qel::FindAllFormulas(f, true, false, 2).size(), 2u);
}

TEST(FormulaSearch, HydrogenLimitAddsUpIsotopes) {
    // H and D are both hydrogen. Of C H3 D2 and C H1 D3 (both 19) only the second carries at
    // most 2 x 1 + 2 hydrogens.
    const std::vector<Candidate> cands = {{6, 12, 1, 1}, {1, 1, 0, 4}, {1, 2, 0, 4}};
    qel::TMolForm f;
    Init(f, 19, 0.05, cands);
    EXPECT_EQ(qel::FindAllFormulas(f, true, false).size(), 2u);
    Init(f, 19, 0.05, cands);
    const auto checked = qel::FindAllFormulas(f, true, true);
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0].AtCnt[2], 1);
    EXPECT_EQ(checked[0].AtCnt[3], 3);
}

TEST(FormulaSearch, BadBoundsReturnFalseWithoutHanging) {
    qel::TMolForm f;
    qel::TFormulaRec lo, hi;
    // No candidates.
    f.InitFindFormula(46, 0.05, lo, hi);
    EXPECT_FALSE(f.FindFormulaNominalMass(false));
    EXPECT_FALSE(f.FindFormulaExactMass(false));
    // More than the counters have room for.
    hi.NumAtoms = 21;
    f.InitFindFormula(46, 0.05, lo, hi);
    EXPECT_FALSE(f.FindFormulaNominalMass(false));
    hi.NumAtoms = -3;
    f.InitFindFormula(46, 0.05, lo, hi);
    EXPECT_FALSE(f.FindFormulaExactMass(false));
    EXPECT_EQ(f.GetNumAtoms(), 2);  // still water
    // Reversed bounds: the candidate stays at its maximum.
    Init(f, 28, 0.05, {{6, 12, 5, 2}, {1, 1, 0, 4}});
    ASSERT_TRUE(f.FindFormulaNominalMass(false));
    EXPECT_EQ(Counts(f), (std::vector<int>{2, 4}));
    EXPECT_FALSE(f.FindFormulaNominalMass(false));
    // Not a number, infinite or non-positive windows fit nothing.
    for (double mass : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
        Init(f, mass, 0.05, kCHO);
        EXPECT_FALSE(f.FindFormulaNominalMass(false)) << mass;
        EXPECT_FALSE(f.FindFormulaExactMass(false)) << mass;
    }
    for (double tol : {0.0, -1.0, std::nan("")}) {
        Init(f, 46.0419, tol, kCHO);
        EXPECT_FALSE(f.FindFormulaExactMass(false)) << tol;
    }
}

TEST(FormulaSearch, WideSearchOutOfReachReturnsAtOnce) {
    // Twenty candidates of 0..255 each (far beyond any plain enumeration): a target that no
    // completion reaches is refused at the first branch.
    std::vector<Candidate> cands;
    for (int z = 1; z <= 20; ++z) cands.push_back({z, qel::IntAtWeight(z), 0, 255});
    qel::TMolForm f;
    Init(f, 1e6, 0.001, cands);
    EXPECT_FALSE(f.FindFormulaExactMass(false));
    EXPECT_FALSE(f.FindFormulaNominalMass(false));
    EXPECT_TRUE(f.SearchWrapped());
    EXPECT_FALSE(f.SearchStopped());
}

TEST(FormulaSearch, StepBudgetStopsAndResumesWithoutLosingFormulas) {
    for (const auto& [prune, steps] :
         {std::pair{true, 1}, std::pair{true, 7}, std::pair{false, 1}}) {
        qel::TMolForm whole, chunked;
        chunked.SetSearchParams({.Prune = prune, .MaxSteps = static_cast<std::uint64_t>(steps)});
        Init(whole, 46.0419, 0.05, kCHO);
        Init(chunked, 46.0419, 0.05, kCHO);
        const auto expected = qel::FindAllFormulas(whole, false, false);
        ASSERT_GT(expected.size(), 2u);
        std::vector<qel::TFormulaRec> got;
        int stops = 0;
        for (int call = 0; call < 100000; ++call) {
            if (chunked.FindFormulaExactMass(false)) {
                got.push_back(chunked.GetFormula());
                if (chunked.SearchWrapped()) break;
            } else if (chunked.SearchStopped()) {
                ++stops;
            } else {
                break;
            }
        }
        EXPECT_GT(stops, 0) << prune;
        EXPECT_EQ(got, expected) << prune;
    }
}

// The plain enumeration is the reference: the pruned one must find the same formulas in the
// same order and leave the same position behind after every call.
TEST(FormulaSearch, PrunedMatchesPlainOnRandomBounds) {
    const int elements[] = {1, 6, 7, 8, 9, 15, 16, 17, 35, 53, 14, 11};
    std::mt19937 rng(12345);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<Candidate> cands;
        const int n = pick(1, 4);
        for (int k = 0; k < n; ++k) {
            const int z = elements[pick(0, 11)];
            const int mass = pick(0, 9) == 0 ? qel::IntAtWeight(z) + 1 : qel::IntAtWeight(z);
            cands.push_back({z, mass, pick(0, 4), pick(0, 10)});  // sometimes min > max
        }
        // A target near the mass of some combination inside the bounds.
        double target = 0.0;
        for (const auto& c : cands) {
            const int hiCount = std::max(c.min, c.max);
            target += qel::ExactAtWeight(c.atNum) * pick(std::min(c.min, c.max), hiCount);
        }
        target += std::uniform_real_distribution<double>(-0.3, 0.3)(rng);
        const double tol = std::uniform_real_distribution<double>(0.001, 0.5)(rng);
        const bool nominal = pick(0, 1) == 0;
        const bool check = pick(0, 1) == 0;

        qel::TMolForm plain, pruned;
        plain.SetSearchParams({.Prune = false});
        Init(plain, target, tol, cands);
        Init(pruned, target, tol, cands);
        // Two rounds, so that the restart after a false result is compared too.
        int falses = 0;
        for (int call = 0; call < 400; ++call) {
            const bool a = plain.FindFormulaIntern(nominal, check);
            const bool b = pruned.FindFormulaIntern(nominal, check);
            ASSERT_EQ(a, b) << "trial " << trial << " call " << call;
            ASSERT_EQ(Counts(plain), Counts(pruned)) << "trial " << trial << " call " << call;
            ASSERT_EQ(plain.SearchWrapped(), pruned.SearchWrapped()) << "trial " << trial;
            for (int i = 1; i <= n; ++i) {
                ASSERT_EQ(plain.SearchCounter(i), pruned.SearchCounter(i)) << "trial " << trial;
            }
            if (!a && ++falses == 2) break;
        }
    }
}

}  // namespace
