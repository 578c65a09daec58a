// Fuzz target: the FPS fingerprint file readers. Each fingerprint the line reader reads is
// written back as hex and read again unchanged, and the whole-text reader must read the same
// fingerprints and ids and stop at the same bad line.
#include <qel/search.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    qel::FpsReader reader(in);
    qel::FpsReadResult whole;
    const qel::FingerprintSet set = qel::ReadFps(text, whole);
    qel::Fingerprint fp, again;
    std::string id;
    std::int64_t n = 0;
    for (; reader.Next(fp, id); ++n) {
        if (fp.Bits != reader.Bits() || fp.Count() > fp.Bits) __builtin_trap();
        if (n >= set.Size() || set.Bits() != fp.Bits || set.Id(n) != id ||
            set.Popcount(n) != fp.Count())
            __builtin_trap();
        for (std::int32_t w = 0; w < set.WordsPer(); ++w)
            if (set.Words(n)[w] != fp.Words[static_cast<std::size_t>(w)]) __builtin_trap();
        if (n < 100) {
            if (!qel::ParseFingerprintHex(qel::FingerprintHex(fp), fp.Bits, again) ||
                again.Words != fp.Words)
                __builtin_trap();
            if (qel::Tanimoto(fp, again) != (fp.Count() == 0 ? 0.0 : 1.0)) __builtin_trap();
        }
    }
    if (n != set.Size() || reader.Error() != whole.Error) __builtin_trap();
    if (!reader.Error().empty() && (reader.Line() < 1 || reader.Line() != whole.Line))
        __builtin_trap();
    if (set.Size() > 0) {
        qel::Fingerprint query{
            set.Bits(),
            std::vector<std::uint64_t>(set.Words(0), set.Words(0) + set.WordsPer()),
            {}};
        const auto hits = qel::SimilaritySearch(query, set, {3, 0.0, 1});
        if (hits.empty() || hits.size() > 3 || hits[0].Similarity > 1.0) __builtin_trap();
    }
    return 0;
}
