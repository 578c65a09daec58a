// Substructure screens never drop a true match: over the shared SD files for the SMARTS sets of
// RDKit's data files and SMILES queries, and for random connected pieces of records written as
// SMARTS (exact, or with atoms and bonds left open), each of which must pass its record's screen.
#include <gtest/gtest.h>
#include <qel/io.h>
#include <qel/search.h>
#include <qel/smiles.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "search/target.h"

namespace qel {
namespace {

// Returns the configured shared data directory, or the path relative to the test data when that
// directory does not exist. Callers still check that the file exists.
std::string SharedData() {
    std::string shared = QEL_SHARED_DATA_DIR;
    if (!std::filesystem::exists(shared))
        shared = std::string(QEL_TEST_DATA_DIR) + "/../../../../shared/data";  // a worktree
    return shared;
}

// Each good record keeps its own table, and a fresh table replaces the one moved out. A record
// that is not good leaves its table to be overwritten by the next read.
std::vector<std::unique_ptr<TCTab>> ReadRecords(const std::string& Path) {
    std::vector<std::unique_ptr<TCTab>> out;
    std::ifstream in(Path, std::ios::binary);
    SDFileReader reader(in);
    SDRecord rec;
    auto tab = std::make_unique<TCTab>();
    while (reader.ReadNext(*tab, rec)) {
        if (!rec.Good) continue;
        out.push_back(std::move(tab));
        tab = std::make_unique<TCTab>();
    }
    return out;
}

// Queries come from three sources: every SMARTS of patterns.tsv, fixed SMILES fragments read as
// structure queries, and whole NCI SMILES molecules until the list reaches 250. A missing NCI file
// just leaves that last part out.
std::vector<Query> TestQueries() {
    std::vector<Query> queries;
    std::ifstream patterns(std::string(QEL_TEST_DATA_DIR) + "/smarts/patterns.tsv");
    for (std::string line; std::getline(patterns, line);)
        if (!line.empty() && line[0] != '#')
            queries.push_back(Query::FromSmarts(line.substr(line.rfind('\t') + 1)));
    const char* smiles[] = {
        "C1CCCCC1",       "c1ccccc1",   "c1ccncc1",
        "C(=O)O",         "C(=O)[OH]",  "CC(=O)N",
        "c1ccc2ccccc2c1", "O=C1CCCN1",  "C#N",
        "[N+](=O)[O-]",   "S(=O)(=O)N", "ClC",
        "c1cc[nH]c1",     "OCCO",       "C1=CC=CC=C1",
        "CCCCCC",         "c1ccoc1",    "C=CC=O",
        "NC(N)=N",        "P(=O)(O)O",  "[Na+]",
        "[Cl-]",          "C1CC1",      "C12CCCCC1CCCC2",
        "CN(C)C",         "O=S=O",      "c1ccccc1-c1ccccc1",
        "[2H]C",
    };
    for (const char* s : smiles) {
        TCTab t;
        EXPECT_TRUE(ReadSmiles(s, t)) << s;
        queries.push_back(Query::FromStructure(t));
    }
    // Whole molecules of RDKit's NCI SMILES set as queries.
    std::ifstream nci("/usr/share/RDKit/Data/NCI/first_5K.smi");
    // The cap counts all queries so far, so NCI molecules fill only the room left by the first two
    // sources.
    for (std::string line; std::getline(nci, line) && queries.size() < 250;) {
        TCTab t;
        // The SMILES is the text before the first tab. Lines that fail to read are dropped.
        if (ReadSmiles(line.substr(0, line.find('\t')), t))
            queries.push_back(Query::FromStructure(t));
    }
    return queries;
}

TEST(Screen, NeverDropsAMatchOnSharedFiles) {
    const std::string shared = SharedData();
    if (!std::filesystem::exists(shared + "/bench/nci5k.sdf")) GTEST_SKIP() << "no shared data";
    const std::vector<Query> queries = TestQueries();
    std::vector<ScreenFingerprint> queryScreens, queryAtomScreens;
    for (const Query& q : queries) {
        // Both screen depths are computed once per query, outside the record loop.
        queryScreens.push_back(q.Screen());
        queryAtomScreens.push_back(q.Screen(ScreenDepth::Atoms));
    }
    std::int64_t pairs = 0, matches = 0, skipped = 0;
    std::vector<std::string> files = {shared + "/bench/nci5k.sdf"};
    for (const auto& e : std::filesystem::directory_iterator(shared + "/real"))
        if (e.path().extension() == ".sdf") files.push_back(e.path().string());
    for (const std::string& file : files) {
        for (const auto& tab : ReadRecords(file)) {
            const SearchTarget target(*tab);
            const ScreenFingerprint screen = target.Screen(),
                                    atoms = target.Screen(ScreenDepth::Atoms);
            // The standalone AtomScreen of the table must give the same words as the target's
            // atom-depth screen.
            EXPECT_EQ(AtomScreen(*tab).Words, atoms.Words) << file << ": " << tab->StrucName;
            for (std::size_t q = 0; q < queries.size(); ++q) {
                ++pairs;
                const bool passes = screen.Covers(queryScreens[q]);
                const bool atomsPass = atoms.Covers(queryAtomScreens[q]);
                // skipped counts every pair the full screen rejects, whether or not the query
                // matches.
                skipped += !passes;
                if (!queries[q].Matches(target)) continue;
                ++matches;
                // Only true matches are checked here; a match rejected by either depth of screen
                // fails.
                EXPECT_TRUE(passes && atomsPass) << file << ": " << tab->StrucName << " query " << q
                                                 << " '" << queries[q].Text() << "'";
            }
        }
    }
    EXPECT_GT(matches, 10000);
    EXPECT_GT(skipped, pairs / 2);  // the screen does skip most non-matching pairs
}

// A connected piece of the structure written as SMARTS: atoms as [#Z] (or left open as *),
// bonds by their kind (or left open as ~), bonds of the piece beyond its spanning tree as ring
// closures.
class PieceWriter {
  public:
    // Holds references to the target data and the generator, so both must outlive the writer. The
    // remaining members are rebuilt by each Write.
    PieceWriter(const detail::SearchTargetData& T, std::mt19937& Rng) : FT(T), FRng(Rng) {}

    // Grows the piece from Start by adding a random unhidden neighbour until it has Size atoms or
    // no neighbour is left. A neighbour bonded to several piece atoms sits in the frontier once
    // per such bond, so it is more likely to be drawn. Size 1 writes Start alone.
    std::string Write(std::int32_t Start, std::int32_t Size, double OpenShare) {
        const auto n = static_cast<std::size_t>(FT.N);
        std::vector<std::int32_t> piece{Start};
        FIn.assign(n, 0);
        FIn[Start] = 1;
        std::vector<std::int32_t> frontier;
        while (static_cast<std::int32_t>(piece.size()) < Size) {
            frontier.clear();
            for (const std::int32_t a : piece)
                for (std::int32_t h = FT.Start[a]; h < FT.Start[a + 1]; ++h)
                    if (!FIn[FT.Nbr[h]] && !FT.Atoms[FT.Nbr[h]].Hidden)
                        frontier.push_back(FT.Nbr[h]);
            if (frontier.empty()) break;
            const std::int32_t b = frontier[FRng() % frontier.size()];
            FIn[b] = 1;
            piece.push_back(b);
        }
        FOpen = OpenShare;
        // Depth-first spanning tree: tree bonds are written as branches, the rest as closures.
        FOrder.assign(n, -1);
        FTree.assign(FT.Nbr.size(), 0);
        std::int32_t next = 0;
        Visit(Start, next);
        FClosures.clear();
        // Every bond appears as two half-edges, so requiring FOrder[a] < FOrder[b] takes each
        // non-tree bond of the piece once, from the end written first.
        for (std::int32_t a = 0; a < FT.N; ++a)
            for (std::int32_t h = FT.Start[a]; h < FT.Start[a + 1]; ++h) {
                const std::int32_t b = FT.Nbr[h];
                if (FIn[a] && FIn[b] && !FTree[h] && FOrder[a] < FOrder[b])
                    FClosures.push_back({a, b, FT.Bond[h]});
            }
        return Atom(Start);
    }

  private:
    // A ring closure: First is written before Second, and only First carries the bond symbol.
    struct Closure {
        std::int32_t First, Second;
        std::uint8_t Bond;
    };

    // Recursively numbers A, then walks to each piece neighbour not yet numbered.
    void Visit(std::int32_t A, std::int32_t& Next) {
        FOrder[A] = Next++;
        for (std::int32_t h = FT.Start[A]; h < FT.Start[A + 1]; ++h) {
            const std::int32_t b = FT.Nbr[h];
            if (!FIn[b] || FOrder[b] >= 0) continue;
            FTree[h] = 1;
            // Marks the reverse half-edge too, so the closure scan skips this bond from either
            // end.
            for (std::int32_t g = FT.Start[b]; g < FT.Start[b + 1]; ++g)
                if (FT.Nbr[g] == A) FTree[g] = 1;
            Visit(b, Next);
        }
    }

    // True with probability FOpen. At 0 it is never true, since the draw lies in [0, 1).
    bool Open() { return std::uniform_real_distribution<double>(0, 1)(FRng) < FOpen; }

    // Open is drawn first, so an open bond prints ~ whatever its kind. The aromatic flag or order
    // 4 gives ':', order 2 gives '=', order 3 gives '#', and anything else gives '-'.
    std::string BondText(std::uint8_t Bond) {
        if (Open()) return "~";
        if ((Bond & detail::BondAromatic) || (Bond & detail::BondOrderMask) == 4) return ":";
        const int order = Bond & detail::BondOrderMask;
        return order == 2 ? "=" : order == 3 ? "#" : "-";
    }

    // Writes the atom, then its closure labels, then its tree children in depth-first order, each
    // child but the last in parentheses. Closure c is labelled %(10 + c): closure 0 between atoms
    // 2 and 5 writes its bond and %10 after atom 2, and a bare %10 after atom 5.
    std::string Atom(std::int32_t A) {
        std::string s = Open() ? "*" : "[#" + std::to_string(FT.Atoms[A].Z) + "]";
        for (std::size_t c = 0; c < FClosures.size(); ++c) {
            const std::string label = "%" + std::to_string(10 + c);
            if (FClosures[c].First == A) s += BondText(FClosures[c].Bond) + label;
            if (FClosures[c].Second == A) s += label;
        }
        std::vector<std::int32_t> children;
        for (std::int32_t h = FT.Start[A]; h < FT.Start[A + 1]; ++h)
            if (FTree[h] && FOrder[FT.Nbr[h]] > FOrder[A]) children.push_back(h);
        for (std::size_t k = 0; k < children.size(); ++k) {
            const std::int32_t h = children[k];
            const std::string sub = BondText(FT.Bond[h]) + Atom(FT.Nbr[h]);
            s += k + 1 < children.size() ? "(" + sub + ")" : sub;
        }
        return s;
    }

    const detail::SearchTargetData& FT;
    std::mt19937& FRng;
    // FIn flags piece atoms by atom index, FTree flags tree half-edges, and FOrder holds each
    // atom's depth-first number or -1.
    std::vector<std::uint8_t> FIn, FTree;
    std::vector<std::int32_t> FOrder;
    std::vector<Closure> FClosures;
    double FOpen = 0;
};

TEST(Screen, RandomPiecesOfRecordsPassTheirRecordsScreen) {
    const std::string shared = SharedData();
    if (!std::filesystem::exists(shared + "/bench/nci5k.sdf")) GTEST_SKIP() << "no shared data";
    std::mt19937 rng(12345);
    std::int64_t tried = 0;
    for (const auto& tab : ReadRecords(shared + "/bench/nci5k.sdf")) {
        const SearchTarget target(*tab);
        const detail::SearchTargetData& t = target.Data();
        std::vector<std::int32_t> atoms;
        // Only unhidden atoms may start a piece, and a record with none is skipped.
        for (std::int32_t a = 0; a < t.N; ++a)
            if (!t.Atoms[a].Hidden) atoms.push_back(a);
        if (atoms.empty()) continue;
        const ScreenFingerprint screen = target.Screen();
        for (int round = 0; round < 3; ++round) {
            PieceWriter writer(t, rng);
            // Pieces have 1 to 12 atoms. Round 0 writes every atom and bond exactly, and later
            // rounds leave about a fifth of them open.
            const std::int32_t size = 1 + static_cast<std::int32_t>(rng() % 12);
            const double open = round == 0 ? 0.0 : 0.2;
            const std::string smarts = writer.Write(atoms[rng() % atoms.size()], size, open);
            const Query q = Query::FromSmarts(smarts);
            // A piece cut from the record must match it, and the record's screen must cover the
            // piece's screen.
            ASSERT_TRUE(q.Matches(target)) << tab->StrucName << ": " << smarts;
            ASSERT_TRUE(screen.Covers(q.Screen())) << tab->StrucName << ": " << smarts;
            ++tried;
        }
    }
    EXPECT_GT(tried, 10000);
}

}  // namespace
}  // namespace qel
