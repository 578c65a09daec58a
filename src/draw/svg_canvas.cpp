// TSvgCanvas: SVG markup written directly, with groups that carry ids and classes.
#include <qel/graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>

namespace qel {

namespace {

// Text for XML content and attribute values; bytes that are not valid UTF-8 are read as
// Latin-1, control characters other than tab, newline and return are dropped.
std::string Xml(const std::string& Text) {
    // Escapes the four characters that can end content or a double-quoted attribute; an apostrophe
    // is left as it is, since every attribute here is written in double quotes.
    std::string out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const auto c = static_cast<unsigned char>(Text[i]);
        switch (c) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '"': out += "&quot;"; continue;
            default: break;
        }
        if (c < 0x20) {
            if (c == '\t' || c == '\n' || c == '\r') out += static_cast<char>(c);
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // A complete, valid UTF-8 sequence passes; any other byte is Latin-1.
        const int n = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
        // n is the number of continuation bytes the lead byte asks for: 3 for 0xF0 to 0xF4, 2 for
        // any other byte from 0xE0 up, 1 for 0xC2 to 0xDF, and 0 for 0x80 to 0xC1. The bound check
        // makes sure all n bytes exist.
        bool valid = n > 0 && i + static_cast<std::size_t>(n) < Text.size();
        for (int k = 1; valid && k <= n; ++k)
            valid = (static_cast<unsigned char>(Text[i + static_cast<std::size_t>(k)]) & 0xC0) == 0x80;
        if (valid) {
            out.append(Text, i, static_cast<std::size_t>(n) + 1);
            i += static_cast<std::size_t>(n);
        } else {
            // The byte is taken as Latin-1 and written in its two-byte UTF-8 form; for example
            // 0xE9 gives 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// ColorToRGB turns the colour into a plain RGB value first. The result is "#rrggbb" in lower case,
// which is seven characters plus the terminator in buf.
std::string Hex(TColor C) {
    C = ColorToRGB(C);
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", GetRValue(C), GetGValue(C), GetBValue(C));
    return buf;
}

// Infinite and NaN values become 0, and the rest are clamped to ±1e7. %.6g keeps six significant
// digits, so 12.5 prints as "12.5" and 1234567.5 as "1.23457e+06".
std::string Num(double V) {
    if (!std::isfinite(V)) V = 0;
    V = std::clamp(V, -1.0e7, 1.0e7);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", V);
    return buf;
}

}  // namespace

// Empty paths and names with an embedded NUL are refused before opening, since a NUL would cut the
// name short when passed to the system. FOut points at the stream FFile owns.
TSvgCanvas::TSvgCanvas(const std::string& Path, std::int32_t W, std::int32_t H)
    : FOut(nullptr), FPath(Path), FWidth(std::clamp(W, 1, TBitmap::MaxSide)),
      FHeight(std::clamp(H, 1, TBitmap::MaxSide)) {
    if (Path.empty() || Path.find('\0') != std::string::npos)
        throw EInOutError("Cannot create file \"" + Path + "\"");
    auto f = std::make_unique<std::ofstream>(Path, std::ios::binary | std::ios::trunc);
    if (!*f) throw EInOutError("Cannot create file \"" + Path + "\"");
    FOut = f.get();
    FFile = std::move(f);
}

// The caller keeps the stream. It must outlive the canvas, because the destructor still writes the
// closing tags through FOut.
TSvgCanvas::TSvgCanvas(std::ostream& Out, std::int32_t W, std::int32_t H)
    : FOut(&Out), FWidth(std::clamp(W, 1, TBitmap::MaxSide)),
      FHeight(std::clamp(H, 1, TBitmap::MaxSide)) {}

TSvgCanvas::~TSvgCanvas() {
    try {
        Finish();
    } catch (...) {
        // A destructor does not throw; Finish reports the failure to a caller that asks.
    }
}

void TSvgCanvas::SetTitle(const std::string& Title) { FTitle = Title; }

// The header is written lazily by the first drawing call or by Finish, so a title set after
// anything has been drawn never appears.
void TSvgCanvas::Start() {
    if (FStarted) return;
    FStarted = true;
    *FOut << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << FWidth << "px\" height=\""
          << FHeight << "px\" viewBox=\"0 0 " << FWidth << ' ' << FHeight << "\">\n";
    if (!FTitle.empty()) *FOut << "<title>" << Xml(FTitle) << "</title>\n";
}

void TSvgCanvas::Finish() {
    if (FFinished) return;
    Start();
    for (; FOpenGroups > 0; --FOpenGroups) *FOut << "</g>\n";
    *FOut << "</svg>\n";
    FOut->flush();
    // Set before the checks below, so a second Finish returns at once even if this one threw.
    FFinished = true;
    if (FFile) {
        auto* f = static_cast<std::ofstream*>(FFile.get());
        f->close();
        if (!*f) throw EInOutError("Cannot write the SVG document \"" + FPath + "\"");
    } else if (!*FOut) {
        throw EInOutError("Cannot write the SVG document");
    }
}

void TSvgCanvas::LineTo(std::int32_t X, std::int32_t Y) {
    const TPoint from = PenPos();
    // The base call runs first, so the pen position moves even when nothing is written below, as
    // for skipped lines, zero-length lines and lines after Finish.
    TCanvas::LineTo(X, Y);
    const TPen& pen = Pen();
    if (FFinished || pen.Style == psClear || pen.Mode == pmNop || (from.X == X && from.Y == Y))
        return;
    Start();
    const std::int32_t w = std::clamp(pen.Width, 1, 4096);
    const TColor color = pen.Mode == pmBlack ? clBlack : pen.Mode == pmWhite ? clWhite : pen.Color;
    *FOut << "<line x1=\"" << Num(from.X + 0.5) << "\" y1=\"" << Num(from.Y + 0.5) << "\" x2=\""
          << Num(X + 0.5) << "\" y2=\"" << Num(Y + 0.5) << "\" stroke=\"" << Hex(color) << '"';
    // Width 1 is the SVG default, so neither a width nor round caps are written for it.
    if (w != 1) *FOut << " stroke-width=\"" << w << "\" stroke-linecap=\"round\"";
    switch (pen.Style) {
        // Dash lengths scale with the pen width: with width 2, psDash gives "36 12".
        case psDash: *FOut << " stroke-dasharray=\"" << 18 * w << ' ' << 6 * w << '"'; break;
        case psDot: *FOut << " stroke-dasharray=\"" << 3 * w << ' ' << 3 * w << '"'; break;
        case psDashDot:
            *FOut << " stroke-dasharray=\"" << 9 * w << ' ' << 6 * w << ' ' << 3 * w << ' ' << 6 * w << '"';
            break;
        case psDashDotDot:
            *FOut << " stroke-dasharray=\"" << 9 * w << ' ' << 3 * w << ' ' << 3 * w << ' ' << 3 * w
                  << ' ' << 3 * w << ' ' << 3 * w << '"';
            break;
        default: break;
    }
    *FOut << "/>\n";
}

void TSvgCanvas::Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
    if (FFinished) return;
    if (X1 > X2) std::swap(X1, X2);
    if (Y1 > Y2) std::swap(Y1, Y2);
    // The swaps let reversed corners work; a rectangle with no width or height writes nothing.
    if (X1 == X2 || Y1 == Y2) return;
    const bool fill = Brush().Style == bsSolid;
    const bool outline = Pen().Style != psClear && Pen().Mode != pmNop;
    if (!fill && !outline) return;
    Start();
    // X2 and Y2 are exclusive: corners (0, 0) and (10, 5) give x 0.5, y 0.5, width 9 and height 4,
    // so the outline covers pixels 0 to 9 and 0 to 4. A fill alone uses the same inset box.
    const double w = std::clamp(Pen().Width, 1, 4096);
    // The outline runs through the centres of the edge pixels, as on the raster canvas.
    *FOut << "<rect x=\"" << Num(X1 + 0.5) << "\" y=\"" << Num(Y1 + 0.5) << "\" width=\""
          << Num(static_cast<double>(X2) - X1 - 1) << "\" height=\""
          << Num(static_cast<double>(Y2) - Y1 - 1) << "\" fill=\""
          << (fill ? Hex(Brush().Color) : std::string("none")) << '"';
    // Without an outline no stroke attribute is written, which SVG treats as none.
    if (outline) {
        *FOut << " stroke=\"" << Hex(Pen().Color) << '"';
        if (w != 1) *FOut << " stroke-width=\"" << Num(w) << '"';
    }
    *FOut << "/>\n";
}

void TSvgCanvas::Polygon(std::span<const TPoint> Points) {
    // Only filled polygons are written. The pen draws no outline here, and fewer than three points
    // give nothing.
    if (FFinished || Points.size() < 3 || Brush().Style != bsSolid) return;
    Start();
    *FOut << "<polygon points=\"";
    for (std::size_t k = 0; k < Points.size(); ++k)
        *FOut << (k ? " " : "") << Num(Points[k].X + 0.5) << ',' << Num(Points[k].Y + 0.5);
    *FOut << "\" fill=\"" << Hex(Brush().Color) << "\"/>\n";
}

void TSvgCanvas::FillRect(const TRect& R) {
    if (FFinished) return;
    // 64-bit bounds keep r - l from overflowing when the corners span the full 32-bit range.
    // Unlike Rectangle, the edges are whole numbers with no half-pixel shift, so the box covers
    // columns l to r - 1.
    const std::int64_t l = std::min(R.Left, R.Right), r = std::max(R.Left, R.Right);
    const std::int64_t t = std::min(R.Top, R.Bottom), b = std::max(R.Top, R.Bottom);
    if (l == r || t == b || Brush().Style != bsSolid) return;
    Start();
    *FOut << "<rect x=\"" << l << "\" y=\"" << t << "\" width=\"" << r - l << "\" height=\""
          << b - t << "\" fill=\"" << Hex(Brush().Color) << "\"/>\n";
}

void TSvgCanvas::TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) {
    const std::int32_t width = TextWidth(Text);
    TCanvas::TextOut(X, Y, Text);
    if (FFinished || Text.empty()) return;
    Start();
    const TFont& font = Font();
    // Y is the top of the text, so the baseline goes at Y plus the ascent; the background box uses
    // the font's full height.
    const TTextMetrics m = MeasureFont(font);
    if (Brush().Style == bsSolid)
        *FOut << "<rect x=\"" << X << "\" y=\"" << Y << "\" width=\"" << width << "\" height=\""
              << m.Height << "\" fill=\"" << Hex(Brush().Color) << "\"/>\n";
    *FOut << "<text x=\"" << X << "\" y=\"" << Num(Y + m.Ascent) << "\" font-family=\""
          << Xml(font.Name) << "\" font-size=\"" << Num(FontPixelSize(font.Size))
          << "px\" stroke=\"none\" fill=\"" << Hex(font.Color) << '"';
    if (font.Style.Contains(fsBold)) *FOut << " font-weight=\"bold\"";
    if (font.Style.Contains(fsItalic)) *FOut << " font-style=\"italic\"";
    // Underline and strike-out together give "underline line-through".
    if (font.Style.Contains(fsUnderline) || font.Style.Contains(fsStrikeOut))
        *FOut << " text-decoration=\""
              << (font.Style.Contains(fsUnderline) ? "underline" : "")
              << (font.Style.Contains(fsUnderline) && font.Style.Contains(fsStrikeOut) ? " " : "")
              << (font.Style.Contains(fsStrikeOut) ? "line-through" : "") << '"';
    *FOut << '>' << Xml(Text) << "</text>\n";
}

void TSvgCanvas::BeginGroup(const std::string& Id, const std::string& Class) {
    if (FFinished) return;
    Start();
    *FOut << "<g";
    if (!Id.empty()) *FOut << " id=\"" << Xml(Id) << '"';
    if (!Class.empty()) *FOut << " class=\"" << Xml(Class) << '"';
    *FOut << ">\n";
    // Counted so that Finish can close any groups the caller left open.
    ++FOpenGroups;
}

void TSvgCanvas::EndGroup() {
    // An EndGroup with no open group is ignored, so stray calls cannot break the nesting.
    if (FFinished || FOpenGroups == 0) return;
    *FOut << "</g>\n";
    --FOpenGroups;
}

}  // namespace qel
