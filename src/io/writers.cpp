// Writers: V2000 connection-table block and molfile (text file and stream), SD record,
// clear-text CONTAB and CTABG.
//
// Coordinates. The MDL readers put coordinates on the drawing grid (whole units, smallest
// x/y/z 0) and record the offset and scale they used in TCTab::GridMapping. The MDL writers
// turn the grid back into the file's units with it, so a file read and written again keeps
// its coordinates to the grid's resolution. A table without file units (built by hand, laid
// out, or a mapping removed on purpose) is written scaled uniformly so that the mean bond
// length is 1.5 (a usual depiction scale in angstrom); one without bonds keeps its numbers.
// Values are written with four decimals, fewer where a value needs the room of its field. The
// clear-text writers write the table's numbers as they stand.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include <qel/ctab.h>
#include <qel/elements.h>
#include <qel/io.h>
#include <qel/streams.h>
#include <qel/textfile.h>

#include "bond_lines.h"
#include "line_cursor.h"
#include "mdl_common.h"
#include "support/ascii.h"

namespace qel {

namespace detail {

namespace {

void AppendF(std::string& out, const char* fmt, auto... args) {
    char buf[160];
    const int n = std::snprintf(buf, sizeof buf, fmt, args...);
    if (n > 0) out.append(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
}

// Shortest text that reads back to the same double.
void AppendReal(std::string& out, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// One line of text: line breaks become blanks, at most Max characters.
std::string OneLine(std::string_view s, std::size_t Max) {
    std::string r(s.substr(0, std::min(s.size(), Max)));
    for (char& c : r) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return r;
}

double DepictionScale(const TCTab& Tab, const BondLine* bonds, std::int32_t nb) {
    double sum = 0.0;
    for (std::int32_t i = 0; i < nb; ++i) {
        const CTElem& a = Tab.AtomRef(bonds[i].A);
        const CTElem& b = Tab.AtomRef(bonds[i].B);
        const double dx = double(a.Coords[1]) - b.Coords[1];
        const double dy = double(a.Coords[2]) - b.Coords[2];
        const double dz = double(a.Coords[3]) - b.Coords[3];
        sum += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    double k = 1.0;
    if (nb > 0 && sum > 0.0 && std::isfinite(sum)) k = 1.5 * nb / sum;
    // Keep every value inside its ten-column field.
    double mx = 0.0;
    const std::int32_t n = Tab.AtomsInTable();
    for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t d = 1; d <= 3; ++d) {
            const double c = std::fabs(double(Tab.AtomRef(i).Coords[d]));
            if (std::isfinite(c)) mx = std::max(mx, c);
        }
    }
    if (mx * k > 9999.0) k = 9999.0 / mx;
    return k;
}

// A coordinate in its ten columns: four decimals, or fewer where the value needs the room.
// False when not even a whole number fits.
bool FormatCoord(double v, char (&field)[16]) {
    if (!std::isfinite(v)) v = 0.0;
    for (int decimals = 4; decimals >= 0; --decimals) {
        const int n = std::snprintf(field, sizeof field, "%10.*f", decimals, v);
        if (n > 0 && n <= 10) return true;
    }
    return false;
}

// The three coordinates of every atom as written: in the file's units when the table has them,
// otherwise scaled to the depiction scale (also when a value in file units would not fit).
void CoordinateFields(const TCTab& Tab, const BondLine* bonds, std::int32_t nb,
                      char (*fields)[3][16]) {
    const std::int32_t n = Tab.AtomsInTable();
    const TGridMapping& m = Tab.GridMapping;
    if (m.Present && std::isfinite(m.Scale) && m.Scale >= 0.0) {
        const double inv = m.Scale > 0.0 ? 1.0 / m.Scale : 1.0;
        bool fit = true;
        for (std::int32_t i = 1; i <= n && fit; ++i) {
            for (std::int32_t d = 1; d <= 3 && fit; ++d)
                fit = FormatCoord(m.Offset[d] + double(Tab.AtomRef(i).Coords[d]) * inv,
                                  fields[i][d - 1]);
        }
        if (fit) return;
    }
    const double k = DepictionScale(Tab, bonds, nb);
    for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t d = 1; d <= 3; ++d)
            FormatCoord(double(Tab.AtomRef(i).Coords[d]) * k, fields[i][d - 1]);
    }
}

// The counts line, atom and bond lines, property lines and "M  END".
void AppendCTab(const TCTab& Tab, std::string& out) {
    BondLine local[MaxAtoms * MaxConn];
    const std::int32_t nb = CollectBondLines(Tab, local);
    const std::int32_t n = Tab.AtomsInTable();
    char coords[MaxAtoms + 1][3][16];
    CoordinateFields(Tab, local, nb, coords);
    AppendF(out, "%3d%3d  0  0%3d  0  0  0  0  0999 V2000\n", n, nb, Tab.ChiralFlag ? 1 : 0);
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& e = Tab.AtomRef(i);
        const std::string sym = CElemSymb(e.AtNum);
        const char* symbol = sym.empty() ? "*" : sym.c_str();
        const std::int32_t nominal = IntAtWeight(e.AtNum);
        // The mass difference, when its two columns hold it (M  ISO gives every mass).
        std::int32_t d = 0;
        if (e.AtNum == 0)
            d = e.AtWeight <= 99 ? e.AtWeight : e.AtWeight - 256;
        else if (e.AtWeight != 0 && e.AtWeight != nominal)
            d = e.AtWeight - nominal;
        if (d < -9 || d > 99) d = 0;
        AppendF(out, "%s%s%s %-3s%2d%3d  0  0  0%3d  0  0  0  0  0  0\n", coords[i][0],
                coords[i][1], coords[i][2], symbol, d, CodeFromCharge(e.Charge),
                e.Valence <= 15 ? e.Valence : 0);
    }
    for (std::int32_t i = 0; i < nb; ++i) {
        AppendF(out, "%3d%3d%3d%3d\n", local[i].A, local[i].B, local[i].Type, local[i].Stereo);
    }
    // Charges, radicals and isotopes again as property lines, eight entries to a line.
    auto propLines = [&](const char* key, auto select) {
        std::int32_t count = 0;
        for (std::int32_t i = 1; i <= n; ++i) {
            std::int32_t v = 0;
            count += select(Tab.AtomRef(i), v) ? 1 : 0;
        }
        std::int32_t done = 0;
        std::int32_t i = 1;
        while (done < count) {
            const std::int32_t m = std::min<std::int32_t>(8, count - done);
            AppendF(out, "M  %s%3d", key, m);
            for (std::int32_t c = 0; c < m; ++i) {
                std::int32_t v = 0;
                if (select(Tab.AtomRef(i), v)) {
                    AppendF(out, " %3d %3d", i, v);
                    ++c;
                }
            }
            out.push_back('\n');
            done += m;
        }
    };
    propLines("CHG", [](const CTElem& e, std::int32_t& v) {
        v = e.Charge;
        return e.Charge != 0;
    });
    propLines("RAD", [](const CTElem& e, std::int32_t& v) {
        v = e.Radical;
        return e.Radical != 0;
    });
    propLines("ISO", [](const CTElem& e, std::int32_t& v) {
        v = e.AtWeight;
        return e.AtWeight != 0 && (e.AtNum == 0 || e.AtWeight != IntAtWeight(e.AtNum));
    });
    out += "M  END\n";
}

bool HasZ(const TCTab& Tab) {
    for (std::int32_t i = 1; i <= Tab.AtomsInTable(); ++i) {
        if (Tab.AtomRef(i).Coords[3] != 0.0f) return true;
    }
    return false;
}

void AppendMolFile(const TCTab& Tab, std::string& out, std::string& Name,
                   const std::string& Program, const std::string& Comment) {
    Name = OneLine(Name.empty() ? std::string_view(Tab.StrucName) : std::string_view(Name),
                   std::string::npos);
    out += Name;
    out.push_back('\n');
    std::string prog = OneLine(Program.empty() ? std::string_view("qel") : Program, 8);
    AppendF(out, "  %-8s          %s\n", prog.c_str(), HasZ(Tab) ? "3D" : "2D");
    out += OneLine(Comment, std::string::npos);
    out.push_back('\n');
    AppendCTab(Tab, out);
}

// False when the reader, taking Item as a numeric item, would not find its number: the first
// token of the value (read across its lines, as the reader does) is missing or no number.
bool NumberFollows(const SDDataItem& Item) {
    if (!IsNumericItemName(Item.Name)) return true;
    std::string_view v = Item.Value;
    const std::size_t b = v.find_first_not_of(" \t\r\n");
    if (b == v.npos) return false;
    v.remove_prefix(b);
    double value = 0.0;
    return ParseFieldRealToken(v.substr(0, v.find_first_of(" \t\r\n")), value);
}

void AppendSDTail(const TCTab& Tab, std::string& out, const TPropRec* Props,
                  std::span<const SDDataItem> Items) {
    const bool cas = Tab.CASNrValue() != 0;
    if (cas) out += "> <CAS_RN>\n" + Tab.GetCASNr() + "\n\n";
    if (Props != nullptr) {
        for (const auto& p : *Props) {
            if (p.PropName.empty()) continue;
            out += "> <" + OneLine(p.PropName, 15) + ">\n";
            AppendReal(out, p.PropValue);
            out += "\n\n";
        }
    }
    for (const auto& item : Items) {
        if (cas && (detail::AsciiEqualNoCase(item.Name, "CAS_RN") || detail::AsciiEqualNoCase(item.Name, "CASREGNR")))
            continue;
        // An item named like a numeric item whose value is no number (an empty one, text) is
        // headed "> " plus a blank, which the numeric reader passes over: the record reads
        // back good and keeps the item.
        out += NumberFollows(item) ? "> <" : ">  <";
        out += OneLine(item.Name, std::string::npos) + ">\n";
        if (!item.Value.empty()) {
            // Value lines as given; a blank one would end the item, so it becomes one blank.
            std::string_view v = item.Value;
            while (true) {
                const auto nl = v.find('\n');
                std::string_view line = v.substr(0, nl);
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                out.append(line.empty() ? std::string_view(" ") : line);
                out.push_back('\n');
                if (nl == v.npos) break;
                v.remove_prefix(nl + 1);
            }
        }
        out.push_back('\n');
    }
    out += "$$$$\n";
}

// CONTAB: "/CONTAB L n", name lines (a blank, then up to 79 characters of the name), then
// two lines per atom: number, AtNum, AtWeight, Attrib, Charge, x, y, z; then the neighbour
// count, the neighbours and their bond types.
void AppendContab(const TCTab& Tab, std::string& out) {
    const std::int32_t n = Tab.AtomsInTable();
    const std::string name = OneLine(Tab.StrucName, Tab.StrucName.size());
    const std::int32_t nameLines = static_cast<std::int32_t>((name.size() + 78) / 79);
    AppendF(out, "/CONTAB %d %d\n", 2 * n + nameLines, n);
    for (std::int32_t i = 0; i < nameLines; ++i) {
        out.push_back(' ');
        out.append(name, static_cast<std::size_t>(i) * 79, 79);
        out.push_back('\n');
    }
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& e = Tab.AtomRef(i);
        AppendF(out, "%d %d %d %d %d ", i, e.AtNum, e.AtWeight, e.Attrib, e.Charge);
        for (std::int32_t d = 1; d <= 3; ++d) {
            AppendReal(out, double(e.Coords[d]));
            out.push_back(d < 3 ? ' ' : '\n');
        }
        std::int32_t m = 0;
        for (std::uint8_t c : e.ConnTo) m += c != 0;
        AppendF(out, "%d", m);
        for (const CTConn c : e.Connections()) AppendF(out, " %d", c.Atom);
        for (const CTConn c : e.Connections()) AppendF(out, " %d", c.Type);
        out.push_back('\n');
    }
}

// CTABG: a comment line with the record number, "/CTABG L n", name lines, then one line per
// atom: AtNum, AtWeight, Attrib, Charge, x, y, eight neighbour slots, eight bond types.
void AppendCtabg(const TCTab& Tab, std::int32_t Num, std::string& out) {
    const std::int32_t n = Tab.AtomsInTable();
    const std::string name = OneLine(Tab.StrucName, Tab.StrucName.size());
    const std::int32_t nameLines = static_cast<std::int32_t>((name.size() + 78) / 79);
    AppendF(out, "* MolConnX record %d\n", Num);
    AppendF(out, "/CTABG %d %d\n", n + nameLines, n);
    for (std::int32_t i = 0; i < nameLines; ++i) {
        out.push_back(' ');
        out.append(name, static_cast<std::size_t>(i) * 79, 79);
        out.push_back('\n');
    }
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& e = Tab.AtomRef(i);
        AppendF(out, "%d %d %d %d ", e.AtNum, e.AtWeight, e.Attrib, e.Charge);
        AppendReal(out, double(e.Coords[1]));
        out.push_back(' ');
        AppendReal(out, double(e.Coords[2]));
        std::int32_t conn[8] = {}, type[8] = {};
        std::int32_t m = 0;
        for (const CTConn c : e.Connections()) {
            if (m == 8) break;
            conn[m] = c.Atom;
            type[m] = c.Type;
            ++m;
        }
        for (std::int32_t c : conn) AppendF(out, " %d", c);
        for (std::int32_t t : type) AppendF(out, " %d", t);
        out.push_back('\n');
    }
}

void Emit(TStream& S, const std::string& text) {
    S.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

}  // namespace

}  // namespace detail

void TCTab::WriteToMDLCTabFile(TextFile& F) const {
    std::string out;
    detail::AppendCTab(*this, out);
    F.Write(std::string_view(out));
}

void TCTab::WriteToMDLCTabStream(TStream& S) const {
    std::string out;
    detail::AppendCTab(*this, out);
    detail::Emit(S, out);
}

void TCTab::WriteToMDLMolFile(TextFile& F, std::string& ShortStr, const std::string& Str1,
                              std::int32_t Num, const std::string& Str2) const {
    std::string out;
    detail::AppendMolFile(*this, out, ShortStr, Str1, Str2);
    if ((Num & 1) != 0) detail::AppendSDTail(*this, out, nullptr, {});
    F.Write(std::string_view(out));
}

void TCTab::WriteToMDLMolStream(TStream& S, std::string& ShortStr, const std::string& Str1,
                                std::int32_t Num, const std::string& Str2) const {
    std::string out;
    detail::AppendMolFile(*this, out, ShortStr, Str1, Str2);
    if ((Num & 1) != 0) detail::AppendSDTail(*this, out, nullptr, {});
    detail::Emit(S, out);
}

void TCTab::WriteToClearTextFile(TextFile& F) const {
    std::string out;
    detail::AppendContab(*this, out);
    F.Write(std::string_view(out));
}

void TCTab::WriteToMolConnXFile(std::int32_t Num, TextFile& F) const {
    std::string out;
    detail::AppendCtabg(*this, Num, out);
    F.Write(std::string_view(out));
}

void WriteSDRecord(const TCTab& Tab, TextFile& F, const TPropRec* Props,
                   std::span<const SDDataItem> Items) {
    std::string out;
    std::string name;
    detail::AppendMolFile(Tab, out, name, std::string(), std::string());
    detail::AppendSDTail(Tab, out, Props, Items);
    F.Write(std::string_view(out));
}

}  // namespace qel
