// Standard InChI and InChIKey: known molecules with and without stereo (the expected strings
// are Open Babel's for the same structures), invariance under scaling, the table path with
// its stereo marks and valence model, refused inputs, and concurrent calls.
#include <gtest/gtest.h>
#include <qel/ctab.h>
#include <qel/inchi.h>
#include <qel/io.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qel;

// Expands to a bare if statement, so it is used as the first statement of a test body. It skips
// the test when the build has no InChI library.
#define NEED_INCHI() \
    if (!InChIAvailable()) GTEST_SKIP() << "InChI support not built"

// Alanine drawn flat: C2 at the origin with N, CH3 (bond 2, carrying Mark from C2) and the
// carboxyl around it.
TInChIInput Alanine(std::int32_t Mark) {
    TInChIInput in;
    // The atom fields are, in order, element, mass number, charge, radical code, implicit
    // hydrogens, X, Y and Z. The refusal cases below confirm the order. A mass number of 0 gives
    // no isotope layer in the results.
    in.Atoms = {{6, 0, 0, 0, 0, 0.0, 0.0, 0.0},  {7, 0, 0, 0, 0, -1.2, 0.7, 0.0},
                {6, 0, 0, 0, 0, 0.0, -1.4, 0.0}, {6, 0, 0, 0, 0, 1.2, 0.7, 0.0},
                {8, 0, 0, 0, 0, 2.4, 0.0, 0.0},  {8, 0, 0, 0, 0, 1.2, 2.1, 0.0}};
    // Bonds give two 0-based atom indices, the order and a stereo mark. The mark counts from the
    // first atom, so here it points from C2 (index 0) to the methyl carbon.
    in.Bonds = {{0, 1, 1, 0}, {0, 2, 1, Mark}, {0, 3, 1, 0}, {3, 4, 2, 0}, {3, 5, 1, 0}};
    // Implicit hydrogens as the molfile valence model gives them.
    const std::int32_t h[] = {1, 2, 3, 0, 0, 1};
    // 1 + 2 + 3 + 0 + 0 + 1 = 7 hydrogens, which matches C3H7NO2 in kAlanine.
    for (std::size_t a = 0; a < in.Atoms.size(); ++a) in.Atoms[a].ImplicitH = h[a];
    return in;
}

TInChIInput Alanine3D(double ZSign) {
    // Starts with no bond marks, so the stereo comes from the coordinates alone. ZSign -1 mirrors
    // every atom through the xy plane, which turns the D result into L.
    TInChIInput in = Alanine(0);
    const double xyz[6][3] = {{0, 0, 0},         {1.0, 1.0, 0.1},   {-1.0, 0.2, 0.9},
                              {0.2, -1.3, -0.5}, {1.1, -1.5, -1.3}, {-0.6, -2.3, -0.1}};
    for (std::size_t a = 0; a < 6; ++a) {
        in.Atoms[a].X = xyz[a][0];
        in.Atoms[a].Y = xyz[a][1];
        in.Atoms[a].Z = ZSign * xyz[a][2];
    }
    return in;
}

// But-2-ene, flat: cis or trans, with DoubleMark on the double bond.
TInChIInput Butene(bool Cis, std::int32_t DoubleMark = 0) {
    // In trans the end carbons lie on opposite sides of the double bond (y 0 and 0.75). In cis
    // both end carbons sit at y 0, below the inner pair at 1.3.
    const double trans[4][2] = {{0.0, 0.0}, {1.3, 0.75}, {2.6, 0.0}, {3.9, 0.75}};
    const double cis[4][2] = {{0.0, 0.0}, {0.75, 1.3}, {2.25, 1.3}, {3.0, 0.0}};
    // 3 + 1 + 1 + 3 = 8 hydrogens, for C4H8.
    const std::int32_t h[] = {3, 1, 1, 3};
    TInChIInput in;
    for (std::size_t k = 0; k < 4; ++k) {
        const double* xy = Cis ? cis[k] : trans[k];
        in.Atoms.push_back({6, 0, 0, 0, h[k], xy[0], xy[1], 0.0});
    }
    in.Bonds = {{0, 1, 1, 0}, {1, 2, 2, DoubleMark}, {2, 3, 1, 0}};
    return in;
}

// Atoms without coordinates.
TInChIInput Flat(std::vector<TInChIAtom> Atoms, std::vector<TInChIBond> Bonds) {
    return {std::move(Atoms), std::move(Bonds)};
}

// The stereo-free string. Stereo cases append their /t, /m and /s layers to it.
const char* const kAlanine = "InChI=1S/C3H7NO2/c1-2(4)3(5)6/h2H,4H2,1H3,(H,5,6)";

TEST(InChI, KnownMoleculesGiveTheReferenceStrings) {
    NEED_INCHI();
    const std::string ala(kAlanine);
    struct Case {
        const char* what;
        TInChIInput in;
        std::string inchi, key;
    };
    // In the expected keys, every case without a stereo or isotope layer ends in the same
    // "UHFFFAOYSA-N", whatever the structure.
    const Case cases[] = {
        {"ethanol, no coordinates",
         Flat({{6, 0, 0, 0, 3}, {6, 0, 0, 0, 2}, {8, 0, 0, 0, 1}}, {{0, 1, 1, 0}, {1, 2, 1, 0}}),
         "InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3", "LFQSCWFLJHTTHZ-UHFFFAOYSA-N"},
        {"D-alanine, wedge", Alanine(bsWedge), ala + "/t2-/m1/s1", "QNAYBMKLOCPYGJ-UWTATZPHSA-N"},
        {"L-alanine, hash", Alanine(bsHash), ala + "/t2-/m0/s1", "QNAYBMKLOCPYGJ-REOHCLBHSA-N"},
        {"alanine, either bond", Alanine(bsEither), ala, "QNAYBMKLOCPYGJ-UHFFFAOYSA-N"},
        {"alanine, no mark", Alanine(0), ala, "QNAYBMKLOCPYGJ-UHFFFAOYSA-N"},
        {"D-alanine, 3D", Alanine3D(1.0), ala + "/t2-/m1/s1", "QNAYBMKLOCPYGJ-UWTATZPHSA-N"},
        {"L-alanine, 3D mirrored", Alanine3D(-1.0), ala + "/t2-/m0/s1",
         "QNAYBMKLOCPYGJ-REOHCLBHSA-N"},
        {"(E)-but-2-ene", Butene(false), "InChI=1S/C4H8/c1-3-4-2/h3-4H,1-2H3/b4-3+",
         "IAQRGUVFOMOMEM-ONEGZZNKSA-N"},
        {"(Z)-but-2-ene", Butene(true), "InChI=1S/C4H8/c1-3-4-2/h3-4H,1-2H3/b4-3-",
         "IAQRGUVFOMOMEM-ARJAWSKDSA-N"},
        {"but-2-ene, either double bond", Butene(false, bsEitherDouble),
         "InChI=1S/C4H8/c1-3-4-2/h3-4H,1-2H3", "IAQRGUVFOMOMEM-UHFFFAOYSA-N"},
        {"ethanol-OD, explicit deuterium",
         Flat({{6, 0, 0, 0, 3}, {6, 0, 0, 0, 2}, {8, 0, 0, 0, 0}, {1, 2, 0, 0, 0}},
              {{0, 1, 1, 0}, {1, 2, 1, 0}, {2, 3, 1, 0}}),
         "InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3/i3D", "LFQSCWFLJHTTHZ-WFVSFCRTSA-N"},
        {"13C-ethane", Flat({{6, 13, 0, 0, 3}, {6, 0, 0, 0, 3}}, {{0, 1, 1, 0}}),
         "InChI=1S/C2H6/c1-2/h1-2H3/i1+1", "OTMSDBZUPAUEDD-OUBTZVSYSA-N"},
        {"methyl radical", Flat({{6, 0, 0, 2, 3}}, {}), "InChI=1S/CH3/h1H3",
         "WCYWZMWISLQXQU-UHFFFAOYSA-N"},
        {"ammonium acetate",
         Flat(
             {{6, 0, 0, 0, 3}, {6, 0, 0, 0, 0}, {8, 0, 0, 0, 0}, {8, 0, -1, 0, 0}, {7, 0, 1, 0, 4}},
             {{0, 1, 1, 0}, {1, 2, 2, 0}, {1, 3, 1, 0}}),
         "InChI=1S/C2H4O2.H3N/c1-2(3)4;/h1H3,(H,3,4);1H3", "USFZMSVCRYTOJT-UHFFFAOYSA-N"},
    };
    for (const Case& c : cases) {
        const TInChIResult r = ComputeInChI(c.in);
        EXPECT_TRUE(r.Made()) << c.what << ": " << r.Message;
        EXPECT_EQ(r.InChI, c.inchi) << c.what;
        EXPECT_EQ(r.Key, c.key) << c.what;
        // Status is Ok exactly when no message came back. Warnings still produce a string, so
        // Made() is true for them.
        EXPECT_EQ(r.Status == InChIStatus::Ok, r.Message.empty()) << c.what << ": " << r.Message;
    }
    // The library's warnings come through: undefined stereo, protons moved.
    EXPECT_EQ(ComputeInChI(Alanine(0)).Status, InChIStatus::Warning);
    EXPECT_NE(ComputeInChI(Alanine(0)).Message.find("stereo"), std::string::npos);
    EXPECT_EQ(ComputeInChI(Alanine(bsWedge)).Status, InChIStatus::Ok);
}

TEST(InChI, ScalingAndMovingTheCoordinatesKeepsTheStereo) {
    NEED_INCHI();
    // The strings must not change when all coordinates are scaled and the x and y origins moved:
    // the stereo must depend only on the relative geometry. Z is only scaled.
    for (const TInChIInput& base :
         {Alanine(bsWedge), Alanine(bsHash), Alanine3D(1.0), Butene(false), Butene(true)}) {
        const std::string expected = ComputeInChI(base).InChI;
        ASSERT_FALSE(expected.empty());
        for (double scale : {0.001, 37.0, 533.3}) {
            TInChIInput in = base;
            for (TInChIAtom& a : in.Atoms) {
                a.X = a.X * scale + 400.0;
                a.Y = a.Y * scale - 12.5;
                a.Z = a.Z * scale;
            }
            EXPECT_EQ(ComputeInChI(in).InChI, expected) << "scale " << scale;
        }
    }
}

TEST(InChI, RefusesWhatTheLibraryCannotTake) {
    NEED_INCHI();
    auto many = [](std::int32_t atoms) {
        TInChIInput in;
        // Bare carbons with no hydrogens. Only the count matters for the size limit.
        in.Atoms.assign(static_cast<std::size_t>(atoms), TInChIAtom{6, 0, 0, 0, 0});
        return in;
    };
    TInChIInput star = many(22);
    // Atom 1 bonded to the other 21, one more than 20.
    for (std::int32_t k = 1; k < 22; ++k) star.Bonds.push_back({0, k, 1, 0});
    TInChIInput nan = Alanine(0);
    nan.Atoms[2].Y = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        TInChIInput in;
        const char* reason;
    };
    // These are caught by the wrapper's own checks before the library sees them. The messages
    // number atoms and bonds from 1, while the input indices start at 0.
    const Case cases[] = {
        {{}, "no atoms"},
        {Flat({{6}, {0}}, {{0, 1, 1, 0}}), "atom 2 has no element"},
        {Flat({{6}, {104}}, {}), "atom 2 has no element"},
        {many(1024), "more than 1023 atoms"},
        {star, "atom 1 has more than 20 bonds"},
        {Flat({{6}, {6}}, {{0, 2, 1, 0}}), "bond 1 names a missing atom"},
        {Flat({{6}, {6}}, {{0, -1, 1, 0}}), "bond 1 names a missing atom"},
        {Flat({{6}, {6}}, {{1, 1, 1, 0}}), "bond 1 joins an atom to itself"},
        {Flat({{6}, {6}}, {{0, 1, 1, 0}, {1, 0, 2, 0}}), "bond 2 joins two atoms"},
        {Flat({{6}, {6}}, {{0, 1, 7, 0}}), "bond 1: order out of range"},
        {Flat({{6, 0, 300}}, {}), "atom 1: charge out of range"},
        {Flat({{6, 0, 0, 4}}, {}), "atom 1: radical code out of range"},
        {Flat({{6, 0, 0, 0, -1}}, {}), "atom 1: hydrogen count out of range"},
        {Flat({{6, 70000}}, {}), "atom 1: mass number out of range"},
        {nan, "atom 3: coordinate not finite"},
    };
    for (const Case& c : cases) {
        const TInChIResult r = ComputeInChI(c.in);
        EXPECT_EQ(r.Status, InChIStatus::Error) << c.reason;
        EXPECT_NE(r.Message.find(c.reason), std::string::npos) << r.Message;
        EXPECT_TRUE(r.InChI.empty() && r.Key.empty()) << c.reason;
    }
    // A structure the library itself rejects (an aromatic bond outside a ring): its own
    // message, no InChI.
    const TInChIResult bad = ComputeInChI(Flat({{6, 0, 0, 0, 2}, {6, 0, 0, 0, 2}}, {{0, 1, 4, 0}}));
    EXPECT_EQ(bad.Status, InChIStatus::Error);
    EXPECT_NE(bad.Message.find("alternating"), std::string::npos) << bad.Message;
    EXPECT_TRUE(bad.InChI.empty() && bad.Key.empty());
}

// Alanine as a molfile: the wedge on the bond C2-C3 (atoms 1 and 3), written from the centre
// or from the methyl end; hydrogens from the valence model; a charged nitrogen. Read into a
// table and into a Molecule.
std::string AlanineMolfile(const char* WedgeBondLine, bool Zwitterion) {
    // A V2000 molfile with 6 atoms and 5 bonds. The caller's line becomes bond 2, as in Alanine.
    // Its stereo field 1 is a wedge and 6 is a hash, drawn from the first atom listed.
    std::string text =
        "alanine\n  test\n\n  6  5  0  0  0  0  0  0  0  0999 V2000\n"
        "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "   -1.2000    0.7000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    0.0000   -1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    1.2000    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    2.4000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    1.2000    2.1000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "  1  2  1  0\n";
    text += WedgeBondLine;
    text += "  1  4  1  0\n  4  5  2  0\n  4  6  1  0\n";
    // Charges +1 on atom 2 (N) and -1 on atom 6 (O). The zwitterion case expects the same InChI as
    // the neutral one.
    if (Zwitterion) text += "M  CHG  2   2   1   6  -1\n";
    return text + "M  END\n";
}

TEST(InChI, TableAndMoleculeKeepStereoMarkDirectionAndValenceModel) {
    NEED_INCHI();
    const std::string ala(kAlanine);
    struct Case {
        const char* bond;
        bool zwitterion;
        std::string inchi;
    };
    // Wedge from C2 gives D (/m1) and hash gives L (/m0). The same wedge written from atom 3 gives
    // no stereo layer.
    const Case cases[] = {
        {"  1  3  1  1\n", false, ala + "/t2-/m1/s1"},
        {"  1  3  1  6\n", false, ala + "/t2-/m0/s1"},
        // The narrow end at the methyl: no statement about C2.
        {"  3  1  1  1\n", false, ala},
        {"  1  3  1  1\n", true, ala + "/t2-/m1/s1"},
    };
    for (const Case& c : cases) {
        TCTab tab;
        SDRecord rec;
        const std::string text = AlanineMolfile(c.bond, c.zwitterion);
        // The reader views text through a string_view, so text must outlive it. Here both last for
        // one loop iteration.
        StructureReader reader{std::string_view(text)};
        ASSERT_TRUE(reader.ReadNext(tab, rec) && rec.Good) << rec.Problem;
        const TInChIResult r = ComputeInChI(tab);
        EXPECT_EQ(r.InChI, c.inchi) << c.bond << r.Message;
        const TInChIInput in = InChIInputFromTable(tab);
        ASSERT_EQ(in.Atoms.size(), 6u);
        // The table path derives implicit hydrogens from the valence model: 2 on the neutral N, 3
        // on N+.
        EXPECT_EQ(in.Atoms[1].ImplicitH, c.zwitterion ? 3 : 2);  // NH3+ or NH2
        // The Molecule of the same text gives the same.
        Molecule mol;
        std::string error;
        ASSERT_TRUE(ReadMolfile(text, mol, &error)) << error;
        EXPECT_EQ(ComputeInChI(mol).InChI, c.inchi) << c.bond;
    }
}

TEST(InChI, ConcurrentCallsGiveWhatOneCallGives) {
    NEED_INCHI();
    const std::vector<TInChIInput> inputs = {Alanine(bsWedge), Alanine(bsHash), Alanine3D(-1.0),
                                             Butene(true), Butene(false)};
    std::vector<std::string> expected;
    // The reference keys are computed on one thread before any thread starts.
    for (const TInChIInput& in : inputs) expected.push_back(ComputeInChI(in).Key);
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 25; ++round) {
                // Thread t starts at input t and steps through all five, so different inputs are
                // computed at the same time.
                const std::size_t k = (t + static_cast<std::size_t>(round)) % inputs.size();
                // Each thread writes only its own counter, and join comes before the counters are
                // read.
                wrong[t] += ComputeInChI(inputs[k]).Key != expected[k];
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int w : wrong) EXPECT_EQ(w, 0);
}

TEST(InChI, WithoutTheLibraryEveryCallSaysSo) {
    // Runs only in builds without the library, the opposite of NEED_INCHI.
    if (InChIAvailable()) GTEST_SKIP() << "InChI support is built";
    const TInChIResult r = ComputeInChI(Alanine(bsWedge));
    EXPECT_EQ(r.Status, InChIStatus::NotBuilt);
    EXPECT_FALSE(r.Made());
    EXPECT_NE(r.Message.find("InChI support not built"), std::string::npos);
    EXPECT_TRUE(r.InChI.empty() && r.Key.empty());
}

}  // namespace
