/*
 * Checks ImplicitHydrogenCount, which turns a TValenceAtom into an implicit hydrogen count and an
 * Unexplained flag. A table of named atoms pins exact results for organic, ionic, metal,
 * valence-field and out-of-range inputs. A sweep over a block of the input space then checks
 * properties that hold for every atom in it, not just the listed ones.
 */
#include <gtest/gtest.h>
#include <qel/valence.h>

#include <climits>
#include <cstdint>

namespace {

using namespace qel;

// One expected result: a label reported on failure, the input atom, and the Count and Unexplained
// values the call must return.
struct Case {
    const char* What;
    TValenceAtom Atom;
    std::int32_t Hydrogens;
    // True where the model cannot account for the atom's bonds and charge. Every such row in the
    // table also expects zero hydrogens, including the overflowing INT32_MAX and INT32_MIN rows.
    bool Unexplained;
};

// AtNum, Charge, Radical, BondOrderSum, AromaticBonds, MdlValence
const Case kCases[] = {
    {"methane", {6, 0, 0, 0, 0, 0}, 4, false},
    {"benzene carbon", {6, 0, 0, 2, 2, 0}, 1, false},
    {"fused aromatic carbon", {6, 0, 0, 3, 3, 0}, 0, false},
    {"pyridine nitrogen", {7, 0, 0, 2, 2, 0}, 0, false},
    {"pyridinium nitrogen", {7, 1, 0, 2, 2, 0}, 1, false},
    {"protonated tertiary amine", {7, 1, 0, 3, 0, 0}, 1, false},
    {"ammonium", {7, 1, 0, 0, 0, 0}, 4, false},
    {"quaternary ammonium", {7, 1, 0, 4, 0, 0}, 0, false},
    {"neutral four-bonded nitrogen", {7, 0, 0, 4, 0, 0}, 0, true},
    {"nitro nitrogen drawn neutral", {7, 0, 0, 5, 0, 0}, 0, true},
    {"amide anion", {7, -1, 0, 1, 0, 0}, 1, false},
    {"isocyanide nitrogen", {7, 1, 0, 4, 0, 0}, 0, false},
    {"isocyanide carbon", {6, -1, 0, 3, 0, 0}, 0, false},
    {"carbocation in a chain", {6, 1, 0, 3, 0, 0}, 0, false},
    {"methyl cation", {6, 1, 0, 0, 0, 0}, 3, false},
    {"carbanion", {6, -1, 0, 1, 0, 0}, 2, false},
    {"ethyl radical carbon", {6, 0, 2, 1, 0, 0}, 2, false},
    {"triplet carbene", {6, 0, 3, 0, 0, 0}, 2, false},
    {"five bonds on carbon", {6, 0, 0, 5, 0, 0}, 0, true},
    {"hydroxide", {8, -1, 0, 0, 0, 0}, 1, false},
    {"oxonium", {8, 1, 0, 1, 0, 0}, 2, false},
    {"phosphonium", {15, 1, 0, 4, 0, 0}, 0, false},
    {"phosphine", {15, 0, 0, 0, 0, 0}, 3, false},
    {"four-bonded neutral phosphorus", {15, 0, 0, 4, 0, 0}, 1, false},
    {"phosphate", {15, 0, 0, 5, 0, 0}, 0, false},
    {"thiol sulfur", {16, 0, 0, 1, 0, 0}, 1, false},
    {"sulfoxide", {16, 0, 0, 3, 0, 0}, 1, false},
    {"sulfone", {16, 0, 0, 4, 0, 0}, 0, false},
    {"sulfonium", {16, 1, 0, 3, 0, 0}, 0, false},
    {"perchlorate chlorine", {17, 0, 0, 7, 0, 0}, 0, false},
    {"chloride", {17, -1, 0, 0, 0, 0}, 0, false},
    {"borohydride", {5, -1, 0, 0, 0, 0}, 4, false},
    {"silane", {14, 0, 0, 0, 0, 0}, 4, false},
    {"stannylene", {50, 0, 0, 0, 0, 0}, 2, false},
    {"thallium", {81, 0, 0, 1, 0, 0}, 0, false},
    {"lone hydrogen atom", {1, 0, 0, 0, 0, 0}, 1, false},
    {"hydrogen in H2", {1, 0, 0, 1, 0, 0}, 0, false},
    {"proton", {1, 1, 0, 0, 0, 0}, 0, false},
    {"hydride", {1, -1, 0, 0, 0, 0}, 0, false},
    {"sodium", {11, 0, 0, 0, 0, 0}, 1, false},
    {"sodium ion", {11, 1, 0, 0, 0, 0}, 0, false},
    {"magnesium", {12, 0, 0, 0, 0, 0}, 2, false},
    {"magnesium with one bond, cation", {12, 1, 0, 1, 0, 0}, 0, false},
    {"iron", {26, 0, 0, 0, 0, 0}, 0, false},
    {"iron with six bonds", {26, 2, 0, 6, 0, 0}, 0, false},
    {"argon", {18, 0, 0, 0, 0, 0}, 0, false},
    {"charge beyond the row", {6, -15, 0, 0, 0, 0}, 0, true},
    {"oxide trianion", {8, -3, 0, 0, 0, 0}, 0, true},
    {"valence field zero", {14, 0, 0, 0, 0, 15}, 0, false},
    {"valence field zero with a bond", {6, 0, 0, 1, 0, 15}, 0, true},
    {"valence field four on a cation", {6, 1, 0, 3, 0, 4}, 1, false},
    {"valence field below the bonds", {6, 0, 0, 4, 0, 2}, 0, true},
    {"unknown element", {0, 0, 0, 0, 0, 0}, 0, false},
    {"element beyond the table", {300, 0, 0, 0, 0, 0}, 0, false},
    {"huge bond sum", {6, 0, 0, INT32_MAX, INT32_MAX, 0}, 0, true},
    {"huge negative bond sum and charge", {6, INT32_MIN, 0, INT32_MIN, 0, 0}, 0, true},
};

// SCOPED_TRACE attaches the row's label, so a failing EXPECT names the case while the loop goes on
// to the rest.
TEST(Valence, ImplicitHydrogensOfTheModel) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.What);
        const TImplicitHydrogens h = ImplicitHydrogenCount(c.Atom);
        EXPECT_EQ(h.Count, c.Hydrogens);
        EXPECT_EQ(h.Unexplained, c.Unexplained);
    }
}

// Over the whole input space the count is never negative, and an atom the model can explain
// gets exactly the hydrogens that bring it to an allowed valence: adding them as single bonds
// leaves it explained with no further hydrogen.
TEST(Valence, CountIsNeverNegativeAndFillsToAnAllowedValence) {
    // Atomic numbers -1 to 120, charges -9 to 9, radical 0 to 3 and bond sums 0 to 9, with
    // aromatic bonds and the valence field held at 0: 122 * 19 * 4 * 10 = 92,720 atoms.
    for (std::int32_t z = -1; z <= 120; ++z) {
        for (std::int32_t q = -9; q <= 9; ++q) {
            for (std::int32_t rad = 0; rad <= 3; ++rad) {
                for (std::int32_t s = 0; s <= 9; ++s) {
                    const TValenceAtom a{z, q, rad, s, 0, 0};
                    const TImplicitHydrogens h = ImplicitHydrogenCount(a);
                    // ASSERT rather than EXPECT stops at the first bad atom instead of flooding
                    // the output across the whole sweep.
                    ASSERT_GE(h.Count, 0);
                    // An unexplained atom has no allowed valence to fill to, so it must get zero
                    // and is not refilled.
                    if (h.Unexplained) {
                        ASSERT_EQ(h.Count, 0);
                        continue;
                    }
                    TValenceAtom filled = a;
                    // Implicit hydrogens count as single bonds, so each adds one to the bond-order
                    // sum. For example, methane's carbon (sum 0, count 4) becomes sum 4, which
                    // must then need 0 and stay explained.
                    filled.BondOrderSum += h.Count;
                    const TImplicitHydrogens again = ImplicitHydrogenCount(filled);
                    // The streamed values name the failing atom, because this loop has no
                    // SCOPED_TRACE.
                    ASSERT_EQ(again.Count, 0) << z << ' ' << q << ' ' << rad << ' ' << s;
                    ASSERT_FALSE(again.Unexplained) << z << ' ' << q << ' ' << rad << ' ' << s;
                }
            }
        }
    }
}

}  // namespace
