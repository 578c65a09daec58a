// Clear-text connection tables: the "CONTAB" format (three coordinates, up to ten neighbours
// per atom) and the "CTABG" format (two coordinates, eight neighbour slots), each found in a
// larger text by a "/" and its tag word.
#include <string>
#include <string_view>

#include <qel/ctab.h>
#include <qel/textfile.h>

#include "line_cursor.h"

namespace qel {

namespace io_detail {

namespace {

using TextCursor = Cursor<TextFileSource>;

[[noreturn]] void BadToken(TextCursor& cur) {
    std::string msg = "line " + std::to_string(cur.LineNumber()) + ": '";
    msg.append(cur.LastToken().substr(0, 40));
    msg += "' is not a number";
    throw EInOutError(msg);
}

// Reads an integer token; false at the end of the input. A token that is not a number throws.
bool Int(TextCursor& cur, std::int32_t& v) {
    const TokenStatus st = cur.ReadInt(v);
    if (st == TokenStatus::NotNumber) BadToken(cur);
    return st == TokenStatus::Ok;
}

bool Real(TextCursor& cur, double& v) {
    const TokenStatus st = cur.ReadReal(v);
    if (st == TokenStatus::NotNumber) BadToken(cur);
    return st == TokenStatus::Ok;
}

std::uint8_t Byte(std::int32_t v) noexcept {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(v));
}

float Coord(double v) noexcept {
    // Values beyond the float range cannot be held; they keep their sign at the float limit.
    constexpr double kMax = 3.4028234663852886e38;
    if (v > kMax) v = kMax;
    if (v < -kMax) v = -kMax;
    return static_cast<float>(v);
}

// Looks for "/" followed at once by a word that contains Word and ends at a blank (at most
// eight characters of it are kept). True when found; the cursor then stands after the blank.
bool FindTag(TextCursor& cur, std::string_view Word) {
    for (;;) {
        char c = 0;
        bool slash = false;
        while (cur.ReadChar(c)) {
            if (c == '/') {
                slash = true;
                break;
            }
        }
        if (!slash || cur.AtEnd()) return false;
        char kept[8];
        std::size_t n = 0;
        while (cur.ReadChar(c)) {
            if (n < sizeof kept) kept[n++] = c;
            if (c == ' ') break;
        }
        if (std::string_view(kept, n).find(Word) != std::string_view::npos) return true;
        if (cur.AtEnd()) return false;
    }
}

// Counts and name lines common to both formats. Returns the atom count, or -1 when the body is
// rejected (end of file, or a first count below 1); the table is cleared only on success.
std::int32_t ReadHead(TCTab& Tab, TextCursor& cur, std::int32_t RecordLines) {
    if (cur.AtEnd()) return -1;
    std::int32_t lines = 0, n = 0;
    Int(cur, lines);
    Int(cur, n);
    cur.SkipLine();
    if (lines < 1) return -1;
    Tab.Clear();
    const std::int64_t nameLines =
        static_cast<std::int64_t>(lines) - static_cast<std::int64_t>(RecordLines) * n;
    std::string_view line;
    for (std::int64_t i = 0; i < nameLines; ++i) {
        if (!cur.ReadLine(line)) break;
        if (!line.empty()) Tab.StrucName.append(line.substr(1));
    }
    return n;
}

// Reads Count integers into Slots[1..Count]; numbers beyond the tenth slot are read and
// dropped. False when the input ends first.
bool ReadSlots(TextCursor& cur, Array1<std::uint8_t, 10>& Slots, std::int32_t Count) {
    for (std::int32_t k = 1; k <= Count; ++k) {
        std::int32_t v = 0;
        if (!Int(cur, v)) return false;
        if (k <= MaxConn) Slots[k] = Byte(v);
    }
    return true;
}

bool ReadContabBody(TCTab& Tab, TextCursor& cur) {
    const std::int32_t n = ReadHead(Tab, cur, 2);
    if (n < 0) {
        Tab.Changed();
        return false;
    }
    bool result = true;
    for (std::int32_t r = 0; r < n; ++r) {
        CTElem e;
        std::int32_t num = 0, atNum = 0, atWeight = 0, attrib = 0, charge = 0, m = 0;
        double x = 0, y = 0, z = 0;
        if (!Int(cur, num) || !Int(cur, atNum) || !Int(cur, atWeight) || !Int(cur, attrib) ||
            !Int(cur, charge) || !Real(cur, x) || !Real(cur, y) || !Real(cur, z) || !Int(cur, m))
            break;
        e.AtNum = Byte(atNum);
        e.AtWeight = Byte(atWeight);
        e.Attrib = Byte(attrib);
        e.Charge = static_cast<std::int8_t>(charge);
        e.Coords[1] = Coord(x);
        e.Coords[2] = Coord(y);
        e.Coords[3] = Coord(z);
        if (!ReadSlots(cur, e.ConnTo, m) || !ReadSlots(cur, e.TypConn, m)) break;
        if (!Tab.AddAtom(e)) result = false;
    }
    Tab.Changed();
    return result;
}

bool ReadCtabgBody(TCTab& Tab, TextCursor& cur) {
    const std::int32_t n = ReadHead(Tab, cur, 1);
    if (n < 0) {
        Tab.Changed();
        return false;
    }
    bool result = true;
    CTElem e;
    for (std::int32_t r = 0; r < n; ++r) {
        std::int32_t atNum = 0, atWeight = 0, attrib = 0, charge = 0;
        double x = 0, y = 0;
        if (!Int(cur, atNum) || !Int(cur, atWeight) || !Int(cur, attrib) || !Int(cur, charge) ||
            !Real(cur, x) || !Real(cur, y))
            break;
        e.AtNum = Byte(atNum);
        e.AtWeight = Byte(atWeight);
        e.Attrib = Byte(attrib);
        e.Charge = static_cast<std::int8_t>(charge);
        e.Coords[1] = Coord(x);
        e.Coords[2] = Coord(y);
        if (!ReadSlots(cur, e.ConnTo, 8) || !ReadSlots(cur, e.TypConn, 8)) break;
        if (!Tab.AddAtom(e)) result = false;
    }
    Tab.Changed();
    return result;
}

}  // namespace

}  // namespace io_detail

using io_detail::TextCursor;
using io_detail::TextFileSource;

bool TCTab::ReadConnTabBody(TextFile& F) {
    TextFileSource src(F);
    TextCursor cur(src, F.LineNumber());
    return io_detail::ReadContabBody(*this, cur);
}

bool TCTab::ReadFromClearTextFile(TextFile& F) {
    TextFileSource src(F);
    TextCursor cur(src, F.LineNumber());
    io_detail::FindTag(cur, "CONTAB");
    const bool result = io_detail::ReadContabBody(*this, cur);
    Changed();
    return result;
}

bool TCTab::ReadFromClearTextFileCTABG(TextFile& F) {
    TextFileSource src(F);
    TextCursor cur(src, F.LineNumber());
    io_detail::FindTag(cur, "CTABG");
    return io_detail::ReadCtabgBody(*this, cur);
}

}  // namespace qel
