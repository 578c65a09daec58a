// The ring set of real structures spans their cycle space.
#include <gtest/gtest.h>
#include <qel/ctab.h>
#include <qel/io.h>
#include <qel/smiles.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace qel;

// Bonds - atoms + connected pieces of a table with symmetric lists.
std::int32_t CyclomaticNumber(const TCTab& t) {
    // Atoms 1..n each start as the root of their own piece.
    const std::int32_t n = t.AtomsInTable();
    std::vector<std::int32_t> comp(static_cast<std::size_t>(n) + 1);
    for (std::int32_t a = 1; a <= n; ++a) comp[static_cast<std::size_t>(a)] = a;
    // find follows parent links up to the root without shortening them.
    auto find = [&](std::int32_t x) {
        while (comp[static_cast<std::size_t>(x)] != x) x = comp[static_cast<std::size_t>(x)];
        return x;
    };
    std::int32_t edges = 0;
    for (std::int32_t a = 1; a <= n; ++a) {
        for (std::int32_t k = 1; k <= t.GetNBonds(a); ++k) {
            const std::int32_t b = t.GetConnTo(a, k);
            // b > a counts each bond once, from its lower end, when it is listed on both sides; b
            // <= n drops neighbours beyond the table.
            if (b > a && b <= n) {
                ++edges;
                // Joining the roots merges the two pieces; it changes nothing if they already
                // share a root.
                comp[static_cast<std::size_t>(find(a))] = find(b);
            }
        }
    }
    std::int32_t pieces = 0;
    for (std::int32_t a = 1; a <= n; ++a) pieces += find(a) == a;
    // For cubane this gives 12 - 8 + 1 = 5; for a single chain it gives 0.
    return edges - n + pieces;
}

// Indolocarbazoles: every atom of the middle ring also lies on a smaller ring.
TEST(RingSpace, RingsWhoseAtomsAllLieOnSmallerRingsAreFound) {
    const struct {
        const char* Smiles;
        std::int32_t Rings;
    } cases[] = {
        {"O=C1NC(=O)c2c1c1c3ccccc3[nH]c1c1[nH]c3ccccc3c21", 6},  // arcyriaflavin A
        {"c1ccc2c(c1)[nH]c1c2c2c3ccccc3[nH]c2c2C(=O)NCc12", 6},  // a K252c-type core
        {"C12C3C4C1C5C2C3C45", 5},                               // cubane
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Smiles);
        TCTab t;
        ASSERT_TRUE(ReadSmiles(c.Smiles, t));
        RingListType list;
        // FindSSSR returns the number of listed rings, which must reach both the expected count
        // and the cyclomatic number.
        EXPECT_GE(t.FindSSSR(list), c.Rings);
        EXPECT_GE(list.NRings, CyclomaticNumber(t));
    }
}

TEST(RingSpace, EveryRealRecordHasAsManyRingsAsItsCyclomaticNumber) {
    const std::filesystem::path dir = std::filesystem::path(QEL_SHARED_DATA_DIR) / "real";
    // The test is skipped, not failed, when the data directory is absent.
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no shared data at " << dir;
    int records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".sdf") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        SDFileReader reader(in);
        TCTab t;
        SDRecord rec;
        // One table is reused for every record; records the reader marks as not good are skipped.
        while (reader.ReadNext(t, rec)) {
            if (!rec.Good) continue;
            ++records;
            RingListType list;
            t.FindSSSR(list);
            EXPECT_GE(list.NRings, CyclomaticNumber(t))
                << entry.path().filename().string() << " record " << rec.Index;
        }
    }
    // Requiring more than 900 good records keeps the test from passing when almost nothing was
    // read.
    EXPECT_GT(records, 900);
}

}  // namespace
