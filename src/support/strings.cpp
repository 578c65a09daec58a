// String, stream-line and file helpers.
#include <qel/streams.h>
#include <qel/support.h>

#include <cstring>
#include <fstream>

#include "support/blanks.h"

namespace qel {

std::string StripLTBlanks(const std::string& S) {
    return std::string(detail::StripBlanks(S));
}

std::string ReadLnStream(TStream& Stream, bool& AtEnd, std::int32_t MaxLen) {
    // Reads ahead in blocks and seeks back to just after the line break.
    std::string line;
    char buf[512];
    const std::int64_t start = Stream.Position();
    std::int64_t used = 0;  // bytes of the input that belong to the line and its break
    bool pendingCR = false;  // the block ended in CR: an LF may follow
    for (;;) {
        const std::int64_t n = Stream.Read(buf, sizeof buf);
        if (n <= 0) break;
        std::int64_t i = 0;
        if (pendingCR) {
            if (buf[0] == '\n') ++used;
            break;
        }
        for (; i < n; ++i) {
            const char c = buf[i];
            if (c == '\n' || c == '\r') break;
        }
        line.append(buf, static_cast<std::size_t>(i));
        used += i;
        if (i == n) continue;
        ++used;  // the break itself
        if (buf[i] == '\r') {
            if (i + 1 < n) {
                if (buf[i + 1] == '\n') ++used;
            } else {
                pendingCR = true;
                continue;
            }
        }
        break;
    }
    Stream.Seek(start + used, soBeginning);
    // At the end when nothing is left after this line.
    char probe;
    AtEnd = Stream.Read(&probe, 1) <= 0;
    if (!AtEnd) Stream.Seek(-1, soCurrent);
    if (MaxLen > 0 && line.size() > static_cast<std::size_t>(MaxLen)) {
        line.resize(static_cast<std::size_t>(MaxLen));
    }
    return line;
}

void AppendToTextFile(const std::string& FileName, const std::string& Line) noexcept {
    try {
        std::ofstream out(FileName, std::ios::binary | std::ios::app);
        if (!out) return;
        out.write(Line.data(), static_cast<std::streamsize>(Line.size()));
        out.put('\n');
    } catch (...) {
        // A trace that cannot be written is dropped.
    }
}

std::string BoolToStr(bool B, std::int32_t Format) {
    switch (Format) {
        case 1: return B ? "TRUE" : "FALSE";
        case 2: return B ? "true" : "false";
        case 3: return B ? "T" : "F";
        case 4: return B ? "1" : "0";
        case 5: return B ? "yes" : "no";
        default: return B ? "True" : "False";
    }
}

}  // namespace qel
