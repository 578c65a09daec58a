// The measured-pattern reader (ParsePeakList) on arbitrary bytes: it either fails with a line
// inside the text or returns finite peaks that the pattern score takes.
#include <qel/mass_spec.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view text(reinterpret_cast<const char*>(Data), Size);
    std::vector<qel::TIsotopePeak> peaks;
    qel::TPeakListError error;
    if (!qel::ParsePeakList(text, peaks, &error)) {
        std::size_t lines = 1;
        for (const char c : text) lines += c == '\n';
        if (error.Line < 1 || error.Line > lines || error.Message.empty() || !peaks.empty())
            std::abort();
        return 0;
    }
    for (const auto& p : peaks) {
        if (!(p.Mz > 0.0) || !std::isfinite(p.Mz) || !(p.Abundance >= 0.0) ||
            !std::isfinite(p.Abundance))
            std::abort();
    }
    const double score = qel::IsotopePatternScore(peaks, peaks);
    if (!(score >= 0.0 && score <= 1.0)) std::abort();
    return 0;
}
