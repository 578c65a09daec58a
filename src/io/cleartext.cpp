// Clear-text connection tables: the "CONTAB" format (three coordinates, up to ten neighbours
// per atom) and the "CTABG" format (two coordinates, eight neighbour slots), each found in a
// larger text by a "/" and its tag word.
#include <string>
#include <string_view>

#include <qel/ctab.h>
#include <qel/elements.h>
#include <qel/textfile.h>

#include "cleartext.h"

#include "line_cursor.h"

namespace qel {

namespace detail {

namespace {

// What the strict reading of the structure reader learns about a table: the first problem
// and its line. A strict reader takes a record that ends early, or a value that does not fit
// its field, as bad; the TCTab methods read leniently (values stored modulo 256, a record cut
// short kept as far as it goes) and note nothing.
struct TableIssue : Diagnostic {
    bool Strict = false;
    void Note(std::int64_t line, std::string reason) {
        if (Strict && Message.empty()) {
            Message = std::move(reason);
            Line = line;
        }
    }
};

template <typename Source>
[[noreturn]] void BadToken(Cursor<Source>& cur) {
    std::string msg = "'";
    msg.append(cur.LastToken().substr(0, 40));
    msg += "' is not a number";
    throw ParseError(cur.LineNumber(), std::move(msg));
}

// Reads an integer token; false at the end of the input. A token that is not a number throws.
template <typename Source>
bool Int(Cursor<Source>& cur, std::int32_t& v) {
    const TokenStatus st = cur.ReadInt(v);
    if (st == TokenStatus::NotNumber) BadToken(cur);
    return st == TokenStatus::Ok;
}

template <typename Source>
bool Real(Cursor<Source>& cur, double& v) {
    const TokenStatus st = cur.ReadReal(v);
    if (st == TokenStatus::NotNumber) BadToken(cur);
    return st == TokenStatus::Ok;
}

// A field value checked against its range: false (and the problem noted) when it does not fit.
template <typename Source>
bool Fits(Cursor<Source>& cur, TableIssue& issue, const char* field, std::int64_t v,
          std::int64_t lo, std::int64_t hi) {
    if (!issue.Strict || (v >= lo && v <= hi)) return true;
    issue.Note(cur.LineNumber(), std::string(field) + " " + std::to_string(v) +
                                     " does not fit its field (" + std::to_string(lo) + " to " +
                                     std::to_string(hi) + ")");
    return false;
}

template <typename Source>
bool FitsCoord(Cursor<Source>& cur, TableIssue& issue, double v) {
    constexpr double kMax = 3.4028234663852886e38;
    if (!issue.Strict || (v >= -kMax && v <= kMax)) return true;
    issue.Note(cur.LineNumber(), "coordinate " + std::to_string(v) + " beyond the range a "
                                 "coordinate can hold");
    return false;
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
template <typename Source>
bool FindTag(Cursor<Source>& cur, std::string_view Word) {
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
template <typename Source>
std::int32_t ReadHead(TCTab& Tab, Cursor<Source>& cur, std::int32_t RecordLines,
                      TableIssue& issue) {
    if (cur.AtEnd()) {
        issue.Note(cur.LineNumber(), "no table after the tag");
        return -1;
    }
    std::int32_t lines = 0, n = 0;
    const bool counted = Int(cur, lines) && Int(cur, n);
    cur.SkipLine();
    if (!counted) {
        issue.Note(cur.LineNumber(), "record ends in its counts");
        return -1;
    }
    if (lines < 1) {
        issue.Note(cur.LineNumber(), "line count " + std::to_string(lines) + " (at least 1)");
        return -1;
    }
    const std::int64_t countsLine = cur.LineNumber();
    if (issue.Strict && (n < 0 || n > 999)) {
        issue.Note(countsLine, "atom count " + std::to_string(n) + " (0 to 63 can be read)");
        return -1;
    }
    Tab.Clear();
    // Coordinates are stored as the file gives them: the table's units are the file's.
    Tab.GridMapping.Present = true;
    Tab.GridMapping.Scale = 1.0;
    const std::int64_t nameLines =
        static_cast<std::int64_t>(lines) - static_cast<std::int64_t>(RecordLines) * n;
    std::string_view line;
    for (std::int64_t i = 0; i < nameLines; ++i) {
        if (!cur.ReadLine(line)) {
            issue.Note(countsLine, "line count " + std::to_string(lines) +
                                       " runs past the end of the record");
            break;
        }
        if (!line.empty()) Tab.StrucName.append(line.substr(1));
    }
    if (n > MaxAtoms)
        issue.Note(countsLine, "atom count " + std::to_string(n) + " (1 to 63 can be read)");
    return n;
}

// Reads Count integers into Slots[1..Count]; numbers beyond the tenth slot are read and
// dropped. False when the input ends first or a value does not fit a slot.
template <typename Source>
bool ReadSlots(Cursor<Source>& cur, Array1<std::uint8_t, 10>& Slots, std::int32_t Count,
               TableIssue& issue, const char* field) {
    for (std::int32_t k = 1; k <= Count; ++k) {
        std::int32_t v = 0;
        if (!Int(cur, v)) return false;
        if (!Fits(cur, issue, field, v, 0, 255)) return false;
        if (k <= MaxConn) Slots[k] = static_cast<std::uint8_t>(v);
    }
    return true;
}

// Notes a record that ends early; true when that makes it bad.
template <typename Source>
bool CutShort(Cursor<Source>& cur, TableIssue& issue, std::int32_t r, std::int32_t n) {
    issue.Note(cur.LineNumber(), "record ends after " + std::to_string(r) + " of " +
                                     std::to_string(n) + " atom records");
    return issue.Strict;
}

// The atom records of both formats. CONTAB: one record over two lines, "num atnum mass attrib
// charge x y z m" then 2m slot values; CTABG: one line, "atnum mass attrib charge x y" then
// eight neighbours and eight bond types.
template <typename Source>
bool ReadBody(TCTab& Tab, Cursor<Source>& cur, TableIssue& issue, bool Ctabg) {
    const std::int32_t n = ReadHead(Tab, cur, Ctabg ? 1 : 2, issue);
    if (n < 0) {
        Tab.Changed();
        return false;
    }
    bool result = issue.Message.empty();
    for (std::int32_t r = 0; r < n; ++r) {
        CTElem e;
        std::int32_t num = 0, atNum = 0, atWeight = 0, attrib = 0, charge = 0, m = 8;
        double x = 0, y = 0, z = 0;
        if (!(Ctabg || Int(cur, num)) || !Int(cur, atNum) || !Int(cur, atWeight) ||
            !Int(cur, attrib) || !Int(cur, charge) || !Real(cur, x) || !Real(cur, y) ||
            !(Ctabg || (Real(cur, z) && Int(cur, m)))) {
            if (CutShort(cur, issue, r, n)) result = false;
            break;
        }
        if (!Fits(cur, issue, "atomic number", atNum, 0, NumElements) ||
            !Fits(cur, issue, "mass", atWeight, 0, 255) ||
            !Fits(cur, issue, "attribute", attrib, 0, 255) ||
            !Fits(cur, issue, "charge", charge, -128, 127) || !FitsCoord(cur, issue, x) ||
            !FitsCoord(cur, issue, y) ||
            !(Ctabg ||
              (FitsCoord(cur, issue, z) && Fits(cur, issue, "neighbour count", m, 0, 999)))) {
            result = false;
            break;
        }
        e.AtNum = static_cast<std::uint8_t>(atNum);
        e.AtWeight = static_cast<std::uint8_t>(atWeight);
        e.Attrib = static_cast<std::uint8_t>(attrib);
        e.Charge = static_cast<std::int8_t>(charge);
        e.Coords[1] = Coord(x);
        e.Coords[2] = Coord(y);
        e.Coords[3] = Coord(z);
        if (!ReadSlots(cur, e.ConnTo, m, issue, "neighbour") ||
            !ReadSlots(cur, e.TypConn, m, issue, "bond type")) {
            if (issue.Message.empty()) CutShort(cur, issue, r, n);
            if (issue.Strict) result = false;
            break;
        }
        if (!Tab.AddAtom(e)) result = false;
    }
    Tab.Changed();
    return result;
}

}  // namespace

bool ReadClearTextRecord(TCTab& Tab, std::string_view Text, std::int64_t LinesBefore,
                         bool Ctabg, std::string& Problem, std::int64_t& ProblemLine) {
    LineReader reader(Text);
    LineReaderSource src(reader);
    Cursor<LineReaderSource> cur(src, LinesBefore);
    TableIssue issue;
    issue.Strict = true;
    bool ok = false;
    try {
        const bool tagged = FindTag(cur, Ctabg ? "CTABG" : "CONTAB");
        if (!tagged) issue.Note(cur.LineNumber(), "no table tag");
        ok = tagged && ReadBody(Tab, cur, issue, Ctabg);
        if (ok && Tab.NAtoms < 1) {
            issue.Note(cur.LineNumber(), "the table holds no atoms");
            ok = false;
        }
    } catch (const ParseError& e) {
        issue.Note(e.Line(), e.Reason());
        ok = false;
    }
    if (!ok) {
        Problem = issue.Message.empty() ? std::string("table could not be read") : issue.Message;
        ProblemLine = issue.Line;
    }
    return ok;
}

}  // namespace detail

using detail::TextFileSource;
using TextCursor = detail::Cursor<TextFileSource>;

bool TCTab::ReadConnTabBody(TextFile& F) {
    TextFileSource src(F);
    TextCursor cur(src, F.LineNumber());
    detail::TableIssue issue;
    return detail::ReadBody(*this, cur, issue, false);
}

bool TCTab::ReadFromClearTextFile(TextFile& F) {
    TextFileSource src(F);
    TextCursor cur(src, F.LineNumber());
    detail::FindTag(cur, "CONTAB");
    detail::TableIssue issue;
    const bool result = detail::ReadBody(*this, cur, issue, false);
    Changed();
    return result;
}

bool TCTab::ReadFromClearTextFileCTABG(TextFile& F) {
    TextFileSource src(F);
    TextCursor cur(src, F.LineNumber());
    detail::FindTag(cur, "CTABG");
    detail::TableIssue issue;
    return detail::ReadBody(*this, cur, issue, true);
}

}  // namespace qel
