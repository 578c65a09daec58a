// FPS fingerprint files: hex lines with ids after a header of "#key=value" lines.
#include <qel/search.h>

#include <bit>
#include <charconv>
#include <istream>

namespace qel {

std::string FingerprintHex(const Fingerprint& Fp) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(static_cast<std::size_t>((Fp.Bits + 7) / 8) * 2);
    for (std::int32_t byte = 0; byte < (Fp.Bits + 7) / 8; ++byte) {
        const auto v = static_cast<unsigned>(
            (Fp.Words[static_cast<std::size_t>(byte / 8)] >> (8 * (byte % 8))) & 0xff);
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

bool ParseFingerprintHex(std::string_view Hex, std::int32_t Bits, Fingerprint& Fp) {
    if (Bits < 1 || Bits > 65536 || static_cast<std::int64_t>(Hex.size()) != (Bits + 7) / 8 * 2)
        return false;
    Fp.Bits = Bits;
    Fp.Counts.clear();
    Fp.Words.assign((static_cast<std::size_t>(Bits) + 63) / 64, 0);
    for (std::size_t k = 0; k < Hex.size(); ++k) {
        const char c = Hex[k];
        const int v = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (v < 0) return false;
        const std::size_t low = (k / 2) * 8 + (k % 2 == 0 ? 4 : 0);  // high digit first
        if (v == 0) continue;
        if (low + static_cast<std::size_t>(std::bit_width(static_cast<unsigned>(v))) >
            static_cast<std::size_t>(Bits))
            return false;  // a bit beyond the size
        Fp.Words[low / 64] |= static_cast<std::uint64_t>(v)
                              << (low % 64);  // a nibble never straddles words
    }
    return true;
}

FpsReader::FpsReader(std::istream& In) : FIn(In) {}

bool FpsReader::Next(Fingerprint& Fp, std::string& Id) {
    if (!FError.empty()) return false;
    std::string line;
    while (std::getline(FIn, line)) {
        ++FLine;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (FHeader && !line.empty() && line[0] == '#') {
            if (line.rfind("#num_bits=", 0) == 0) {
                const char* b = line.data() + 10;
                const char* e = line.data() + line.size();
                std::int32_t bits = 0;
                const auto r = std::from_chars(b, e, bits);
                if (r.ec != std::errc() || r.ptr != e || bits < 1 || bits > 65536) {
                    FError = "num_bits is no number in 1..65536";
                    return false;
                }
                FBits = bits;
            } else if (line.rfind("#type=", 0) == 0) {
                FType = line.substr(6);
                const auto r = line.find(" radius=");
                if (line.find("qel-ECFP") != std::string::npos && r != std::string::npos) {
                    std::int32_t radius = -1;
                    std::from_chars(line.data() + r + 8, line.data() + line.size(), radius);
                    FRadius = radius >= 0 && radius <= 8 ? radius : -1;
                }
            }
            continue;
        }
        FHeader = false;
        if (line.empty()) continue;
        const auto tab = line.find('\t');
        if (!ParseFingerprintHex(std::string_view(line).substr(0, tab), FBits, Fp)) {
            FError = "not a fingerprint of " + std::to_string(FBits) + " bits";
            return false;
        }
        Id = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        return true;
    }
    return false;
}

}  // namespace qel
