// Circular fingerprints over the prepared structure: atom invariants hashed, then each radius
// step hashes an atom's identifier with its neighbours' (bond order, identifier) pairs in
// sorted order. Hidden hydrogens take no part (they count in the invariants).
#include <qel/search.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "search/target.h"

namespace qel {
namespace {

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
    Fingerprint fp;
    fp.Bits = Params.Bits;
    fp.Words.assign((static_cast<std::size_t>(Params.Bits) + 63) / 64, 0);
    std::vector<std::uint32_t> ids(static_cast<std::size_t>(t.N)), next(ids.size()), all;
    for (std::int32_t a = 0; a < t.N; ++a) {
        const detail::TargetAtom& x = t.Atoms[a];
        if (x.Hidden) continue;
        std::int32_t heavyValence = 0;
        for (std::int32_t h = t.Start[a]; h < t.Start[a + 1]; ++h) {
            if (t.Atoms[t.Nbr[h]].Hidden) continue;
            const std::int32_t order = t.Bond[h] & detail::BondOrderMask;
            heavyValence += (t.Bond[h] & detail::BondAromatic) || order == 4 ? 3 : 2 * order;
        }
        std::uint32_t h = 0;
        for (const std::int32_t v : {x.Degree, heavyValence, x.Z, x.Mass, x.Charge + 16, x.TotalH,
                                     x.RingBonds > 0 ? 1 : 0})
            h = Mix(h, static_cast<std::uint32_t>(v));
        ids[a] = h;
        all.push_back(h);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> around;
    for (std::int32_t r = 1; r <= Params.Radius; ++r) {
        for (std::int32_t a = 0; a < t.N; ++a) {
            if (t.Atoms[a].Hidden) continue;
            around.clear();
            for (std::int32_t h = t.Start[a]; h < t.Start[a + 1]; ++h) {
                if (t.Atoms[t.Nbr[h]].Hidden) continue;
                const std::uint32_t order =
                    (t.Bond[h] & detail::BondAromatic)
                        ? 4u
                        : static_cast<std::uint32_t>(t.Bond[h] & detail::BondOrderMask);
                around.emplace_back(order, ids[t.Nbr[h]]);
            }
            std::sort(around.begin(), around.end());
            std::uint32_t h = Mix(static_cast<std::uint32_t>(r), ids[a]);
            for (const auto& [order, id] : around) h = Mix(Mix(h, order), id);
            next[a] = h;
            all.push_back(h);
        }
        ids.swap(next);
    }
    std::vector<std::uint32_t> folded(all.size());
    for (std::size_t k = 0; k < all.size(); ++k) {
        const std::uint32_t bit = all[k] % static_cast<std::uint32_t>(Params.Bits);
        folded[k] = bit;
        fp.Words[bit / 64] |= 1ULL << (bit % 64);
    }
    std::sort(folded.begin(), folded.end());
    for (std::size_t k = 0; k < folded.size();) {
        std::size_t j = k;
        while (j < folded.size() && folded[j] == folded[k]) ++j;
        fp.Counts.emplace_back(folded[k], static_cast<std::uint32_t>(j - k));
        k = j;
    }
    return fp;
}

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
