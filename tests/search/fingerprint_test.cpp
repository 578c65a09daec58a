// Circular fingerprints: the same molecule drawn differently gives the same bits, different
// molecules differ, and Tanimoto counts shared bits over bits in either.
#include <gtest/gtest.h>
#include <qel/search.h>
#include <qel/smiles.h>

#include <memory>
#include <string>

namespace qel {
namespace {

Fingerprint Ecfp(const std::string& Smiles, FingerprintParams Params = {}) {
    auto t = std::make_unique<TCTab>();
    EXPECT_TRUE(ReadSmiles(Smiles, *t)) << Smiles;
    return CircularFingerprint(SearchTarget(*t), Params);
}

TEST(Fingerprint, SameMoleculeSameBitsWhateverTheDrawing) {
    const std::pair<const char*, const char*> same[] = {
        {"c1ccccc1O", "OC1=CC=CC=C1"},           // aromatic or Kekule input
        {"C1=CC=CC=C1O", "C1=CC(O)=CC=C1"},      // two Kekule forms, atoms in another order
        {"CC(=O)O", "[H]OC(=O)C([H])([H])[H]"},  // hydrogen atoms count as hydrogens
    };
    for (const auto& [a, b] : same) {
        const Fingerprint x = Ecfp(a), y = Ecfp(b);
        EXPECT_EQ(x.Words, y.Words) << a << " / " << b;
        EXPECT_DOUBLE_EQ(Tanimoto(x, y), 1.0) << a << " / " << b;
        EXPECT_GT(x.Count(), 0);
    }
}

TEST(Fingerprint, SimilarityFallsWithDifference) {
    const Fingerprint phenol = Ecfp("c1ccccc1O"), cresol = Ecfp("Cc1ccc(O)cc1"),
                      hexane = Ecfp("CCCCCC");
    EXPECT_GT(Tanimoto(phenol, cresol), Tanimoto(phenol, hexane));
    EXPECT_LT(Tanimoto(phenol, cresol), 1.0);
    EXPECT_DOUBLE_EQ(Tanimoto(phenol, cresol), Tanimoto(cresol, phenol));
    // Radius 0 holds the atom kinds only; counts add up to the identifiers met.
    const Fingerprint r0 = Ecfp("c1ccccc1O", {0, 2048});
    EXPECT_LT(r0.Count(), phenol.Count());
    std::uint32_t met = 0;
    for (const auto& [bit, n] : phenol.Counts) met += n;
    EXPECT_EQ(met, 3u * 7u);  // seven heavy atoms, radius 0..2
    EXPECT_THROW(Tanimoto(phenol, Ecfp("CCO", {2, 1024})), std::invalid_argument);
    Fingerprint empty{2048, std::vector<std::uint64_t>(32, 0), {}};
    EXPECT_DOUBLE_EQ(Tanimoto(empty, empty), 0.0);
}

}  // namespace
}  // namespace qel
