// Canonical ranking of the molecule model for its SMILES writer: atoms in classes of their
// invariants, refined by the classes of their neighbours; the configuration of each specified
// stereo unit joins an atom's invariant once the unit's neighbours are told apart; ties are
// broken at the smallest tied class and refined again.
//
// The ranks live in one ordered array of atoms cut into cells; an atom's rank is the position
// where its cell starts, so a cell splits in place and keeps its place among the others.
// Refinement only re-sorts the atoms whose neighbours changed rank since their cell was last
// sorted ("touched"): the untouched members of a cell still share one key, stay at the front
// and keep their rank, so a large class (a long chain of CH2) costs only its touched members
// per round. Every choice depends on the ranks alone, never on the input order.
#include <algorithm>
#include <array>

#include "io/smiles_mol_view.h"

namespace qel::detail {

int MolBondCode(const Molecule& Mol, const MolSmilesView& View, std::int32_t B) {
    if (View.AromaticBond[static_cast<std::size_t>(B)]) return 4;
    const int o = Mol.Bond(B).Order;
    return o >= 1 && o <= 3 ? o : 5;
}

namespace {

using Index = std::size_t;

class Ranker {
  public:
    std::size_t Run(const Molecule& M, const MolSmilesView& V, const StereoPerception* S,
                    std::int32_t Leaves, std::vector<std::vector<std::int32_t>>& Out) {
        FMolPtr = &M;
        FViewPtr = &V;
        FStereo = S;
        FLeavesLeft = Leaves;
        FLeaves = &FLeavesLeft;
        FUsedPtr = &FUsed;
        FUsed = 0;
        Setup();
        Refine();
        Finish(Out);
        return FUsed;
    }

    // Breaks ties and refines until every atom has a rank of its own. While some stereo unit
    // waits for its neighbours to be told apart, the tie decides its configuration relative
    // to the ranks: then each atom of the tied cell is tried (within the budget of leaves)
    // and each outcome is handed out; the caller keeps the one that writes the smallest
    // string.
    void Finish(std::vector<std::vector<std::int32_t>>& Out) {
        std::int32_t low = 0;  // no tied cell starts before it
        for (;;) {
            if (EvaluateStereo()) {
                Refine();
                continue;
            }
            while (low < FCount && FCellEnd[Index(low)] - low == 1) low = FCellEnd[Index(low)];
            if (low >= FCount) break;
            const std::int32_t e = FCellEnd[Index(low)];
            if (!FPending.empty() && e - low - 1 <= *FLeaves) {
                *FLeaves -= e - low - 1;
                FTried.assign(FOrder.begin() + low, FOrder.begin() + e - 1);
                const std::vector<std::int32_t> tried = FTried;
                for (const std::int32_t x : tried) {
                    Ranker branch = *this;
                    branch.FLeaves = FLeaves;
                    branch.FUsedPtr = FUsedPtr;
                    branch.BreakTie(low, x);
                    branch.Refine();
                    branch.Finish(Out);
                }
            }
            BreakTie(low, FOrder[Index(e - 1)]);
            Refine();
        }
        if (*FUsedPtr == Out.size()) Out.emplace_back();
        std::vector<std::int32_t>& rank = Out[(*FUsedPtr)++];
        rank.assign(Index(Mol().AtomCount()), -1);
        for (std::int32_t p = 0; p < FCount; ++p) rank[Index(FOrder[Index(p)])] = p;
    }

  private:
    const Molecule& Mol() const { return *FMolPtr; }
    const MolSmilesView& View() const { return *FViewPtr; }

    void Setup() {
        const std::int32_t n = Mol().AtomCount();
        FAdjStart.assign(Index(n) + 1, 0);
        FAdj.clear();
        FCode.clear();
        FOrder.clear();
        for (std::int32_t a = 0; a < n; ++a) {
            if (View().Written[Index(a)]) {
                FOrder.push_back(a);
                for (std::int32_t k = 0; k < Mol().Degree(a); ++k) {
                    const std::int32_t b = Mol().Neighbor(a, k);
                    if (!View().Written[Index(b)]) continue;
                    FAdj.push_back(b);
                    FCode.push_back(MolBondCode(Mol(), View(), Mol().NeighborBond(a, k)));
                }
            }
            FAdjStart[Index(a) + 1] = static_cast<std::int32_t>(FAdj.size());
        }
        FCount = static_cast<std::int32_t>(FOrder.size());
        FKey.assign(FAdj.size(), 0);
        FInv.assign(Index(n), 0);
        FMap.assign(Index(n), 0);
        FStereoKey.assign(Index(n), 0);
        FRank.assign(Index(n), -1);
        FPos.assign(Index(n), -1);
        FTouched.assign(Index(n), 0);
        FNextTouched.assign(Index(n), -1);
        FCellEnd.assign(Index(FCount), 0);
        FHead.assign(Index(FCount), -1);
        FQueued.assign(Index(FCount), 0);
        FQueue.clear();
        for (const std::int32_t a : FOrder) {
            const MolAtom& at = Mol().Atom(a);
            std::uint64_t sum = 0;
            const auto deg =
                static_cast<std::uint64_t>(FAdjStart[Index(a) + 1] - FAdjStart[Index(a)]);
            for (std::int32_t i = FAdjStart[Index(a)]; i < FAdjStart[Index(a) + 1]; ++i)
                sum += static_cast<std::uint64_t>(FCode[Index(i)]);
            const auto clamp = [](std::uint64_t v, std::uint64_t hi) { return v < hi ? v : hi; };
            FInv[Index(a)] =
                (std::uint64_t{at.Element} << 56) | (clamp(at.MassNumber, 1023) << 46) |
                (std::uint64_t(static_cast<std::uint8_t>(at.Charge)) << 38) |
                (clamp(deg, 255) << 30) |
                (clamp(static_cast<std::uint64_t>(View().Hydrogens[Index(a)]), 255) << 22) |
                (std::uint64_t{View().AromaticAtom[Index(a)]} << 21) | clamp(sum, 0x1fffff);
            FMap[Index(a)] = at.MapNumber;
        }
        std::sort(FOrder.begin(), FOrder.end(), [&](std::int32_t x, std::int32_t y) {
            if (FInv[Index(x)] != FInv[Index(y)]) return FInv[Index(x)] < FInv[Index(y)];
            return FMap[Index(x)] < FMap[Index(y)];
        });
        for (std::int32_t p = 0; p < FCount;) {
            std::int32_t e = p + 1;
            const std::int32_t first = FOrder[Index(p)];
            while (e < FCount && FInv[Index(FOrder[Index(e)])] == FInv[Index(first)] &&
                   FMap[Index(FOrder[Index(e)])] == FMap[Index(first)])
                ++e;
            FCellEnd[Index(p)] = e;
            for (std::int32_t i = p; i < e; ++i) {
                FRank[Index(FOrder[Index(i)])] = p;
                FPos[Index(FOrder[Index(i)])] = i;
            }
            p = e;
        }
        for (const std::int32_t a : FOrder) Touch(a);
        FPending.clear();
        if (FStereo == nullptr) return;
        for (std::size_t i = 0; i < FStereo->Centres.size(); ++i)
            if (FStereo->Centres[i].State == StereoState::Specified)
                FPending.push_back(static_cast<std::int32_t>(i));
        for (std::size_t i = 0; i < FStereo->DoubleBonds.size(); ++i)
            if (FStereo->DoubleBonds[i].State == StereoState::Specified)
                FPending.push_back(-1 - static_cast<std::int32_t>(i));
    }

    // Marks atom A as one whose key must be computed again, and queues its cell.
    void Touch(std::int32_t A) {
        const std::int32_t s = FRank[Index(A)];
        if (FTouched[Index(A)] || FCellEnd[Index(s)] - s == 1) return;
        FTouched[Index(A)] = 1;
        FNextTouched[Index(A)] = FHead[Index(s)];
        FHead[Index(s)] = A;
        if (!FQueued[Index(s)]) {
            FQueued[Index(s)] = 1;
            FQueue.push_back(s);
        }
    }

    void TouchNeighbours(std::int32_t A) {
        for (std::int32_t i = FAdjStart[Index(A)]; i < FAdjStart[Index(A) + 1]; ++i)
            Touch(FAdj[Index(i)]);
    }

    // -1, 0, +1: the order of two touched atoms of one cell by stereo key and neighbour key.
    int Compare(std::int32_t x, std::int32_t y) const {
        if (FStereoKey[Index(x)] != FStereoKey[Index(y)])
            return FStereoKey[Index(x)] < FStereoKey[Index(y)] ? -1 : 1;
        const std::int32_t bx = FAdjStart[Index(x)], ex = FAdjStart[Index(x) + 1];
        const std::int32_t by = FAdjStart[Index(y)], ey = FAdjStart[Index(y) + 1];
        for (std::int32_t i = bx, j = by; i < ex || j < ey; ++i, ++j) {
            if (i == ex) return -1;
            if (j == ey) return 1;
            if (FKey[Index(i)] != FKey[Index(j)]) return FKey[Index(i)] < FKey[Index(j)] ? -1 : 1;
        }
        return 0;
    }

    void ComputeKey(std::int32_t a) {
        const std::int32_t b = FAdjStart[Index(a)], e = FAdjStart[Index(a) + 1];
        for (std::int32_t i = b; i < e; ++i)
            FKey[Index(i)] =
                static_cast<std::int64_t>(FRank[Index(FAdj[Index(i)])]) * 8 + FCode[Index(i)];
        std::sort(FKey.begin() + b, FKey.begin() + e);
    }

    void Place(std::int32_t a, std::int32_t p) {
        FOrder[Index(p)] = a;
        FPos[Index(a)] = p;
    }

    void ProcessCell(std::int32_t s) {
        const std::int32_t e = FCellEnd[Index(s)];
        FTouchedList.clear();
        for (std::int32_t a = FHead[Index(s)]; a >= 0; a = FNextTouched[Index(a)])
            FTouchedList.push_back(a);
        FHead[Index(s)] = -1;
        if (FTouchedList.empty()) return;
        // The touched atoms to the back of the cell, the untouched ones keep the front.
        const std::int32_t tail = e - static_cast<std::int32_t>(FTouchedList.size());
        std::int32_t j = tail;
        for (const std::int32_t x : FTouchedList) {
            if (FPos[Index(x)] >= tail) continue;
            while (FTouched[Index(FOrder[Index(j)])]) ++j;
            const std::int32_t y = FOrder[Index(j)], px = FPos[Index(x)];
            Place(x, j);
            Place(y, px);
        }
        for (const std::int32_t x : FTouchedList) ComputeKey(x);
        std::sort(FOrder.begin() + tail, FOrder.begin() + e,
                  [&](std::int32_t x, std::int32_t y) { return Compare(x, y) < 0; });
        for (std::int32_t p = tail; p < e; ++p) {
            FPos[Index(FOrder[Index(p)])] = p;
            FTouched[Index(FOrder[Index(p)])] = 0;
        }
        // New cells: the untouched front and each run of equal keys, the largest first and
        // the others by size, then untouched before touched, then by key. The first keeps the
        // cell's rank; the atoms of the others change rank and touch their neighbours. As a
        // cell that changes rank is at most half of the one it came from, an atom changes
        // rank O(log n) times.
        FGroups.clear();
        if (tail > s) FGroups.push_back({s, tail - s, 0});
        for (std::int32_t p = tail, first = tail; p <= e; ++p) {
            if (p < e && (p == first || Compare(FOrder[Index(p - 1)], FOrder[Index(p)]) == 0))
                continue;
            FGroups.push_back({first, p - first, 1});
            first = p;
        }
        if (FGroups.size() == 1) return;
        std::sort(FGroups.begin(), FGroups.end(), [](const Group& x, const Group& y) {
            if (x.Size != y.Size) return x.Size > y.Size;
            if (x.Touched != y.Touched) return x.Touched < y.Touched;
            return x.Start < y.Start;
        });
        // Lay the groups out in that order; an untouched group that comes first stays where
        // it is, so only the touched atoms move.
        const std::int32_t from = FGroups[0].Touched ? s : tail;
        FMoved.clear();
        for (std::size_t g = FGroups[0].Touched ? 0 : 1; g < FGroups.size(); ++g)
            FMoved.insert(FMoved.end(), FOrder.begin() + FGroups[g].Start,
                          FOrder.begin() + FGroups[g].Start + FGroups[g].Size);
        for (std::size_t i = 0; i < FMoved.size(); ++i)
            Place(FMoved[i], from + static_cast<std::int32_t>(i));
        FChanged.clear();
        for (std::int32_t p = s, g = 0; p < e; p += FGroups[Index(g++)].Size) {
            const std::int32_t end = p + FGroups[Index(g)].Size;
            FCellEnd[Index(p)] = end;
            if (p == s) continue;  // the first group keeps the rank
            for (std::int32_t i = p; i < end; ++i) {
                FChanged.push_back(FOrder[Index(i)]);
                FRank[Index(FOrder[Index(i)])] = p;
            }
        }
        for (const std::int32_t x : FChanged) TouchNeighbours(x);
    }

    void Refine() {
        while (!FQueue.empty()) {
            FRound.swap(FQueue);
            FQueue.clear();
            std::sort(FRound.begin(), FRound.end());
            for (const std::int32_t s : FRound) {
                FQueued[Index(s)] = 0;
                ProcessCell(s);
            }
        }
    }

    // Atom X of the tied cell at S becomes a cell of its own at the cell's end.
    void BreakTie(std::int32_t s, std::int32_t x) {
        const std::int32_t e = FCellEnd[Index(s)];
        const std::int32_t y = FOrder[Index(e - 1)], px = FPos[Index(x)];
        Place(y, px);
        Place(x, e - 1);
        FCellEnd[Index(s)] = e - 1;
        FCellEnd[Index(e - 1)] = e;
        FRank[Index(x)] = e - 1;
        TouchNeighbours(x);
    }

    std::int32_t Key(std::int32_t a) const {
        return a < 0 || !View().Written[Index(a)] ? -1 : FRank[Index(a)];
    }

    // The configuration of each pending unit whose neighbours now have different ranks joins
    // its atoms' stereo keys. True when some key changed.
    bool EvaluateStereo() {
        bool changed = false;
        std::size_t kept = 0;
        for (const std::int32_t u : FPending) {
            const int value = u >= 0 ? CentreValue(FStereo->Centres[Index(u)])
                                     : BondValue(FStereo->DoubleBonds[Index(-1 - u)]);
            if (value == 0) {
                FPending[kept++] = u;
                continue;
            }
            if (u >= 0) {
                const std::int32_t a = FStereo->Centres[Index(u)].Atom;
                FStereoKey[Index(a)] |= value;
                Touch(a);
            } else {
                for (const std::int32_t a : FStereo->DoubleBonds[Index(-1 - u)].Atoms) {
                    FStereoKey[Index(a)] |= value << 2;
                    Touch(a);
                }
            }
            changed = true;
        }
        FPending.resize(kept);
        return changed && !FQueue.empty();
    }

    // 1 or 2: seen from the lowest-ranked neighbour (a hydrogen or lone pair lowest), the
    // others in ascending rank run anticlockwise (1) or clockwise (2); 0 while two neighbours
    // share a rank.
    int CentreValue(const TetrahedralStereo& c) const {
        std::array<std::int32_t, 4> key{};
        for (int i = 0; i < 4; ++i) key[Index(i)] = Key(c.Neighbors[Index(i)]);
        int inversions = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j) {
                if (key[Index(i)] == key[Index(j)]) return 0;
                inversions += key[Index(i)] > key[Index(j)];
            }
        return (c.Clockwise != (inversions % 2 == 1)) ? 2 : 1;
    }

    // The highest-ranked written substituent of End (not Other); -2 while two share a rank,
    // -1 when there is none.
    std::int32_t TopSubstituent(std::int32_t End, std::int32_t Other) const {
        std::int32_t best = -1, bestKey = -1;
        bool tie = false;
        for (std::int32_t i = FAdjStart[Index(End)]; i < FAdjStart[Index(End) + 1]; ++i) {
            const std::int32_t b = FAdj[Index(i)];
            if (b == Other) continue;
            const std::int32_t k = FRank[Index(b)];
            if (k == bestKey) tie = true;
            if (k > bestKey) {
                best = b;
                bestKey = k;
                tie = false;
            }
        }
        return tie ? -2 : best;
    }

    // 1 cis, 2 trans for the top substituents of both ends; 0 while undecided.
    int BondValue(const DoubleBondStereo& d) const {
        const std::int32_t x = TopSubstituent(d.Atoms[0], d.Atoms[1]);
        const std::int32_t y = TopSubstituent(d.Atoms[1], d.Atoms[0]);
        if (x < 0 || y < 0) return 0;
        const bool trans = (d.Trans != (d.Refs[0] != x)) != (d.Refs[1] != y);
        return trans ? 2 : 1;
    }

    const Molecule* FMolPtr = nullptr;
    const MolSmilesView* FViewPtr = nullptr;
    const StereoPerception* FStereo = nullptr;
    std::int32_t FCount = 0;
    std::vector<std::int32_t> FAdjStart, FAdj, FCode;  // written neighbours and bond codes
    std::vector<std::int64_t> FKey;                    // per neighbour slot: sorted keys
    std::vector<std::uint64_t> FInv;
    std::vector<std::int32_t> FMap, FStereoKey;
    std::vector<std::int32_t> FOrder, FPos, FRank, FCellEnd;
    std::vector<std::uint8_t> FTouched, FQueued;
    std::vector<std::int32_t> FNextTouched, FHead;  // touched atoms of each cell, chained
    std::vector<std::int32_t> FQueue, FRound, FTouchedList, FChanged;
    std::vector<std::int32_t> FPending;  // stereo units: centre i, or -1 - double bond i
    std::vector<std::int32_t> FTried, FMoved;
    struct Group {
        std::int32_t Start, Size, Touched;
    };
    std::vector<Group> FGroups;
    std::int32_t FLeavesLeft = 0;
    std::int32_t* FLeaves = &FLeavesLeft;  // shared by the branches of one search
    std::size_t FUsed = 0;                 // rankings handed out
    std::size_t* FUsedPtr = &FUsed;
};

}  // namespace

std::size_t CanonicalRanks(const Molecule& Mol, const MolSmilesView& View,
                           const StereoPerception* Stereo, std::int32_t Leaves,
                           std::vector<std::vector<std::int32_t>>& Rankings) {
    thread_local Ranker ranker;  // its buffers serve call after call
    return ranker.Run(Mol, View, Stereo, Leaves, Rankings);
}

}  // namespace qel::detail
