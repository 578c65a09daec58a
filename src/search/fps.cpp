// FPS fingerprint files: hex lines with ids after a header of "#key=value" lines. Hex digits are
// decoded through a table straight into 64-bit words.
#include <qel/search.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <istream>

#include "search/fps_hex.h"

namespace qel {
namespace detail {

namespace {

// Builds at compile time a table indexed by byte: '0'..'9' give 0..9, 'a'..'f' and 'A'..'F' give
// 10..15, and every other byte stays -1, so one lookup both decodes a digit and flags a character
// that is none.
constexpr std::array<std::int8_t, 256> MakeHexTable() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int c = '0'; c <= '9'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    return t;
}

constexpr std::array<std::int8_t, 256> HexValue = MakeHexTable();

}  // namespace

// Pairs of digits fill each word from its lowest byte up, high digit first within a pair. Example:
// Bits 70 gives bytes 9, a required Hex length of 18 and words 2; Words[0] takes pairs 1..8 and
// Words[1] only pair 9, in its bits 0..7.
bool DecodeFpsHex(std::string_view Hex, std::int32_t Bits, std::uint64_t* Words) noexcept {
    const auto bytes = static_cast<std::size_t>((Bits + 7) / 8);
    if (Bits < 1 || Bits > 65536 || Hex.size() != bytes * 2) return false;
    const auto words = static_cast<std::size_t>((Bits + 63) / 64);
    const auto* p = reinterpret_cast<const unsigned char*>(Hex.data());
    // Collects the OR of every digit value looked up; a -1 sets the sign bit for good, so one test
    // after the loop catches any bad character.
    std::int32_t bad = 0;
    for (std::size_t w = 0; w < words; ++w) {
        std::uint64_t word = 0;
        const std::size_t n = std::min<std::size_t>(8, bytes - w * 8);
        for (std::size_t b = 0; b < n; ++b, p += 2) {
            const std::int32_t hi = HexValue[p[0]], lo = HexValue[p[1]];
            bad |= hi | lo;  // negative for any digit that is none
            word |= static_cast<std::uint64_t>((hi << 4) | lo) << (8 * b);
        }
        Words[w] = word;
    }
    if (bad < 0) return false;
    // Bits past the size must be zero. With Bits 70, rest is 6, so the last pair may set only bits
    // 0..5 of Words[1]: "3f" passes, "40" fails.
    const std::int32_t rest = Bits % 64;
    return rest == 0 || (Words[words - 1] >> rest) == 0;  // no bit beyond the size
}

// Only a "#num_bits=" line can fail; a "#type=" line fills Type and perhaps Radius, and any other
// line is accepted and changes nothing.
bool ReadFpsHeaderLine(std::string_view Line, std::int32_t& Bits, FpsReadResult& Result) {
    if (Line.rfind("#num_bits=", 0) == 0) {
        const char* b = Line.data() + 10;
        const char* e = Line.data() + Line.size();
        std::int32_t bits = 0;
        const auto r = std::from_chars(b, e, bits);
        if (r.ec != std::errc() || r.ptr != e || bits < 1 || bits > 65536) {
            Result.Error = "num_bits is no number in 1..65536";
            return false;
        }
        Bits = bits;
    } else if (Line.rfind("#type=", 0) == 0) {
        Result.Type = std::string(Line.substr(6));
        const auto r = Line.find(" radius=");
        // Radius is set only for a qel-ECFP type that names a radius: unparsable digits leave -1,
        // a value outside 0..8 becomes -1, text after the digits is ignored. Otherwise
        // Result.Radius keeps the value it came in with.
        if (Line.find("qel-ECFP") != std::string_view::npos && r != std::string_view::npos) {
            std::int32_t radius = -1;
            std::from_chars(Line.data() + r + 8, Line.data() + Line.size(), radius);
            Result.Radius = radius >= 0 && radius <= 8 ? radius : -1;
        }
    }
    return true;
}

}  // namespace detail

// Byte k is bits 8k..8k+7 of Words[k / 8], high digit first in lowercase, the reverse of
// DecodeFpsHex: Bits 12 with Words[0] 0xabc gives "bc0a".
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
    if (Bits < 1 || Bits > 65536) return false;
    Fp.Bits = Bits;
    Fp.Counts.clear();
    Fp.Words.assign((static_cast<std::size_t>(Bits) + 63) / 64, 0);
    return detail::DecodeFpsHex(Hex, Bits, Fp.Words.data());
}

// Header lines run until the first empty line or line not starting with '#', with 2048 bits when
// none sets num_bits. A bad header returns an empty set of 2048 bits; a bad data line ends
// reading, keeping the fingerprints before it. Result.Line is 1-based.
FingerprintSet ReadFps(std::string_view Text, FpsReadResult& Result) {
    Result = {};
    std::int32_t bits = 2048;
    std::size_t pos = 0;
    std::int64_t line = 0;
    // Drops one trailing '\r' for CRLF text; pos moves past the newline, so a last line without
    // '\n' is still read and a final '\n' adds no empty line.
    auto nextLine = [&](std::string_view& Out) {
        if (pos >= Text.size()) return false;
        const void* nl = std::memchr(Text.data() + pos, '\n', Text.size() - pos);
        const std::size_t end =
            nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - Text.data())
                          : Text.size();
        Out = Text.substr(pos, end - pos);
        if (!Out.empty() && Out.back() == '\r') Out.remove_suffix(1);
        pos = end + 1;
        ++line;
        return true;
    };
    std::string_view l;
    bool more = nextLine(l);
    for (; more && !l.empty() && l[0] == '#'; more = nextLine(l)) {
        if (!detail::ReadFpsHeaderLine(l, bits, Result)) {
            Result.Line = line;
            return FingerprintSet(2048);
        }
    }
    FingerprintSet set(bits);
    const std::size_t lineLength = static_cast<std::size_t>((bits + 7) / 8) * 2 + 2;
    set.Reserve(static_cast<std::int64_t>(Text.size() / lineLength));
    for (; more; more = nextLine(l)) {
        if (l.empty()) continue;
        const auto tab = l.find('\t');
        const std::string_view id =
            tab == std::string_view::npos ? std::string_view() : l.substr(tab + 1);
        if (!set.AddHex(l.substr(0, tab), id)) {
            Result.Error = "not a fingerprint of " + std::to_string(bits) + " bits";
            Result.Line = line;
            break;
        }
    }
    return set;
}

FpsReader::FpsReader(std::istream& In) : FIn(In) {}

// Header lines count only before the first other line, as FHeader then stays false. An error stays
// in FError and makes every later call return false at once; the end of input also returns false,
// with FError empty.
bool FpsReader::Next(Fingerprint& Fp, std::string& Id) {
    if (!FError.empty()) return false;
    std::string line;
    while (std::getline(FIn, line)) {
        ++FLine;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (FHeader && !line.empty() && line[0] == '#') {
            FpsReadResult header;
            // Starts from the values already read, since ReadFpsHeaderLine leaves Radius and Type
            // alone on lines that do not set them.
            header.Radius = FRadius;
            header.Type = FType;
            if (!detail::ReadFpsHeaderLine(line, FBits, header)) {
                FError = header.Error;
                return false;
            }
            FRadius = header.Radius;
            FType = header.Type;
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
