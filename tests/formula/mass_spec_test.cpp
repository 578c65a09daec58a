// The accurate-mass search and its pieces: the element-range grammar, ion types, chemical
// rules, isotope patterns against a direct convolution, pattern scores, the search against a
// plain enumeration, known compounds, and the bounds on its work.
#include <gtest/gtest.h>
#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/mass_spec.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qel;

// Parses formula text with a non-fatal EXPECT, so one bad string fails the test without ending the
// loop around it. The charge the parser reports is discarded.
TFormulaRec Parse(const std::string& text) {
    TFormulaRec f;
    std::int32_t charge = 0;
    EXPECT_TRUE(ParseFormula(text, f, charge)) << text;
    return f;
}

// Same for an ion type, with ParseIonType's reason in the failure message.
TIonType Ion(const std::string& text) {
    TIonType ion;
    std::string why;
    EXPECT_TRUE(ParseIonType(text, ion, &why)) << why;
    return ion;
}

// Each accepted text yields ranges in input order as (atomic number, mass number, min, max). A
// bare element gets 0 to 255, a single count n means 0 to n, and a mass prefix, brackets or D
// select an isotope. Items may be separated by commas, spaces, semicolons or nothing.
TEST(ElementRanges, Grammar) {
    const struct {
        const char* text;
        std::vector<TElementRange> want;
    } ok[] = {
        {"C0-30,H0-60", {{6, 0, 0, 30}, {1, 0, 0, 60}}},
        {"C0-30H0-60 N2-5;O", {{6, 0, 0, 30}, {1, 0, 0, 60}, {7, 0, 2, 5}, {8, 0, 0, 255}}},
        {"C5", {{6, 0, 0, 5}}},  // a single count is the highest
        {"CHNO", {{6, 0, 0, 255}, {1, 0, 0, 255}, {7, 0, 0, 255}, {8, 0, 0, 255}}},
        {"Cl2Co1", {{17, 0, 0, 2}, {27, 0, 0, 1}}},
        {"13C0-2 [15N]1 D0-4", {{6, 13, 0, 2}, {7, 15, 0, 1}, {1, 2, 0, 4}}},
        {"C0-255", {{6, 0, 0, 255}}},
    };
    for (const auto& c : ok) {
        std::vector<TElementRange> got;
        TElementRangeError error;
        ASSERT_TRUE(ParseElementRanges(c.text, got, &error)) << c.text << ": " << error.Message;
        ASSERT_EQ(got.size(), c.want.size()) << c.text;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(std::tie(got[k].AtNum, got[k].MassNum, got[k].Min, got[k].Max),
                      std::tie(c.want[k].AtNum, c.want[k].MassNum, c.want[k].Min, c.want[k].Max))
                << c.text << " item " << k;
        }
    }
    // Each rejected text must report its offset. "C0-300" fails at 1, where the range starts.
    // "C0-3,C1" fails at 5, on the repeated C. The 21-element list fails at 50, where its last
    // item, Zn, begins.
    const struct {
        const char* text;
        std::size_t position;
    } bad[] = {
        {"", 0},        {"C0-300", 1}, {"C5-2", 1},
        {"Xx0-3", 0},   {"c0-3", 0},   {"C0-", 3},
        {"C0-3,C1", 5}, {"999C", 0},   {"14C0-2x", 6},
        {"[13C", 4},    {"2D", 0},     {"C,H,N,O,P,S,F,Cl,Br,I,Si,Na,K,B,Se,Li,Mg,Ca,Fe,Cu,Zn", 50},
    };
    for (const auto& c : bad) {
        // The output is pre-filled with one range and must come back unchanged, so a failed parse
        // leaves no partial list.
        std::vector<TElementRange> got = {{6, 0, 1, 2}};
        TElementRangeError error;
        EXPECT_FALSE(ParseElementRanges(c.text, got, &error)) << c.text;
        EXPECT_EQ(error.Position, c.position) << c.text << ": " << error.Message;
        EXPECT_FALSE(error.Message.empty());
        EXPECT_EQ(got.size(), 1u) << "the output stays as it was";
    }
}

// Each label must print back to the same text. Unbracketed 13C is accepted as input, but
// ElementLabel gives [13C], as the bracketed round trip shows.
TEST(ElementRanges, LabelsRoundTrip) {
    for (const char* label : {"C", "Cl", "D", "T", "[13C]", "[37Cl]"}) {
        std::int32_t z = 0, m = 0;
        ASSERT_TRUE(ParseElementLabel(label, z, m)) << label;
        EXPECT_EQ(ElementLabel(z, m), label);
    }
    std::int32_t z = 0, m = 0;
    EXPECT_TRUE(ParseElementLabel("13C", z, m));
    EXPECT_EQ(std::tie(z, m), std::make_tuple(6, 13));
    // A label is one element with no count, so a count, a bare number, an unclosed bracket, an
    // unknown symbol and mass 300 are all refused.
    for (const char* bad : {"", "C2", "13", "[13C", "Xx", "300C"}) {
        EXPECT_FALSE(ParseElementLabel(bad, z, m)) << bad;
    }
}

// m/z of each ion type against the ion's own formula weighed with the electron mass.
TEST(IonTypes, MzOfKnownIons) {
    const double caffeine = MonoisotopicMass(Parse("C8H10N4O2"));
    const struct {
        const char* ion;
        const char* ionFormula;  // the atoms of the ion for M = caffeine
        int charge;
    } cases[] = {
        {"M", "C8H10N4O2", 0},          {"[M]+", "C8H10N4O2", 1},
        {"[M+H]+", "C8H11N4O2", 1},     {"[M+Na]+", "C8H10N4O2Na", 1},
        {"[M+K]+", "C8H10N4O2K", 1},    {"[M+NH4]+", "C8H14N5O2", 1},
        {"[M+2H]2+", "C8H12N4O2", 2},   {"[M-H]-", "C8H9N4O2", -1},
        {"[M+Cl]-", "C8H10N4O2Cl", -1}, {"[M+HCOO]-", "C9H11N4O4", -1},
        {"[2M+H]+", "C16H21N8O4", 1},   {"[M-H2O+H]+", "C8H9N4O", 1},
        {"[M]-", "C8H10N4O2", -1},      {"[M+Na-2H]-", "C8H8N4O2Na", -1},
    };
    for (const auto& c : cases) {
        const TIonType ion = Ion(c.ion);
        EXPECT_EQ(ion.Charge, c.charge) << c.ion;
        // Removes one electron mass per positive charge (adds one per negative) and then divides
        // by the charge's size; a neutral M stays undivided. For [M+2H]2+ this is (mass of
        // C8H12N4O2 - 2 electrons) / 2.
        const double mass = MonoisotopicMass(Parse(c.ionFormula)) - c.charge * ElectronMass;
        const double want = c.charge == 0 ? mass : mass / std::abs(c.charge);
        EXPECT_NEAR(IonMz(ion, caffeine), want, 1e-9) << c.ion;
        // NeutralMassOfMz must invert IonMz, recovering caffeine from each expected m/z.
        EXPECT_NEAR(NeutralMassOfMz(ion, want), caffeine, 1e-9) << c.ion;
    }
    // An absolute value catches an error that both sides of the comparison above could share.
    EXPECT_NEAR(IonMz(Ion("[M+H]+"), caffeine), 195.087652, 1e-6);
    for (const std::string& name : CommonIonTypes()) Ion(name);
    // Refused forms include missing brackets or charge, trailing text, an unknown element, a zero
    // charge or multiplier, an empty addition, a doubled sign, an anchor other than M and a charge
    // of 10. Each must give a reason.
    for (const char* bad : {"", "M+H", "[M+H]", "[M+H]+x", "[M+Xx]+", "[M+H]0+", "[0M+H]+", "[M+]+",
                            "[M+H]++", "[X+H]+", "[M+H]10+"}) {
        TIonType ion;
        std::string why;
        EXPECT_FALSE(ParseIonType(bad, ion, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

// Each row lists the failed rule names as FormulaRuleNames joins them, or "" when the formula
// passes.
TEST(FormulaRules, KnownFormulas) {
    const struct {
        const char* formula;
        const char* ion;
        const char* failed;
        bool odd = false;
        bool extended = false;
    } cases[] = {
        {"C2H6O", "M", ""},
        {"CH4", "M", "h/c"},            // H/C 4: outside the common range ...
        {"CH4", "M", "", false, true},  // ... inside the extended one
        {"C8H10N4O2", "[M+H]+", ""},
        {"C8H10N4O2", "[M]+", "electron-parity"},  // a radical cation
        {"C8H10N4O2", "[M]+", "", true},           // ... allowed on request
        {"C10H12NO3", "M", "electron-parity"},     // a neutral radical
        {"C5H14NO", "[M]+", ""},                   // choline, a closed-shell cation
        {"C2H10", "M", "rdbe,senior,h/c"},
        {"C40H10", "M", "element-counts"},  // more than 39 C below 500 u
        {"CH2N4O4", "M", "hetero/c"},
        {"H2O", "M", ""},  // no carbon: ratios do not apply
        {"C6H12O6", "[M+Na]+", ""},
        {"C17H24ClNO3", "[M+H]+", ""},
        {"C2H6O", "[M-H]-", ""},
    };
    for (const auto& c : cases) {
        TFormulaRules rules;
        // In the rows, CH4 fails h/c until ExtendedRatios is set, and caffeine's [M]+ passes
        // electron parity once AllowOddElectron is set.
        rules.AllowOddElectron = c.odd;
        rules.ExtendedRatios = c.extended;
        const std::uint32_t failed = CheckFormulaRules(Parse(c.formula), Ion(c.ion), rules);
        EXPECT_EQ(FormulaRuleNames(failed), c.failed) << c.formula << " " << c.ion;
    }
    // The values match C - H/2 + N/2 + 1: caffeine gives 8 - 5 + 2 + 1 = 6, benzene 6 - 3 + 1 = 4,
    // and CH3 gives the half-integer 0.5.
    EXPECT_EQ(Rdbe(Parse("C8H10N4O2")), 6.0);
    EXPECT_EQ(Rdbe(Parse("C6H6")), 4.0);
    EXPECT_EQ(Rdbe(Parse("CH3")), 0.5);
}

// ---- isotope patterns ----

// The pattern by nominal mass, one atom convolved after another (no squaring, nothing dropped).
std::map<int, std::pair<double, double>> DirectPattern(const TFormulaRec& f) {
    std::map<int, std::pair<double, double>> dist = {{0, {1.0, 0.0}}};  // p, p x mass
    for (std::int32_t i = 1; i <= f.NumAtoms; ++i) {
        std::vector<std::pair<int, double>> iso;
        // Collects each mass number from 1 to 255 with nonzero natural abundance for the element.
        for (int a = 1; a < 256; ++a) {
            if (const double x = IsotopeAbundance(f.AtNum[i], a); x > 0) iso.push_back({a, x});
        }
        // One pass per atom, AtCnt passes per entry. Each pass shifts every existing peak by each
        // isotope's nominal mass.
        for (int k = 0; k < f.AtCnt[i]; ++k) {
            std::map<int, std::pair<double, double>> next;
            for (const auto& [m, pw] : dist) {
                for (const auto& [a, x] : iso) {
                    auto& slot = next[m + a];
                    slot.first += pw.first * x;
                    // The carried weighted mass scales by x, and the isotope's exact mass is added
                    // weighted by the combined probability, so second / first stays the mean mass.
                    slot.second += pw.second * x + pw.first * x * IsotopeMass(f.AtNum[i], a);
                }
            }
            dist.swap(next);
        }
    }
    return dist;
}

// Compares IsotopePattern at MinAbundance 1e-9 with the direct convolution, both scaled to a top
// peak of 1. Peaks are matched in ascending nominal mass and must agree in number, abundance and
// mean m/z.
void ExpectMatchesDirect(const std::string& text) {
    const TFormulaRec f = Parse(text);
    const auto direct = DirectPattern(f);
    double top = 0.0;
    for (const auto& [m, pw] : direct) top = std::max(top, pw.first);
    const auto pattern = IsotopePattern(f, {.MinAbundance = 1e-9});
    std::size_t k = 0;
    for (const auto& [m, pw] : direct) {
        const double rel = pw.first / top;
        // Skipping direct peaks below the same cut keeps the index k aligned with the pattern's
        // list.
        if (rel < 1e-9) continue;
        ASSERT_LT(k, pattern.size()) << text;
        EXPECT_NEAR(pattern[k].Abundance, rel, 1e-6) << text << " at " << m;
        EXPECT_NEAR(pattern[k].Mz, pw.second / pw.first, 1e-6) << text << " at " << m;
        ++k;
    }
    EXPECT_EQ(k, pattern.size()) << text;
}

// After three fixed formulas with Cl, Br, Si, Sn and Fe come 40 seeded random ones with up to four
// distinct elements, each counted 1 to 40.
TEST(IsotopePatterns, MatchDirectConvolution) {
    ExpectMatchesDirect("C17H24ClNO3");
    ExpectMatchesDirect("C12H8Br2");
    ExpectMatchesDirect("C2H6SiCl2SnFe");
    std::mt19937 rng(26);
    const int elements[] = {1, 6, 7, 8, 9, 15, 16, 17, 35, 53, 14, 11, 19, 26, 34};
    for (int trial = 0; trial < 40; ++trial) {
        std::string text;
        std::uniform_int_distribution<int> pick(0, std::size(elements) - 1), count(1, 40);
        std::set<int> used;
        for (int k = 0; k < 4; ++k) {
            const int z = elements[pick(rng)];
            // A repeated pick is skipped rather than merged, so a trial can have fewer than four
            // elements.
            if (!used.insert(z).second) continue;
            text += CElemSymb(z) + std::to_string(count(rng));
        }
        ExpectMatchesDirect(text);
    }
}

TEST(IsotopePatterns, KnownShapesAndResolution) {
    // Two bromines: 1 : 2 : 1 at M, M+2, M+4.
    const auto br2 = IsotopePattern(Parse("C12H8Br2"), {.MinAbundance = 0.2});
    ASSERT_EQ(br2.size(), 3u);
    EXPECT_NEAR(br2[0].Mz, 309.8987, 1e-3);
    EXPECT_NEAR(br2[1].Abundance, 1.0, 1e-12);
    const auto bromine = IsotopePattern(Parse("Br2"));
    ASSERT_EQ(bromine.size(), 3u);
    // The ratio of first to last peak must equal 79Br abundance squared over 81Br abundance
    // squared, the only combinations at M and M+4.
    EXPECT_NEAR(bromine[0].Abundance / bromine[2].Abundance,
                (IsotopeAbundance(35, 79) * IsotopeAbundance(35, 79)) /
                    (IsotopeAbundance(35, 81) * IsotopeAbundance(35, 81)),
                1e-12);
    EXPECT_NEAR(IsotopeAbundance(35, 79), 0.5069, 1e-4);
    // At a resolving power every nominal-mass peak splits or not, but the shares stay.
    const TFormulaRec cl = Parse("C17H24ClNO3");
    // MinAbundance 0 keeps every peak, so no sum below loses mass to a cut-off.
    const auto nominal = IsotopePattern(cl, {.MinAbundance = 0});
    for (const double r : {2000.0, 60000.0, 1e6}) {
        const auto fine = IsotopePattern(cl, {.Resolution = r, .MinAbundance = 0});
        std::map<long, double> sums;
        double total = 0.0, nominalTotal = 0.0;
        for (const auto& p : fine) {
            // Fine peaks are grouped by m/z rounded to an integer. Each group's share of the total
            // must equal the nominal peak's share within 1e-6 at every resolution.
            sums[std::lround(p.Mz)] += p.Abundance;
            total += p.Abundance;
        }
        for (const auto& p : nominal) nominalTotal += p.Abundance;
        for (const auto& p : nominal) {
            EXPECT_NEAR(sums[std::lround(p.Mz)] / total, p.Abundance / nominalTotal, 1e-6) << r;
        }
        if (r == 1e6) {
            EXPECT_GT(fine.size(), nominal.size()) << "fine structure resolved";
        }
        if (r == 2000.0) {
            // At 2000 and the default threshold, the pattern must have as many peaks as the
            // nominal one.
            EXPECT_EQ(IsotopePattern(cl, {.Resolution = r}).size(), IsotopePattern(cl).size());
        }
    }
    // An ion: m/z shifted by the electrons and divided by the charge.
    const auto ion = IsotopePattern(Parse("C8H12N4O2"), {.Charge = 2});
    EXPECT_NEAR(ion[0].Mz, (MonoisotopicMass(Parse("C8H12N4O2")) - 2 * ElectronMass) / 2, 1e-9);
    EXPECT_TRUE(IsotopePattern(TFormulaRec{}).empty());
    EXPECT_TRUE(IsotopePattern(Parse("Tc")).empty()) << "no natural isotopes";
    // With a labelled carbon, the first peak sits exactly at the formula's own monoisotopic mass.
    EXPECT_EQ(IsotopePattern(Parse("[13C]H4")).front().Mz, MonoisotopicMass(Parse("[13C]H4")));
}

// ---- the search ----

// Every combination of the ranges, tested one by one.
std::set<std::string> PlainSearch(const std::vector<TElementRange>& ranges, const TIonType& ion,
                                  double lowMz, double highMz) {
    // Counts run like an odometer: each starts at its Min, the first count steps, and each count
    // that passes its Max resets and carries into the next.
    std::set<std::string> out;
    std::vector<std::int32_t> c(ranges.size());
    for (std::size_t k = 0; k < ranges.size(); ++k) c[k] = ranges[k].Min;
    while (true) {
        TFormulaRec f;
        for (std::size_t k = 0; k < ranges.size(); ++k) {
            // Zero counts make no entry. The all-zero combination has no entries and is skipped
            // below.
            if (c[k] == 0) continue;
            const std::int32_t e = ++f.NumAtoms;
            f.AtNum[e] = static_cast<std::uint8_t>(ranges[k].AtNum);
            f.AtWgt[e] = static_cast<std::uint8_t>(IntAtWeight(ranges[k].AtNum));
            f.AtCnt[e] = static_cast<std::uint8_t>(c[k]);
        }
        if (f.NumAtoms > 0) {
            const double mz = IonMz(ion, MonoisotopicMass(f));
            // Keeps formulas inside the window that pass the default rules. The set makes the
            // comparison independent of order.
            if (mz >= lowMz && mz <= highMz && CheckFormulaRules(f, ion, {}) == 0) {
                out.insert(HillFormula(f));
            }
        }
        std::size_t k = 0;
        // With ranges C0-1 and H0-2, the order is C0H0, C1H0, C0H1, C1H1, C0H2, C1H2. The carry
        // then runs off the end with k = 2, and the loop stops.
        while (k < c.size() && ++c[k] > ranges[k].Max) {
            c[k] = ranges[k].Min;
            ++k;
        }
        if (k == c.size()) break;
    }
    return out;
}

// Runs 30 seeded queries with a random common ion, m/z 60 to 400 and 1 to 50 ppm, alternating two
// element sets. Each formula must appear once and lie within the tolerance. The list must be
// sorted by absolute ppm error and equal the plain enumeration.
TEST(MassSearch, SameFormulasAsPlainEnumeration) {
    std::mt19937 rng(2026);
    const std::vector<std::string> ions = CommonIonTypes();
    for (int trial = 0; trial < 30; ++trial) {
        std::vector<TElementRange> ranges;
        ASSERT_TRUE(ParseElementRanges(trial % 2 == 0 ? "C0-20 H0-40 N0-5 O0-8 S0-2"
                                                      : "C1-15 H0-30 O0-6 P0-2 Cl0-3 Br0-2 Na0-1",
                                       ranges));
        TMassSearchParams p;
        p.Ion = Ion(ions[rng() % ions.size()]);
        p.Elements = ranges;
        p.Mz = std::uniform_real_distribution<double>(60.0, 400.0)(rng);
        p.Ppm = std::uniform_real_distribution<double>(1.0, 50.0)(rng);
        const TMassSearchResult r = MassSearch(p);
        ASSERT_EQ(r.Status, TMassSearchStatus::Complete) << r.Message;
        std::set<std::string> got;
        for (const TMassCandidate& c : r.Candidates) {
            got.insert(c.Hill);
            EXPECT_LE(std::fabs(c.ErrorPpm), p.Ppm + 1e-9);
            // ErrorMDa is in millidaltons: (candidate m/z - measured m/z) * 1000.
            EXPECT_NEAR(c.ErrorMDa, (c.Mz - p.Mz) * 1e3, 1e-9);
        }
        EXPECT_EQ(got.size(), r.Candidates.size()) << "each formula once";
        // Uses the LowMz..HighMz window the search reports, so this checks the enumeration and the
        // rules, not the window arithmetic.
        EXPECT_EQ(got, PlainSearch(ranges, p.Ion, r.LowMz, r.HighMz)) << p.Mz << " " << p.Ion.Name;
        EXPECT_TRUE(std::is_sorted(r.Candidates.begin(), r.Candidates.end(),
                                   [](const auto& a, const auto& b) {
                                       return std::fabs(a.ErrorPpm) < std::fabs(b.ErrorPpm);
                                   }));
    }
}

// Builds search parameters with a default tolerance of 5 ppm. A bad range string fails the test
// through EXPECT without stopping it.
TMassSearchParams Query(double mz, const char* ion, const char* elements, double ppm = 5.0) {
    TMassSearchParams p;
    p.Mz = mz;
    p.Ion = Ion(ion);
    p.Ppm = ppm;
    EXPECT_TRUE(ParseElementRanges(elements, p.Elements));
    return p;
}

// With each element open from 0 to 255, the known compound must rank first by mass error,
// including the doubly charged caffeine at about half its [M+H]+ m/z.
TEST(MassSearch, KnownCompoundsRankFirst) {
    const struct {
        double mz;
        const char* ion;
        const char* elements;
        const char* want;
    } cases[] = {
        {195.0877, "[M+H]+", "CHNO", "C8H10N4O2"},    // caffeine
        {609.2807, "[M+H]+", "CHNO", "C33H40N2O9"},   // reserpine
        {203.0526, "[M+Na]+", "CHNO", "C6H12O6"},     // glucose
        {193.0354, "[M-H]-", "CHNOPS", "C6H10O7"},    // glucuronic acid
        {98.0475, "[M+2H]2+", "CHNOS", "C8H10N4O2"},  // caffeine, doubly charged
    };
    for (const auto& c : cases) {
        const TMassSearchResult r = MassSearch(Query(c.mz, c.ion, c.elements));
        ASSERT_EQ(r.Status, TMassSearchStatus::Complete) << r.Message;
        ASSERT_FALSE(r.Candidates.empty()) << c.want;
        EXPECT_EQ(r.Candidates.front().Hill, c.want) << c.mz << " " << c.ion;
    }
}

// A measured pattern made from the right formula with noise on intensities and m/z.
std::vector<TIsotopePeak> NoisyPattern(const std::string& ionFormula, int charge, unsigned seed) {
    // Adds 2% Gaussian relative noise to intensities, clamps them at zero and scales them by 1000.
    // m/z gets a relative error with a standard deviation of 1e-6 (1 ppm).
    std::mt19937 rng(seed);
    std::normal_distribution<double> intensity(0.0, 0.02), mz(0.0, 1e-6);
    auto peaks = IsotopePattern(Parse(ionFormula), {.Charge = charge, .MinAbundance = 0.005});
    for (auto& p : peaks) {
        p.Abundance = std::max(0.0, p.Abundance * (1.0 + intensity(rng)) * 1000.0);
        p.Mz *= 1.0 + mz(rng);
    }
    return peaks;
}

// For five noise seeds, the measured pattern must move the true formula to the top with a score
// above 0.5. Every candidate lacking the halogen must score under 0.05.
TEST(MassSearch, IsotopePatternDecidesTheRank) {
    const struct {
        const char* formula;
        const char* ionFormula;
        const char* elements;
        const char* halogen;
    } cases[] = {
        {"C17H24ClNO3", "C17H25ClNO3", "C0-30 H0-60 N0-4 O0-8 S0-2 Cl0-2", "Cl"},
        {"C14H10BrN3O", "C14H11BrN3O", "C0-30 H0-60 N0-6 O0-6 S0-3 Br0-2", "Br"},  // bromazepam
        {"C12H8Br2", "C12H9Br2", "C0-30 H0-60 N0-6 O0-6 S0-4 Br0-2 P0-2", "Br2"},
    };
    for (const auto& c : cases) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const double truth = IonMz(Ion("[M+H]+"), MonoisotopicMass(Parse(c.formula)));
            // Measured 4 ppm off, so that other formulas come closer by mass alone.
            TMassSearchParams p = Query(truth * (1 + 4e-6), "[M+H]+", c.elements, 10.0);
            const TMassSearchResult byMass = MassSearch(p);
            ASSERT_GT(byMass.Candidates.size(), 1u) << c.formula;
            // Precondition of the test: without a pattern, some other formula is closer in mass
            // and ranks first.
            ASSERT_NE(byMass.Candidates.front().Hill, c.formula) << "mass alone is not enough";
            p.MeasuredPattern = NoisyPattern(c.ionFormula, 1, seed);
            const TMassSearchResult r = MassSearch(p);
            ASSERT_FALSE(r.Candidates.empty());
            EXPECT_EQ(r.Candidates.front().Hill, c.formula) << "seed " << seed;
            EXPECT_GT(r.Candidates.front().PatternScore, 0.5);
            for (const TMassCandidate& other : r.Candidates) {
                // Candidates whose Hill string contains the halogen text are exempt; for "Br2"
                // only dibromo formulas match.
                if (other.Hill.find(c.halogen) != std::string::npos) continue;
                EXPECT_LT(other.PatternScore, 0.05) << other.Hill << " lacks " << c.halogen;
            }
        }
    }
}

TEST(MassSearch, VerboseKeepsRejectedWithTheirRules) {
    TMassSearchParams p = Query(195.0877, "[M+H]+", "C0-20 H0-40 N0-6 O0-6", 20.0);
    const std::size_t kept = MassSearch(p).Candidates.size();
    p.KeepRejected = true;
    const TMassSearchResult all = MassSearch(p);
    std::size_t rejected = 0;
    for (const TMassCandidate& c : all.Candidates) {
        // Each kept rejection carries exactly the mask that CheckFormulaRules gives for its
        // formula.
        EXPECT_EQ(c.Failed, CheckFormulaRules(c.Formula, p.Ion, p.Rules)) << c.Hill;
        rejected += c.Failed != 0;
    }
    EXPECT_GT(rejected, 0u);
    // Kept plus rejected must make the full list. With Rules.Enabled at 0, the search returns as
    // many candidates as that full list.
    EXPECT_EQ(all.Candidates.size() - rejected, kept);
    p.Rules.Enabled = 0;
    EXPECT_EQ(MassSearch(p).Candidates.size(), all.Candidates.size());
}

TEST(MassSearch, BoundsEndTheSearchWithAReason) {
    // Twenty elements at 0..255 around 5000 u: far more than any bound allows.
    const char* wide = "H C N O F Na Mg Al Si P S Cl K Ca Fe Cu Zn Br I Se";
    TMassSearchParams p = Query(5000.5, "M", wide, 5.0);
    p.Rules.Enabled = 0;
    p.MaxSteps = 1'000'000;
    TMassSearchResult r = MassSearch(p);
    EXPECT_EQ(r.Status, TMassSearchStatus::StepLimit);
    EXPECT_NE(r.Message.find("steps"), std::string::npos);
    // Steps may exceed MaxSteps by at most 1 << 16 = 65,536.
    EXPECT_LE(r.Steps, p.MaxSteps + (1u << 16));

    // With MaxSteps 0, this run must end on the candidate cap of 100 instead, holding exactly 100
    // candidates.
    p.MaxSteps = 0;
    p.MaxCandidates = 100;
    r = MassSearch(p);
    EXPECT_EQ(r.Status, TMassSearchStatus::CandidateLimit);
    EXPECT_EQ(r.Candidates.size(), 100u);

    p.MaxCandidates = 0;
    p.MaxSeconds = 0.05;
    r = MassSearch(p);
    EXPECT_EQ(r.Status, TMassSearchStatus::TimeLimit);

    p.MaxSeconds = 0;
    int asked = 0;
    // The callback returns true on its second call, and the search must stop there without asking
    // a third time.
    p.Cancelled = [&] { return ++asked == 2; };
    r = MassSearch(p);
    EXPECT_EQ(r.Status, TMassSearchStatus::Cancelled);
    EXPECT_EQ(asked, 2);

    // Zero, negative, NaN and infinite m/z are bad input. So are a zero ppm tolerance and an m/z
    // of 1 for [M+Cl]-, less than the chlorine adduct alone.
    for (const double mz : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        EXPECT_EQ(MassSearch(Query(mz, "M", "CH")).Status, TMassSearchStatus::BadInput);
    }
    TMassSearchParams noTol = Query(100, "M", "CH");
    noTol.Ppm = 0;
    EXPECT_EQ(MassSearch(noTol).Status, TMassSearchStatus::BadInput);
    EXPECT_EQ(MassSearch(Query(1.0, "[M+Cl]-", "CH")).Status, TMassSearchStatus::BadInput);
}

}  // namespace
