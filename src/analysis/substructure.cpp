// Substructure search: element pre-test, the template search with its atom map and trace, and
// atom templates.
//
// The search assigns template atoms one at a time, in depth-first order from an anchor atom,
// each to a free structure atom next to the structure atom of its template predecessor. A
// pair is accepted when element, attribute bits and connection count fit, the bond from the
// predecessor fits (bond types compared on request), and every bond to an already assigned
// template atom (a ring closure) has its counterpart in the structure. Assignments stay in
// force while later atoms are placed and are withdrawn when those fail, so a true result is
// always a complete one-to-one embedding and the map marks exactly its structure atoms.
#include <qel/analysis.h>
#include <qel/ctab.h>
#include <qel/support.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>

#include "ctab/conn.h"

namespace qel {

namespace {

using Mask = std::uint64_t;  // bit a stands for atom a (1..63)

inline Mask Bit(std::int32_t a) noexcept { return Mask{1} << a; }

// The table seen as an undirected graph: a bond exists when either atom lists the other.
struct SearchGraph {
    std::int32_t n = 0;
    std::array<Mask, MaxAtoms + 1> adj{};
    // neighbours in connection-slot order, then those listed only by the other side
    std::array<std::array<std::uint8_t, MaxAtoms>, MaxAtoms + 1> nb{};
    std::array<std::uint8_t, MaxAtoms + 1> deg{};
    std::array<std::uint8_t, MaxAtoms + 1> nbonds{};  // occupied slots (GetNBonds)
    std::array<std::uint8_t, MaxAtoms + 1> atNum{};
    std::array<std::uint8_t, MaxAtoms + 1> attrib{};

    void Build(const TCTab& tab) noexcept {
        n = tab.AtomsInTable();
        for (std::int32_t a = 1; a <= n; ++a) {
            const CTElem& e = tab.AtomRef(a);
            atNum[a] = e.AtNum;
            attrib[a] = e.Attrib;
            for (std::int32_t k = 1; k <= MaxConn; ++k) {
                const std::int32_t b = e.ConnTo[k];
                if (b == 0) continue;
                if (b > n || b == a) continue;
                if (!(adj[a] & Bit(b))) nb[a][deg[a]++] = static_cast<std::uint8_t>(b);
                adj[a] |= Bit(b);
                adj[b] |= Bit(a);
            }
            nbonds[a] = static_cast<std::uint8_t>(detail::ConnCount(e));
        }
        // bonds that only the far atom lists
        for (std::int32_t a = 1; a <= n; ++a) {
            Mask listed = 0;
            for (std::int32_t i = 0; i < deg[a]; ++i) listed |= Bit(nb[a][i]);
            for (Mask extra = adj[a] & ~listed; extra != 0; extra &= extra - 1) {
                nb[a][deg[a]++] = static_cast<std::uint8_t>(std::countr_zero(extra));
            }
        }
    }

    // Independent rings counted per connected piece: bonds - atoms + pieces.
    std::int32_t CycleRank() const noexcept {
        std::int32_t twiceBonds = 0;
        for (std::int32_t a = 1; a <= n; ++a) twiceBonds += detail::PopCount(adj[a]);
        std::int32_t pieces = 0;
        Mask left = n == 0 ? 0 : ((Bit(n) - 1) << 1) | Bit(n);
        left &= ~Mask{1};
        while (left != 0) {
            ++pieces;
            Mask piece = Bit(std::countr_zero(left));
            Mask frontier = piece;
            while (frontier != 0) {
                Mask next = 0;
                for (Mask f = frontier; f != 0; f &= f - 1) next |= adj[std::countr_zero(f)];
                frontier = next & ~piece;
                piece |= next;
            }
            left &= ~piece;
        }
        return twiceBonds / 2 - n + pieces;
    }
};

// The bond type between x and y as x lists it (its last slot naming y), or as y lists it when
// x does not.
std::uint8_t BondType(const TCTab& tab, std::int32_t x, std::int32_t y) noexcept {
    auto listed = [&tab](std::int32_t from, std::int32_t to, std::uint8_t& type) {
        const CTElem& e = tab.AtomRef(from);
        bool found = false;
        for (std::int32_t k = 1; k <= MaxConn; ++k) {
            if (e.ConnTo[k] == to) {
                type = e.TypConn[k];
                found = true;
            }
        }
        return found;
    };
    std::uint8_t type = 0;
    if (listed(x, y, type)) return type;
    listed(y, x, type);
    return type;
}

// One buffered trace stream for one search; the file is opened at the first line.
class TraceWriter {
public:
    explicit TraceWriter(const SubStrucOptions& options)
        : FEnabled(options.Trace), FOut(options.TraceStream), FFileName(&options.TraceFile) {}

    bool Enabled() const noexcept { return FEnabled; }

    void Line(const std::string& text) {
        if (!FEnabled) return;
        if (FOut == nullptr) {
            FFile.open(*FFileName, std::ios::out | std::ios::app);
            if (!FFile) {
                FEnabled = false;  // a trace that cannot be written is dropped
                return;
            }
            FOut = &FFile;
        }
        *FOut << text << '\n';
    }

private:
    bool FEnabled;
    std::ostream* FOut;
    const std::string* FFileName;
    std::ofstream FFile;
};

void AppendNumber(std::string& s, std::int32_t v) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

class SubStrucSearch {
public:
    SubStrucSearch(const TCTab& structure, const TCTab& templ, bool bonds, bool aromatic,
                   TraceWriter& trace)
        : FS(structure), FT(templ), FBonds(bonds), FAromatic(aromatic), FTrace(trace) {
        FSg.Build(structure);
        FTg.Build(templ);
        if (FAromatic) {
            PerceiveAromaticity(structure, FSArom);
            PerceiveAromaticity(templ, FTArom);
        }
    }

    const SearchGraph& StructureGraph() const noexcept { return FSg; }
    const SearchGraph& TemplateGraph() const noexcept { return FTg; }

    bool Run(std::uint8_t* map, SubStrucMatch* match) {
        FMap = map;
        if (FMap != nullptr) std::memset(FMap, 0, MaxAtoms);
        PlanOrder();
        const bool found = Place(0);
        if (found && match != nullptr) {
            match->NAtoms = FTg.n;
            for (std::int32_t t = 1; t <= FTg.n; ++t) match->Atoms[t] = FAssigned[t];
        }
        return found;
    }

private:
    // The first atom of a piece that is not carbon, else its first atom.
    std::int32_t Anchor(Mask piece) const noexcept {
        for (Mask p = piece; p != 0; p &= p - 1) {
            const std::int32_t t = std::countr_zero(p);
            if (FTg.atNum[t] != 6) return t;
        }
        return std::countr_zero(piece);
    }

    void Order(std::int32_t t, std::int32_t parent) {
        FOrdered |= Bit(t);
        FParent[t] = static_cast<std::uint8_t>(parent);
        FOrder[FOrderLen++] = static_cast<std::uint8_t>(t);
        for (std::int32_t i = 0; i < FTg.deg[t]; ++i) {
            const std::int32_t u = FTg.nb[t][i];
            if (!(FOrdered & Bit(u))) Order(u, t);
        }
    }

    // Depth-first order of the template from the anchor; further pieces follow, each from
    // its own anchor.
    void PlanOrder() {
        for (std::int32_t t = 1; t <= FTg.n; ++t) {
            if (FOrdered & Bit(t)) continue;
            Mask piece = Bit(t), frontier = Bit(t);
            while (frontier != 0) {
                Mask next = 0;
                for (Mask f = frontier; f != 0; f &= f - 1) next |= FTg.adj[std::countr_zero(f)];
                frontier = next & ~piece;
                piece |= next;
            }
            Order(Anchor(piece), 0);
        }
    }

    // Template bond tx-ty against structure bond sx-sy.
    bool BondFits(std::int32_t tx, std::int32_t ty, std::int32_t sx,
                  std::int32_t sy) const noexcept {
        if (FAromatic) {
            const bool aromatic = FTArom.IsBond(tx, ty);
            if (aromatic != FSArom.IsBond(sx, sy)) return false;
            if (aromatic) return true;
        }
        return !FBonds || BondType(FT, tx, ty) == BondType(FS, sx, sy);
    }

    bool PairFits(std::int32_t sp, std::int32_t tp, std::int32_t s, std::int32_t t,
                  bool& closure) const noexcept {
        closure = false;
        if (FTg.atNum[t] != FSg.atNum[s]) return false;
        const std::uint8_t ta = FTg.attrib[t];
        if (ta != 0 && (ta & FSg.attrib[s]) != ta) return false;
        if (FTg.nbonds[t] > FSg.nbonds[s]) return false;
        if (tp != 0 && !BondFits(tp, t, sp, s)) return false;
        bool ok = true;
        const Mask closing = FTg.adj[t] & FUsedT & ~Bit(tp);
        for (Mask c = closing; c != 0; c &= c - 1) {
            closure = true;
            const std::int32_t x = std::countr_zero(c);
            const std::int32_t sx = FAssigned[x];
            if (!(FSg.adj[s] & Bit(sx))) {
                ok = false;
            } else if (!BondFits(t, x, s, sx)) {
                ok = false;
            }
        }
        if (!ok) return false;
        // the template neighbours still to place need as many free structure neighbours
        const std::int32_t open = detail::PopCount(FTg.adj[t] & ~FUsedT);
        const std::int32_t room = detail::PopCount(FSg.adj[s] & ~FUsedS);
        return open <= room;
    }

    bool Try(std::int32_t depth, std::int32_t sp, std::int32_t tp, std::int32_t s,
             std::int32_t t) {
        if (FTrace.Enabled()) {
            std::string line = "level=";
            AppendNumber(line, depth);
            line += "  ";
            for (std::int32_t v : {sp, tp, s, t}) {
                AppendNumber(line, v);
                line += ' ';
            }
            line.pop_back();
            FTrace.Line(line);
        }
        bool closure = false;
        bool ok = PairFits(sp, tp, s, t, closure);
        if (FTrace.Enabled()) FTrace.Line(BoolToStr(ok, 1) + " " + BoolToStr(closure, 1));
        if (ok) {
            FUsedT |= Bit(t);
            FUsedS |= Bit(s);
            FAssigned[t] = static_cast<std::uint8_t>(s);
            if (FMap != nullptr) FMap[s - 1] = 1;
            ok = Place(depth + 1);
            if (!ok) {
                FUsedT &= ~Bit(t);
                FUsedS &= ~Bit(s);
                FAssigned[t] = 0;
                if (FMap != nullptr) FMap[s - 1] = 0;
            }
        }
        if (FTrace.Enabled()) {
            FTrace.Line("final: " + BoolToStr(ok, 1));
            FTrace.Line("--------------");
        }
        return ok;
    }

    bool Place(std::int32_t depth) {
        if (depth >= FOrderLen) return true;
        const std::int32_t t = FOrder[depth];
        const std::int32_t tp = FParent[t];
        if (tp == 0) {
            for (std::int32_t s = 1; s <= FSg.n; ++s) {
                if (FUsedS & Bit(s)) continue;
                // an all-carbon piece tries every atom, as its trace shows
                const bool tryAll = FTg.atNum[t] == 6 && FTrace.Enabled();
                if (FSg.atNum[s] != FTg.atNum[t] && !tryAll) continue;
                if (Try(depth, 0, 0, s, t)) return true;
            }
            return false;
        }
        const std::int32_t sp = FAssigned[tp];
        for (std::int32_t i = 0; i < FSg.deg[sp]; ++i) {
            const std::int32_t s = FSg.nb[sp][i];
            if (FUsedS & Bit(s)) continue;
            if (Try(depth, sp, tp, s, t)) return true;
        }
        return false;
    }

    const TCTab& FS;
    const TCTab& FT;
    bool FBonds;
    bool FAromatic;
    TraceWriter& FTrace;
    AromaticityRec FSArom;
    AromaticityRec FTArom;
    SearchGraph FSg;
    SearchGraph FTg;
    std::uint8_t* FMap = nullptr;
    std::array<std::uint8_t, MaxAtoms + 1> FOrder{};
    std::array<std::uint8_t, MaxAtoms + 1> FParent{};
    std::array<std::uint8_t, MaxAtoms + 1> FAssigned{};
    std::int32_t FOrderLen = 0;
    Mask FOrdered = 0;
    Mask FUsedT = 0;
    Mask FUsedS = 0;
};

SubStrucOptions& DefaultOptions() {
    static SubStrucOptions options;
    return options;
}

// Adds one atom to the element tally (30 slots of element and count).
void Tally(std::array<std::int32_t, 31>& elem, std::array<std::int32_t, 31>& count,
           std::int32_t atNum, std::int32_t delta) noexcept {
    std::int32_t slot = 1;
    while (slot < 30 && elem[slot] != atNum && elem[slot] != 0) ++slot;
    if (elem[slot] == atNum || elem[slot] == 0) {
        count[slot] += delta;
        elem[slot] = atNum;
    }
}

}  // namespace

const SubStrucOptions& DefaultSubStrucOptions() noexcept { return DefaultOptions(); }

void SetDefaultSubStrucOptions(const SubStrucOptions& Options) { DefaultOptions() = Options; }

bool TCTab::SumForContained(const TCTab& Other) const noexcept {
    if (Other.NAtoms > NAtoms) return false;
    std::array<std::int32_t, 31> elem{};
    std::array<std::int32_t, 31> count{};
    const std::int32_t n = AtomsInTable();
    const std::int32_t m = Other.AtomsInTable();
    for (std::int32_t a = 1; a <= n; ++a) Tally(elem, count, AtomRef(a).AtNum, 1);
    for (std::int32_t a = 1; a <= m; ++a) Tally(elem, count, Other.AtomRef(a).AtNum, -1);
    return std::none_of(count.begin() + 1, count.end(), [](std::int32_t c) { return c < 0; });
}

bool SearchSubStruc(const TCTab& Structure, const TCTab& Template, std::uint8_t* Map, bool Bonds,
                    const SubStrucOptions& Options, SubStrucMatch* Match) {
    if (Template.NAtoms <= 0) return false;  // nothing to find
    if (!Structure.SumForContained(Template)) return false;
    TraceWriter trace(Options);
    SubStrucSearch search(Structure, Template, Bonds, Options.Aromatic, trace);
    if (search.StructureGraph().CycleRank() < search.TemplateGraph().CycleRank()) return false;
    return search.Run(Map, Match);
}

bool TCTab::SearchSubStruc(const TCTab& Template, std::uint8_t* Map, bool Bonds) {
    return qel::SearchSubStruc(*this, Template, Map, Bonds, DefaultSubStrucOptions());
}

void TCTab::MatchAtomTemplate(std::int8_t AtNumFilter, std::int8_t ConnFilter,
                              const TConnTypes& BondTypes, AtListType& List) const {
    List.Atoms.fill(0);
    List.NAtoms = 0;
    const std::int32_t n = AtomsInTable();
    const std::int32_t elemFilter = AtNumFilter;
    const std::int32_t connFilter = ConnFilter;
    for (std::int32_t a = 1; a <= n; ++a) {
        const CTElem& e = AtomRef(a);
        if (elemFilter > 0 && e.AtNum != elemFilter) continue;
        if (elemFilter < 0 && e.AtNum == -elemFilter) continue;
        const std::int32_t conns = GetNBonds(a);
        if (connFilter > 0 && conns != connFilter) continue;
        if (connFilter < 0 && conns == -connFilter) continue;
        TConnTypes wanted = BondTypes;
        for (std::int32_t k = 1; k <= MaxConn; ++k) {
            if (e.ConnTo[k] == 0) continue;
            for (auto& w : wanted) {
                if (w == e.TypConn[k]) w = 0;
            }
        }
        if (std::any_of(wanted.begin(), wanted.end(), [](std::uint8_t w) { return w != 0; })) {
            continue;
        }
        List.Atoms[++List.NAtoms] = a;
    }
}

}  // namespace qel
