// SD record boundaries of any bytes: every boundary found ends a "$$$$" line inside the text,
// and scanning the text in blocks (as qel.dask scans a file) finds the same one.
#include <qel/io.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Finds the boundary at or after From as a block reader would: Text enters buf Block bytes at a
// time and only buf's last 6 bytes survive each round; with no boundary it returns Text.size().
std::size_t Scanned(std::string_view Text, std::size_t From, std::size_t Block) {
    // Starting up to 7 bytes before From puts what precedes From into buf as well; From - base is
    // then From's offset within buf.
    std::size_t base = From > 7 ? From - 7 : 0;
    std::string buf;
    std::size_t read = base;
    for (;;) {
        const std::size_t n = Block < Text.size() - read ? Block : Text.size() - read;
        buf.append(Text.substr(read, n));
        read += n;
        const bool atEnd = read == Text.size();
        const std::size_t q =
            qel::FindSDRecordBoundary(buf, From > base ? From - base : 0, base == 0, atEnd);
        if (q != std::string_view::npos) return base + q;
        if (atEnd) return Text.size();
        if (buf.size() > 6) {
            // base grows by the bytes dropped, so base + q still indexes Text.
            base += buf.size() - 6;
            buf.erase(0, buf.size() - 6);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view text(reinterpret_cast<const char*>(Data), Size);
    for (std::size_t from : {std::size_t{0}, Size / 3, Size / 2, Size}) {
        const std::size_t q = qel::FindSDRecordBoundary(text, from);
        if (q != std::string_view::npos) {
            if (q > Size || q < from || q < 4) std::abort();
            std::size_t e = q;
            while (e > 0 && (text[e - 1] == '\n' || text[e - 1] == '\r') && q - e < 2) --e;
            if (e < 4 || text.substr(e - 4, 4) != "$$$$") std::abort();
        }
        // With no boundary, every block scan must reach the end of the text.
        const std::size_t whole = q == std::string_view::npos ? Size : q;
        for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{4096}})
            if (Scanned(text, from, block) != whole) std::abort();
    }
    return 0;
}
