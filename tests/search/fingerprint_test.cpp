// Circular fingerprints: the same molecule drawn differently gives the same bits, different
// molecules differ, and Tanimoto counts shared bits over bits in either.
#include <gtest/gtest.h>
#include <qel/search.h>
#include <qel/smiles.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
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
    auto met = [](const Fingerprint& Fp) {
        std::uint32_t n = 0;
        for (const auto& [bit, k] : Fp.Counts) n += k;
        return n;
    };
    // Seven heavy atoms at radius 0..2, less the oxygen's radius-2 environment: the same bonds
    // as the ring carbon's radius-1 one, a duplicate.
    EXPECT_EQ(met(phenol), 3u * 7u - 1u);
    EXPECT_EQ(met(Ecfp("CC")), 3u);   // both atoms' radius-1 environments are the one bond
    EXPECT_EQ(met(Ecfp("CCO")), 6u);  // 3 atoms, 3 of radius 1 (less none), radius 2: none new
    EXPECT_THROW(Tanimoto(phenol, Ecfp("CCO", {2, 1024})), std::invalid_argument);
    Fingerprint empty{2048, std::vector<std::uint64_t>(32, 0), {}};
    EXPECT_DOUBLE_EQ(Tanimoto(empty, empty), 0.0);
}

TEST(Fingerprint, CountTanimotoTakesSmallerOverLargerCounts) {
    Fingerprint a{64, {0}, {{1, 2}, {5, 4}}}, b{64, {0}, {{1, 2}, {5, 2}, {9, 1}}};
    EXPECT_DOUBLE_EQ(CountTanimoto(a, b), 4.0 / 7.0);
    EXPECT_DOUBLE_EQ(CountTanimoto(b, a), 4.0 / 7.0);
    EXPECT_DOUBLE_EQ(CountTanimoto(a, a), 1.0);
    const Fingerprint empty{64, {0}, {}};
    EXPECT_DOUBLE_EQ(CountTanimoto(empty, empty), 0.0);
    EXPECT_DOUBLE_EQ(CountTanimoto(Ecfp("CCO"), Ecfp("OCC")), 1.0);
}

// The search over a flat set (bit-count bounds, slices on threads, top kept in a heap) against
// sorting every Tanimoto, on random fingerprints with many ties.
TEST(FingerprintSet, SearchAgreesWithSortingEverySimilarity) {
    std::mt19937_64 rng(7);
    for (const std::int32_t bits : {64, 200, 2048}) {
        FingerprintSet set(bits);
        std::vector<Fingerprint> all;
        const std::int32_t n = bits == 2048 ? 9000 : 700;
        auto random = [&] {
            Fingerprint fp{
                bits, std::vector<std::uint64_t>((static_cast<std::size_t>(bits) + 63) / 64), {}};
            const int density = static_cast<int>(rng() % 6);
            for (auto& w : fp.Words) {
                w = rng();
                for (int d = 0; d < density; ++d) w &= rng();
            }
            if (bits % 64 != 0) fp.Words.back() &= (1ULL << (bits % 64)) - 1;
            return fp;
        };
        for (std::int32_t k = 0; k < n; ++k) {
            all.push_back(k > 0 && rng() % 5 == 0 ? all[rng() % all.size()] : random());
            set.Add(all.back(), std::to_string(k));
        }
        EXPECT_EQ(set.Size(), n);
        EXPECT_EQ(set.Id(5), "5");
        for (int round = 0; round < 12; ++round) {
            const Fingerprint q = round % 3 == 0 ? all[rng() % all.size()] : random();
            SimilarityParams p;
            p.Top = round % 4 == 0 ? n + 5 : 1 + static_cast<std::int64_t>(rng() % 20);
            p.Min = round % 2 == 0 ? 0.0 : 0.3;
            p.Threads = 1 + round % 3;
            std::vector<SimilarityHit> want;
            for (std::int32_t k = 0; k < n; ++k)
                if (const double s = Tanimoto(q, all[k]); s >= p.Min) want.push_back({k, s});
            std::stable_sort(want.begin(), want.end(), [](const auto& x, const auto& y) {
                return x.Similarity > y.Similarity;
            });
            if (static_cast<std::int64_t>(want.size()) > p.Top)
                want.resize(static_cast<std::size_t>(p.Top));
            const std::vector<SimilarityHit> got = SimilaritySearch(q, set, p);
            ASSERT_EQ(got.size(), want.size()) << bits << " round " << round;
            for (std::size_t k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].Index, want[k].Index)
                    << bits << " round " << round << " rank " << k;
                EXPECT_EQ(got[k].Similarity, want[k].Similarity);
            }
        }
    }
    EXPECT_THROW(SimilaritySearch(Ecfp("CCO"), FingerprintSet(1024)), std::invalid_argument);
}

// FPS text read whole into a set: the same fingerprints and ids as the line reader, and a bad
// line named with the good lines before it kept.
TEST(FingerprintSet, ReadFpsAgreesWithTheLineReader) {
    std::string text = "#FPS1\r\n#num_bits=12\n#type=qel-ECFP2/1 radius=1 bits=12\n";
    text += "ff0f\tfirst\n\n0100\n8000\tthird one\r\n";
    FpsReadResult r;
    const FingerprintSet set = ReadFps(text, r);
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ(r.Radius, 1);
    ASSERT_EQ(set.Size(), 3);
    EXPECT_EQ(set.Bits(), 12);
    EXPECT_EQ(set.Words(0)[0], 0xfffu);
    EXPECT_EQ(set.Popcount(0), 12);
    EXPECT_EQ(set.Id(1), "");
    EXPECT_EQ(set.Id(2), "third one");
    std::istringstream in(text);
    FpsReader lines(in);
    Fingerprint fp;
    std::string id;
    for (std::int64_t k = 0; lines.Next(fp, id); ++k) {
        EXPECT_EQ(fp.Words[0], set.Words(k)[0]);
        EXPECT_EQ(id, set.Id(k));
    }
    for (const char* bad : {"ff1f\tbeyond 12 bits\n", "fg0f\n", "ff0\n", "#late\n"}) {
        const FingerprintSet part = ReadFps("#num_bits=12\nff0f\n" + std::string(bad), r);
        EXPECT_EQ(part.Size(), 1) << bad;
        EXPECT_EQ(r.Line, 3) << bad;
        EXPECT_EQ(r.Error, "not a fingerprint of 12 bits") << bad;
    }
    ReadFps("#num_bits=0\n", r);
    EXPECT_EQ(r.Line, 1);
}

}  // namespace
}  // namespace qel
