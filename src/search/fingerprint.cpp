// Circular fingerprints over the prepared structure: atom invariants hashed, then each radius
// step hashes an atom's identifier with its neighbours' (bond order, identifier) pairs in
// sorted order; identifiers of environments (bond sets) met before are duplicates and dropped.
// Hidden hydrogens take no part (they count in the invariants).
#include <qel/search.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "search/target.h"

namespace qel {
namespace {

// Folds v into h and then spreads the bits with shifts and a multiply, so the order in which
// values are folded changes the result.
std::uint32_t Mix(std::uint32_t h, std::uint32_t v) noexcept {
    // boost-style hash combination with a 32-bit finaliser
    h ^= v + 0x9e3779b9u + (h << 6) + (h >> 2);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return h;
}

}  // namespace

std::int32_t Fingerprint::Count() const noexcept {
    std::int32_t n = 0;
    for (const std::uint64_t w : Words) n += std::popcount(w);
    return n;
}

Fingerprint CircularFingerprint(const SearchTarget& Target, const FingerprintParams& Params) {
    if (Params.Bits < 1 || Params.Bits > 65536)
        throw std::invalid_argument("fingerprint size outside 1..65536");
    if (Params.Radius < 0 || Params.Radius > 8)
        throw std::invalid_argument("fingerprint radius outside 0..8");
    const detail::SearchTargetData& t = Target.Data();
    const auto n = static_cast<std::size_t>(t.N);
    Fingerprint fp;
    fp.Bits = Params.Bits;
    // One word per 64 bits, rounded up: 100 bits take two words.
    fp.Words.assign((static_cast<std::size_t>(Params.Bits) + 63) / 64, 0);
    // Bond numbers of the half-edges between heavy atoms.
    std::vector<std::int32_t> bondOf(t.Nbr.size(), -1);
    std::int32_t bonds = 0;
    // Each heavy-atom bond gets one number when it is met from its lower-indexed end. The first
    // still unnumbered half-edge from b back to a gets the same number, so both directions share
    // one bit.
    for (std::int32_t a = 0; a < t.N; ++a)
        for (std::int32_t h = t.Start[a]; h < t.Start[a + 1]; ++h) {
            const std::int32_t b = t.Nbr[h];
            if (t.Atoms[a].Hidden || t.Atoms[b].Hidden || b < a) continue;
            bondOf[h] = bonds;
            for (std::int32_t g = t.Start[b]; g < t.Start[b + 1]; ++g)
                if (t.Nbr[g] == a && bondOf[g] < 0) {
                    bondOf[g] = bonds;
                    break;
                }
            ++bonds;
        }
    std::vector<std::uint32_t> ids(n), next(n), all;
    for (std::int32_t a = 0; a < t.N; ++a) {
        const detail::TargetAtom& x = t.Atoms[a];
        if (x.Hidden) continue;
        // Valence less hydrogens: the drawn orders (the same sum in every Kekule form), a bond
        // drawn aromatic as 1.5.
        std::int32_t halfOrders = 0;
        // Half-order units keep an order of 4 exact: two such bonds and a single give 3 + 3 + 2 =
        // 8, and (8 + 1) / 2 = 4. Rounding up makes a lone one count as 2.
        for (std::int32_t h = t.Start[a]; h < t.Start[a + 1]; ++h)
            if (!t.Atoms[t.Nbr[h]].Hidden) {
                const std::int32_t order = t.Bond[h] & detail::BondOrderMask;
                halfOrders += order == 4 ? 3 : 2 * order;
            }
        std::uint32_t h = 0;
        for (const std::int32_t v : {x.Degree, (halfOrders + 1) / 2, x.Z, x.Mass, x.Charge + 16,
                                     x.TotalH, x.RingBonds > 0 ? 1 : 0})
            h = Mix(h, static_cast<std::uint32_t>(v));
        ids[a] = h;
        all.push_back(h);
    }
    // Each atom's environment after r steps as a set of bonds; an identifier whose environment
    // already appeared at a smaller radius, or at the same radius with a smaller identifier, is
    // a duplicate of that feature and left out.
    const auto words = static_cast<std::size_t>((bonds + 63) / 64);
    // One bitset row of words per atom: after step r it holds the bonds within r bonds of that
    // atom.
    std::vector<std::uint64_t> env(n * words, 0), nextEnv(env.size()), envs;
    struct Feature {
        std::int32_t Radius;
        std::uint32_t Id;
        std::size_t Env;  // offset into envs
    };
    std::vector<Feature> features;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> around;
    for (std::int32_t r = 1; r <= Params.Radius; ++r) {
        for (std::int32_t a = 0; a < t.N; ++a) {
            if (t.Atoms[a].Hidden) continue;
            around.clear();
            std::uint64_t* e = nextEnv.data() + static_cast<std::size_t>(a) * words;
            // The new environment starts from the atom's own and adds each bond to a neighbour
            // plus that neighbour's previous environment.
            std::copy_n(env.data() + static_cast<std::size_t>(a) * words, words, e);
            for (std::int32_t h = t.Start[a]; h < t.Start[a + 1]; ++h) {
                const std::int32_t b = t.Nbr[h];
                if (t.Atoms[b].Hidden) continue;
                // A bond flagged aromatic hashes as 4 whatever its stored order, so different
                // Kekule forms give the same identifiers.
                const std::uint32_t order =
                    (t.Bond[h] & detail::BondAromatic)
                        ? 4u
                        : static_cast<std::uint32_t>(t.Bond[h] & detail::BondOrderMask);
                around.emplace_back(order, ids[b]);
                e[static_cast<std::size_t>(bondOf[h]) / 64] |= 1ULL << (bondOf[h] % 64);
                const std::uint64_t* f = env.data() + static_cast<std::size_t>(b) * words;
                for (std::size_t w = 0; w < words; ++w) e[w] |= f[w];
            }
            // Sorting makes the identifier independent of the order in which neighbours are
            // stored.
            std::sort(around.begin(), around.end());
            // Mixing in r keeps an identifier at one radius from matching the same atom pattern at
            // another.
            std::uint32_t h = Mix(static_cast<std::uint32_t>(r), ids[a]);
            for (const auto& [order, id] : around) h = Mix(Mix(h, order), id);
            next[a] = h;
            // next[a] is still set, so later radii see an identifier for this atom.
            if (around.empty()) continue;  // a lone atom grows no environment
            features.push_back({r, h, envs.size()});
            envs.insert(envs.end(), e, e + words);
        }
        // The new identifiers and environments become the input of the next radius, and the old
        // buffers are reused.
        ids.swap(next);
        env.swap(nextEnv);
    }
    auto envLess = [&](const Feature& x, const Feature& y) {
        return std::lexicographical_compare(
            envs.begin() + static_cast<std::ptrdiff_t>(x.Env),
            envs.begin() + static_cast<std::ptrdiff_t>(x.Env + words),
            envs.begin() + static_cast<std::ptrdiff_t>(y.Env),
            envs.begin() + static_cast<std::ptrdiff_t>(y.Env + words));
    };
    // Sorting by environment, then radius, then identifier puts the feature to keep first in each
    // run of equal environments.
    std::sort(features.begin(), features.end(), [&](const Feature& x, const Feature& y) {
        if (envLess(x, y)) return true;
        if (envLess(y, x)) return false;
        return x.Radius != y.Radius ? x.Radius < y.Radius : x.Id < y.Id;
    });
    // Keeps the first of each run; the radius 0 invariants added earlier are all kept, repeats
    // included.
    for (std::size_t k = 0; k < features.size(); ++k)
        if (k == 0 || envLess(features[k - 1], features[k])) all.push_back(features[k].Id);
    std::vector<std::uint32_t> folded(all.size());
    for (std::size_t k = 0; k < all.size(); ++k) {
        // Bits are folded by remainder, so identifiers can collide: with Bits 64, identifiers 5,
        // 69 and 5 all set bit 5.
        const std::uint32_t bit = all[k] % static_cast<std::uint32_t>(Params.Bits);
        folded[k] = bit;
        fp.Words[bit / 64] |= 1ULL << (bit % 64);
    }
    std::sort(folded.begin(), folded.end());
    // Counts holds each set bit once with how many identifiers fell on it, in ascending bit order;
    // the example above gives (5, 3).
    for (std::size_t k = 0; k < folded.size();) {
        std::size_t j = k;
        while (j < folded.size() && folded[j] == folded[k]) ++j;
        fp.Counts.emplace_back(folded[k], static_cast<std::uint32_t>(j - k));
        k = j;
    }
    return fp;
}

// Shared set bits over bits set in either: 2 shared of 3 in the union gives 2/3, and two empty
// fingerprints give 0.
double Tanimoto(const Fingerprint& A, const Fingerprint& B) {
    if (A.Bits != B.Bits || A.Words.size() != B.Words.size())
        throw std::invalid_argument("fingerprints of different sizes");
    std::int64_t both = 0, either = 0;
    for (std::size_t w = 0; w < A.Words.size(); ++w) {
        both += std::popcount(A.Words[w] & B.Words[w]);
        either += std::popcount(A.Words[w] | B.Words[w]);
    }
    return either == 0 ? 0.0 : static_cast<double>(both) / static_cast<double>(either);
}

}  // namespace qel

namespace qel {

// Merges the two Counts lists, which must be in ascending bit order as CircularFingerprint builds
// them. A bit in both adds the smaller count to lower and the larger to upper; a bit in one adds
// its count to upper. A with (1,2),(4,1) and B with (1,1) give 1/3.
double CountTanimoto(const Fingerprint& A, const Fingerprint& B) {
    if (A.Bits != B.Bits) throw std::invalid_argument("fingerprints of different sizes");
    std::uint64_t lower = 0, upper = 0;
    auto a = A.Counts.begin(), b = B.Counts.begin();
    while (a != A.Counts.end() || b != B.Counts.end()) {
        if (b == B.Counts.end() || (a != A.Counts.end() && a->first < b->first)) {
            upper += (a++)->second;
        } else if (a == A.Counts.end() || b->first < a->first) {
            upper += (b++)->second;
        } else {
            lower += std::min(a->second, b->second);
            upper += std::max(a->second, b->second);
            ++a;
            ++b;
        }
    }
    return upper == 0 ? 0.0 : static_cast<double>(lower) / static_cast<double>(upper);
}

}  // namespace qel
