// The MDL writers choose the order of the bond lines so that reading them back rebuilds every
// neighbour list slot for slot. Random bond blocks (each bond listed once, from either atom, in
// any order, some with stereo marks) are read, written as SD records and read again.
#include <gtest/gtest.h>
#include <qel/ctab.h>
#include <qel/io.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io_test_util.h"

namespace {

using namespace qel;
using namespace qel::testing_io;

void ReadOne(const std::string& text, TCTab& t) {
    SDFileReader reader{std::string_view(text)};
    SDRecord rec;
    EXPECT_TRUE(reader.ReadNext(t, rec));
    EXPECT_TRUE(rec.Good) << rec.Problem << "\n" << text;
}

void WrittenAndReadBack(const TCTab& t, TCTab& u) {
    std::ostringstream out;
    TextFile f(out);
    WriteSDRecord(t, f);
    f.Flush();
    ReadOne(out.str(), u);
}

std::string Record(int atoms, const std::vector<std::string>& bondLines) {
    std::string text = Header("random") + CountsLine(atoms, static_cast<int>(bondLines.size()));
    for (int i = 0; i < atoms; ++i) text += AtomLine(1.5 * (i % 8), 1.5 * (i / 8), 0, "C");
    for (const std::string& b : bondLines) text += b;
    return text + "M  END\n$$$$\n";
}

TEST(BondLines, RandomBondBlocksReadBackSlotForSlot) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        const int n = std::uniform_int_distribution<int>(2, 40)(rng);
        std::uniform_int_distribution<int> atom(1, n);
        std::set<std::pair<int, int>> used;
        std::vector<int> degree(static_cast<std::size_t>(n) + 1, 0);
        std::vector<std::string> lines;
        const int bonds = std::uniform_int_distribution<int>(0, 2 * n)(rng);
        for (int k = 0; k < bonds; ++k) {
            const int a = atom(rng), b = atom(rng);
            if (a == b || used.count({std::min(a, b), std::max(a, b)}) ||
                degree[static_cast<std::size_t>(a)] == MaxConn ||
                degree[static_cast<std::size_t>(b)] == MaxConn)
                continue;
            used.insert({std::min(a, b), std::max(a, b)});
            ++degree[static_cast<std::size_t>(a)];
            ++degree[static_cast<std::size_t>(b)];
            const int type = std::uniform_int_distribution<int>(1, 4)(rng);
            const int mark = std::uniform_int_distribution<int>(0, 5)(rng);
            const int stereo = mark != 0 ? 0 : (type == 1 ? 1 : (type == 2 ? 3 : 0));
            lines.push_back(BondLine(a, b, type, stereo));
        }
        const std::string text = Record(n, lines);
        TCTab t, u;
        ReadOne(text, t);
        WrittenAndReadBack(t, u);
        for (int i = 1; i <= n; ++i) {
            ASSERT_EQ(t.GetAtomEntries(i), u.GetAtomEntries(i)) << "atom " << i << "\n" << text;
            for (int j = 1; j <= n; ++j)
                ASSERT_EQ(t.GetBondStereo(i, j), u.GetBondStereo(i, j)) << i << "-" << j;
        }
    }
}

// A block that lists a bond from both of its atoms can leave lists that no bond block rebuilds
// ("4 6" and later "6 4" put each atom first in the other's list, and a stereo mark can pin the
// other side). Each bond is then written once and the lists keep their neighbours and types.
TEST(BondLines, BondListedFromBothAtomsKeepsNeighbours) {
    const std::vector<std::vector<std::string>> cases = {
        {BondLine(1, 2, 1), BondLine(3, 2, 1), BondLine(2, 1, 1), BondLine(2, 4, 2)},
        {BondLine(4, 6, 1), BondLine(6, 4, 2, 3), BondLine(3, 4, 1), BondLine(6, 2, 1)},
    };
    for (const auto& lines : cases) {
        const std::string text = Record(6, lines);
        TCTab t, u;
        ReadOne(text, t);
        WrittenAndReadBack(t, u);
        for (int i = 1; i <= 6; ++i) {
            std::multiset<std::pair<int, int>> a, b;
            for (int k = 1; k <= MaxConn; ++k) {
                a.insert({t.GetConnTo(i, k), t.GetTypConn(i, k)});
                b.insert({u.GetConnTo(i, k), u.GetTypConn(i, k)});
            }
            EXPECT_EQ(a, b) << "atom " << i << "\n" << text;
        }
    }
}

}  // namespace
