// Fingerprint sets and the similarity search over them: one flat array of words, each
// fingerprint's bit count kept beside it so that a fingerprint whose count cannot reach the
// current bar is never read; the set split into slices searched on several threads.
#include <qel/search.h>

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <thread>

#include "search/fps_hex.h"

namespace qel {
namespace {

// Shared bits of two fingerprints of N words. Compiled twice on x86-64: with the popcnt
// instruction where the processor has it, and without.
template <int Unused>
std::int32_t CommonBitsT(const std::uint64_t* A, const std::uint64_t* B, std::int32_t N) noexcept {
    std::int32_t c = 0;
    for (std::int32_t w = 0; w < N; ++w) c += std::popcount(A[w] & B[w]);
    return c;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("popcnt"))) std::int32_t CommonBitsPopcnt(const std::uint64_t* A,
                                                                const std::uint64_t* B,
                                                                std::int32_t N) noexcept {
    std::int32_t c = 0;
    for (std::int32_t w = 0; w < N; ++w) c += __builtin_popcountll(A[w] & B[w]);
    return c;
}
#endif

struct Best {
    // A heap whose front is the worst hit kept (the lowest similarity, of those the latest);
    // at most Top entries.
    std::vector<SimilarityHit> Hits;
    std::int64_t Top = 0;
    static bool Before(const SimilarityHit& A, const SimilarityHit& B) noexcept {
        return A.Similarity > B.Similarity || (A.Similarity == B.Similarity && A.Index < B.Index);
    }
    bool Full() const noexcept { return static_cast<std::int64_t>(Hits.size()) >= Top; }
    const SimilarityHit& Worst() const noexcept { return Hits.front(); }
    void Offer(const SimilarityHit& H) {
        if (Full() && !Before(H, Worst())) return;
        Hits.push_back(H);
        std::push_heap(Hits.begin(), Hits.end(), Before);
        if (static_cast<std::int64_t>(Hits.size()) > Top) {
            std::pop_heap(Hits.begin(), Hits.end(), Before);
            Hits.pop_back();
        }
    }
    std::vector<SimilarityHit> Sorted() {
        std::sort_heap(Hits.begin(), Hits.end(), Before);
        return std::move(Hits);
    }
};

template <class Kernel>
void SearchSlice(const std::uint64_t* Query, std::int32_t QueryCount, const FingerprintSet& Set,
                 std::int64_t From, std::int64_t To, const SimilarityParams& P, Best& Out,
                 Kernel Common) {
    const std::int32_t n = Set.WordsPer();
    const double a = QueryCount;
    double bar = P.Min;  // below this nothing is kept
    for (std::int64_t i = From; i < To; ++i) {
        const std::int32_t b = Set.Popcount(i);
        // Tanimoto is at most min(a, b) / max(a, b): skip when that cannot reach the bar (or,
        // with the hits full, cannot beat the last one: an equal one comes later and loses).
        const double bound = QueryCount == 0 && b == 0 ? 0.0 : b < QueryCount ? b / a : a / b;
        if (bound < bar || (Out.Full() && bound <= bar)) continue;
        const std::int32_t common = Common(Query, Set.Words(i), n);
        const std::int32_t either = QueryCount + b - common;
        const double s = either == 0 ? 0.0 : static_cast<double>(common) / either;
        if (s < P.Min) continue;
        Out.Offer({i, s});
        if (Out.Full()) bar = std::max(P.Min, Out.Worst().Similarity);
    }
}

}  // namespace

FingerprintSet::FingerprintSet(std::int32_t Bits) : FBits(Bits), FWordsPer((Bits + 63) / 64) {
    if (Bits < 1 || Bits > 65536) throw std::invalid_argument("fingerprint size outside 1..65536");
}

void FingerprintSet::Reserve(std::int64_t N) {
    FWords.reserve(static_cast<std::size_t>(N * FWordsPer));
    FPopcounts.reserve(static_cast<std::size_t>(N));
    FIdStart.reserve(static_cast<std::size_t>(N) + 1);
}

void FingerprintSet::Add(const Fingerprint& Fp, std::string_view Id) {
    if (Fp.Bits != FBits || static_cast<std::int32_t>(Fp.Words.size()) != FWordsPer)
        throw std::invalid_argument("fingerprint of another size than the set's");
    FWords.insert(FWords.end(), Fp.Words.begin(), Fp.Words.end());
    FPopcounts.push_back(Fp.Count());
    FIds += Id;
    FIdStart.push_back(FIds.size());
}

bool FingerprintSet::AddHex(std::string_view Hex, std::string_view Id) {
    const std::size_t at = FWords.size();
    FWords.resize(at + static_cast<std::size_t>(FWordsPer));
    if (!detail::DecodeFpsHex(Hex, FBits, FWords.data() + at)) {
        FWords.resize(at);
        return false;
    }
    std::int32_t count = 0;
    for (std::size_t w = at; w < FWords.size(); ++w) count += std::popcount(FWords[w]);
    FPopcounts.push_back(count);
    FIds += Id;
    FIdStart.push_back(FIds.size());
    return true;
}

std::vector<SimilarityHit> SimilaritySearch(const Fingerprint& Query, const FingerprintSet& Set,
                                            const SimilarityParams& Params) {
    if (Query.Bits != Set.Bits() || static_cast<std::int32_t>(Query.Words.size()) != Set.WordsPer())
        throw std::invalid_argument("query fingerprint of another size than the set's");
    if (Params.Top < 1 || Set.Size() == 0) return {};
    std::int32_t threads =
        Params.Threads > 0
            ? Params.Threads
            : static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    // Below a few thousand fingerprints a thread costs more than it saves.
    threads = static_cast<std::int32_t>(std::min<std::int64_t>(threads, 1 + Set.Size() / 4096));
    const std::int32_t count = Query.Count();
    std::vector<Best> parts(static_cast<std::size_t>(threads));
    auto run = [&](std::int32_t t) {
        const std::int64_t from = Set.Size() * t / threads, to = Set.Size() * (t + 1) / threads;
        Best& out = parts[static_cast<std::size_t>(t)];
        out.Top = Params.Top;
#if defined(__x86_64__) && defined(__GNUC__)
        if (__builtin_cpu_supports("popcnt")) {
            SearchSlice(Query.Words.data(), count, Set, from, to, Params, out, CommonBitsPopcnt);
            return;
        }
#endif
        SearchSlice(Query.Words.data(), count, Set, from, to, Params, out, CommonBitsT<0>);
    };
    std::vector<std::thread> pool;
    for (std::int32_t t = 1; t < threads; ++t) pool.emplace_back(run, t);
    run(0);
    for (std::thread& th : pool) th.join();
    Best all;
    all.Top = Params.Top;
    for (const Best& part : parts)
        for (const SimilarityHit& h : part.Hits) all.Offer(h);
    return all.Sorted();
}

}  // namespace qel
