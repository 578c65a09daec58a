// A line of a TStream: read ahead in blocks, then the stream set back to just after the line
// break (declared with the string helpers in support.h).
#include <qel/streams.h>
#include <qel/support.h>

namespace qel {

std::string ReadLnStream(TStream& Stream, bool& AtEnd, std::int32_t MaxLen) {
    // Reads ahead in blocks and seeks back to just after the line break.
    std::string line;
    char buf[512];
    const std::int64_t start = Stream.Position();
    std::int64_t used = 0;   // bytes of the input that belong to the line and its break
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

}  // namespace qel
