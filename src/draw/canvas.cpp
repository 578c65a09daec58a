// The abstract canvas: state, the default operations, raster operations and text measuring.
#include <qel/graphics.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "draw/cairo_impl.h"
#include "draw/copy_rect.h"

namespace qel {

namespace {

// Clamps a 64-bit result into the int32 range, so sums such as X plus a text width cannot wrap:
// INT32_MAX + 10 gives INT32_MAX and INT32_MIN - 1 gives INT32_MIN.
std::int32_t Saturate(std::int64_t v) noexcept {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Largest em height handed to Cairo; larger requests draw at this size.
constexpr double kMaxFontPixels = 2000.0;

}  // namespace

// ---- raster operations --------------------------------------------------------------------

std::uint32_t ApplyRop3(TCopyMode Rop, std::uint32_t P, std::uint32_t S, std::uint32_t D) noexcept {
    // The truth-table byte sits in bits 16 to 23 of Rop; the common tables take a direct path and
    // any other goes through the minterm loop.
    const std::uint32_t f = (Rop >> 16) & 0xFF;
    std::uint32_t r;
    switch (f) {
        case 0xCC: r = S; break;
        case 0x88: r = S & D; break;
        case 0xEE: r = S | D; break;
        case 0x66: r = S ^ D; break;
        case 0x00: r = 0; break;
        case 0xFF: r = ~0u; break;
        default: {
            // Each set bit i of the function byte is the minterm with P = bit 2, S = bit 1,
            // D = bit 0 of i.
            r = 0;
            // For example f = 0xC0 sets bits 6 and 7, giving P&S&~D | P&S&D, which is P&S; 0xCC
            // sets bits 2, 3, 6 and 7, exactly those with the S bit, hence its S fast path.
            for (std::uint32_t i = 0; i < 8; ++i) {
                if ((f >> i) & 1) {
                    r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
                }
            }
        }
    }
    // Complements set the top byte, so the result is cut to the 24 colour bits.
    return r & 0x00FFFFFF;
}

// P is the pen colour and D the destination; any mode not listed paints the pen colour like
// pmCopy, and the result is masked to 24 bits as in ApplyRop3.
std::uint32_t ApplyRop2(TPenMode Mode, std::uint32_t P, std::uint32_t D) noexcept {
    std::uint32_t r;
    switch (Mode) {
        case pmBlack: r = 0; break;
        case pmWhite: r = ~0u; break;
        case pmNop: r = D; break;
        case pmNot: r = ~D; break;
        case pmCopy: r = P; break;
        case pmNotCopy: r = ~P; break;
        case pmMergePenNot: r = P | ~D; break;
        case pmMaskPenNot: r = P & ~D; break;
        case pmMergeNotPen: r = ~P | D; break;
        case pmMaskNotPen: r = ~P & D; break;
        case pmMerge: r = P | D; break;
        case pmNotMerge: r = ~(P | D); break;
        case pmMask: r = P & D; break;
        case pmNotMask: r = ~(P & D); break;
        case pmXor: r = P ^ D; break;
        case pmNotXor: r = ~(P ^ D); break;
        default: r = P; break;
    }
    return r & 0x00FFFFFF;
}

// ---- fonts --------------------------------------------------------------------------------

double FontPixelSize(std::int32_t Size) noexcept {
    // A positive Size is points at 96 pixels per inch (12 gives 16 px), a negative one is pixels
    // as given (-20 gives 20 px), and zero means 8 points (about 10.67 px); every result is capped
    // at kMaxFontPixels.
    double px;
    if (Size > 0) {
        px = Size * 96.0 / 72.0;
    } else if (Size < 0) {
        px = -static_cast<double>(Size);
    } else {
        px = 8 * 96.0 / 72.0;
    }
    return std::min(px, kMaxFontPixels);
}

namespace detail {

std::string ToUtf8(const std::string& Text) {
    // Validate as UTF-8 first; most text is plain ASCII and passes unchanged.
    bool valid = true;
    bool hasNul = false;
    for (std::size_t i = 0; i < Text.size() && valid;) {
        const auto c = static_cast<unsigned char>(Text[i]);
        if (c == 0) hasNul = true;
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t n;
        std::uint32_t cp;
        // The lead byte gives the count n of continuation bytes and its own payload bits; a lone
        // continuation byte or a lead of 0xF8 or above makes the text invalid.
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            valid = false;
            break;
        }
        // All n continuation bytes must exist: a final 0xC3 with i = 0, n = 1 and size 1 fails 1
        // >= 1, and the whole text is then read as Latin-1.
        if (i + n >= Text.size()) {
            valid = false;
            break;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            const auto cc = static_cast<unsigned char>(Text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!valid) break;
        // Overlong forms such as 0xC0 0x80, which decode to 0 with n = 1, UTF-16 surrogates and
        // values above U+10FFFF are rejected, sending the text down the Latin-1 path.
        const bool overlong = (n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) ||
                              (n == 3 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) valid = false;
        i += n + 1;
    }
    if (valid && !hasNul) return Text;
    std::string out;
    out.reserve(Text.size() * 2);
    if (valid) {
        for (char ch : Text)
            if (ch != '\0') out += ch;
        return out;
    }
    for (char ch : Text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0) continue;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A byte from 0x80 up becomes a two-byte sequence: 0xE9 gives 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// One face per name, bold and italic is created on first use and kept in the map for the life of
// the process; callers get the cached pointer and must not destroy it.
cairo_font_face_t* FontFace(const TFont& Font) {
    static std::mutex mutex;
    static std::map<std::tuple<std::string, bool, bool>, cairo_font_face_t*> faces;
    const bool bold = Font.Style.Contains(fsBold);
    const bool italic = Font.Style.Contains(fsItalic);
    // Cairo takes a C string: a name with an embedded NUL is cut there.
    std::string name(Font.Name.c_str());
    // An empty name, which includes one starting with a NUL, falls back to a fixed family.
    if (name.empty()) name = "DejaVu Sans";
    // The lock covers lookup and insertion together, so two threads asking for the same new face
    // create it once.
    std::lock_guard lock(mutex);
    auto key = std::make_tuple(name, bold, italic);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    cairo_font_face_t* face = cairo_toy_font_face_create(
        name.c_str(), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    faces.emplace(std::move(key), face);  // kept for the process's life
    return face;
}

// Applies the cached face, the pixel size from FontPixelSize and the antialias and hint options;
// MeasureFont and MeasureTextWidth select fonts through here as well.
void SelectFont(cairo_t* Cr, const TFont& Font, bool Antialias) {
    cairo_set_font_face(Cr, FontFace(Font));
    cairo_set_font_size(Cr, FontPixelSize(Font.Size));
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, Antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    // Unhinted outlines with whole-pixel advances: the same widths on every surface, with or
    // without anti-aliasing.
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(Cr, fo);
    cairo_font_options_destroy(fo);
}

// Reads the extents of whatever font is selected on Cr, so SelectFont must come first; Font is
// unused. Ascent and descent are rounded separately and Height is their sum: 12.6 and 3.4 give 13,
// 3 and 16. Non-finite extents give a default TTextMetrics.
TTextMetrics FontMetrics(cairo_t* Cr, const TFont& Font) {
    (void)Font;
    cairo_font_extents_t fe;
    cairo_font_extents(Cr, &fe);
    TTextMetrics m;
    if (!std::isfinite(fe.ascent) || !std::isfinite(fe.descent)) return m;
    m.Ascent = std::round(fe.ascent);
    m.Descent = std::round(fe.descent);
    m.Height = static_cast<std::int32_t>(m.Ascent + m.Descent);
    return m;
}

namespace {

// A private context on a 1 by 1 surface, for measuring text without a canvas.
struct Measurer {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    ~Measurer() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_t* Context() {
        // A Cairo context in an error state stays in it, so a fresh context is made on the same
        // surface before use.
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
            cairo_destroy(cr);
            cr = cairo_create(surface);
        }
        return cr;
    }
};

Measurer& ThreadMeasurer() {
    // Each thread has its own Measurer, so measuring needs no lock; it is destroyed when the
    // thread ends.
    thread_local Measurer m;
    return m;
}

}  // namespace

}  // namespace detail

TTextMetrics MeasureFont(const TFont& Font) {
    cairo_t* cr = detail::ThreadMeasurer().Context();
    detail::SelectFont(cr, Font, true);
    return detail::FontMetrics(cr, Font);
}

std::int32_t MeasureTextWidth(const TFont& Font, const std::string& Text) {
    // Empty text, text of NUL bytes only (empty after ToUtf8) and a non-finite advance all measure
    // 0.
    if (Text.empty()) return 0;
    cairo_t* cr = detail::ThreadMeasurer().Context();
    detail::SelectFont(cr, Font, true);
    const std::string utf8 = detail::ToUtf8(Text);
    if (utf8.empty()) return 0;
    cairo_text_extents_t te;
    cairo_text_extents(cr, utf8.c_str(), &te);
    if (!std::isfinite(te.x_advance)) return 0;
    // The width is the horizontal advance rounded to whole pixels, 41.5 giving 42, saturated to
    // the int32 range.
    return Saturate(static_cast<std::int64_t>(std::lround(te.x_advance)));
}

// ---- pixel copy through the virtual interface -----------------------------------------------

void detail::CopyPixels(TCanvas& Dst, const TRect& Dest, TCanvas& Src, const TRect& Source) {
    // Each axis is set up from the destination and source edges and the destination's clip size;
    // if either setup fails nothing is copied.
    detail::CopyAxis ax, ay;
    if (!ax.Init(Dest.Left, Dest.Right, Source.Left, Source.Right, 0, Dst.ClipWidth())) return;
    if (!ay.Init(Dest.Top, Dest.Bottom, Source.Top, Source.Bottom, 0, Dst.ClipHeight())) return;
    const TCopyMode rop = Dst.CopyMode();
    const std::uint32_t pattern = ColorToRGB(Dst.Brush().Color);
    // Reading and writing the same canvas: take the source pixels first.
    std::vector<TColor> snapshot;
    std::int64_t snapW = 0, snapX0 = 0, snapY0 = 0, snapH = 0;
    // Copying within one canvas would read pixels already overwritten, so the readable part of the
    // source is taken first: sMin -5, sLen 20 and clip width 10 give snapX0 0 and snapW 10.
    if (&Src == &Dst) {
        snapX0 = std::max<std::int64_t>(ax.sMin, 0);
        snapY0 = std::max<std::int64_t>(ay.sMin, 0);
        snapW = std::max<std::int64_t>(0, std::min<std::int64_t>(ax.sMin + ax.sLen, Src.ClipWidth()) - snapX0);
        snapH = std::max<std::int64_t>(0, std::min<std::int64_t>(ay.sMin + ay.sLen, Src.ClipHeight()) - snapY0);
        snapshot.resize(static_cast<std::size_t>(snapW * snapH));
        for (std::int64_t y = 0; y < snapH; ++y)
            for (std::int64_t x = 0; x < snapW; ++x)
                snapshot[static_cast<std::size_t>(y * snapW + x)] = Src.Pixel(
                    static_cast<std::int32_t>(snapX0 + x), static_cast<std::int32_t>(snapY0 + y));
    }
    // Coordinates outside the snapshot, or beyond int32 for a separate source canvas, yield
    // CLR_INVALID.
    auto sourcePixel = [&](std::int64_t sx, std::int64_t sy) -> TColor {
        if (&Src == &Dst) {
            if (sx < snapX0 || sy < snapY0 || sx >= snapX0 + snapW || sy >= snapY0 + snapH)
                return CLR_INVALID;
            return snapshot[static_cast<std::size_t>((sy - snapY0) * snapW + (sx - snapX0))];
        }
        if (sx < std::numeric_limits<std::int32_t>::min() || sx > std::numeric_limits<std::int32_t>::max() ||
            sy < std::numeric_limits<std::int32_t>::min() || sy > std::numeric_limits<std::int32_t>::max())
            return CLR_INVALID;
        return Src.Pixel(static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy));
    };
    for (std::int64_t y = ay.lo; y < ay.hi; ++y) {
        const std::int64_t sy = ay.Src(y);
        for (std::int64_t x = ax.lo; x < ax.hi; ++x) {
            const TColor s = sourcePixel(ax.Src(x), sy);
            // An unreadable source pixel leaves the destination pixel as it is.
            if (s == CLR_INVALID) continue;
            const auto dx = static_cast<std::int32_t>(x);
            const auto dy = static_cast<std::int32_t>(y);
            TColor d = Dst.Pixel(dx, dy);
            // An unreadable destination pixel counts as black for the raster operation.
            if (d == CLR_INVALID) d = 0;
            // All three operands go through ColorToRGB first, so the bitwise operation works on
            // plain 24-bit colours.
            Dst.SetPixel(dx, dy, ApplyRop3(rop, pattern, ColorToRGB(s), ColorToRGB(d)));
        }
    }
}

// ---- TCanvas ------------------------------------------------------------------------------

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

// The base canvas only tracks the pen position; its shape, fill and pixel-writing calls do
// nothing.
void TCanvas::MoveTo(std::int32_t X, std::int32_t Y) { FPenPos = TPoint{X, Y}; }

void TCanvas::LineTo(std::int32_t X, std::int32_t Y) { FPenPos = TPoint{X, Y}; }

void TCanvas::Rectangle(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

void TCanvas::FillRect(const TRect&) {}

void TCanvas::Polygon(std::span<const TPoint>) {}

void TCanvas::TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) {
    // The pen ends after the text: X plus its measured width, saturated.
    FPenPos = TPoint{Saturate(std::int64_t{X} + TextWidth(Text)), Y};
}

std::int32_t TCanvas::TextWidth(const std::string& Text) { return MeasureTextWidth(FFont, Text); }

std::int32_t TCanvas::TextHeight(const std::string&) { return MeasureFont(FFont).Height; }

void TCanvas::Draw(std::int32_t X, std::int32_t Y, TBitmap& Graphic) {
    const std::int32_t w = Graphic.Width();
    const std::int32_t h = Graphic.Height();
    // An empty bitmap draws nothing; otherwise the whole bitmap is copied to X, Y through
    // CopyRect, with the far edges saturated.
    if (w <= 0 || h <= 0) return;
    CopyRect(TRect{X, Y, Saturate(std::int64_t{X} + w), Saturate(std::int64_t{Y} + h)},
             Graphic.Canvas(), TRect{0, 0, w, h});
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas& Canvas, const TRect& Source) {
    detail::CopyPixels(*this, Dest, Canvas, Source);
}

// CLR_INVALID marks an unreadable pixel, which CopyPixels skips as a source.
TColor TCanvas::Pixel(std::int32_t, std::int32_t) { return CLR_INVALID; }

void TCanvas::SetPixel(std::int32_t, std::int32_t, TColor) {}

void TCanvas::Assign(TPersistent* Source) {
    // Another canvas passes its pen, brush, font, copy mode and pen position; anything else goes
    // to TPersistent::Assign.
    if (auto* c = dynamic_cast<TCanvas*>(Source)) {
        FPen = c->FPen;
        FBrush = c->FBrush;
        FFont = c->FFont;
        FCopyMode = c->FCopyMode;
        FPenPos = c->FPenPos;
        return;
    }
    TPersistent::Assign(Source);
}

}  // namespace qel

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps a few allocations of its configuration until the process ends without a
// pointer that LeakSanitizer can see; they are not ours to free. Weak, so that a program with
// suppressions of its own keeps them.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace qel {

void TCanvas::BeginGroup(const std::string& /*Id*/, const std::string& /*Class*/) {}

void TCanvas::EndGroup() {}

}  // namespace qel
