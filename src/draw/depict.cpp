// Pictures of a Molecule: params, formats, the drawing through TChemGraph's routines on the
// molecule's own atoms, files, hit-testing.
#include <qel/depict.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>

#include "draw/depict_internal.h"
#include "draw/draw_model.h"

namespace qel {

namespace detail {

// Draws an external model with the control's routines: the control's table is not read.
struct ChemGraphAccess {
    // Points the control at Model only for the length of one PaintTo. The Reset guard is built
    // before the pointer is set, so FExternal and FDraw are cleared on return and also when
    // PaintTo throws. This matters because Model is a local in DrawMolecule and the control
    // outlives it.
    static void Paint(TChemGraph& G, const DrawModel& Model, TCanvas& Canvas, std::int32_t W,
                      std::int32_t H) {
        struct Reset {
            TChemGraph& G;
            ~Reset() {
                G.FExternal = nullptr;
                G.FDraw = nullptr;
            }
        } reset{G};
        G.FExternal = &Model;
        G.PaintTo(Canvas, W, H);
    }
};

}  // namespace detail

namespace {

// One control per thread, set up anew for every picture.
TChemGraph& Control(const DepictParams& P) {
    // Created on a thread's first call and reused after that. Every setting below is applied again
    // on each call, so nothing from the previous picture on this thread carries over.
    thread_local std::unique_ptr<TChemGraph> control;
    if (!control) control = std::make_unique<TChemGraph>();
    TChemGraph& g = *control;
    g.SetSuppressPaint(true);
    g.SetDispMode(P.Mode);
    g.SetColorBakG(P.Background);
    g.SetMolColor(P.Foreground);
    g.SetFrameStyle(P.Frame);
    g.SetMaxbondleng(P.MaxBondLength);
    g.SetOptions(TChemGraphOptions{P.LabelMargin});
    TDepictOptions look = P.Look;
    // Forced on whatever P.Look holds.
    look.EveryAtomId = true;
    g.SetDepictOptions(look);
    return g;
}

// Returns false so that callers can write return Fail(...). Error may be null, in which case the
// reason is dropped.
bool Fail(std::string* Error, const std::string& Why) {
    if (Error != nullptr) *Error = Why;
    return false;
}

}  // namespace

// Matches case-insensitively on a lowered copy, so "PNG" gives Png. Format is left untouched when
// false is returned.
bool DepictFormatFromName(std::string_view Name, DepictFormat& Format) noexcept {
    std::string n(Name.size(), ' ');
    std::transform(Name.begin(), Name.end(), n.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (n == "png")
        Format = DepictFormat::Png;
    else if (n == "svg")
        Format = DepictFormat::Svg;
    else if (n == "pdf")
        Format = DepictFormat::Pdf;
    else
        return false;
    return true;
}

bool DepictFormatFromPath(std::string_view Path, DepictFormat& Format) noexcept {
    const auto dot = Path.rfind('.');
    // A slash after the last dot means the dot belongs to a directory, so "out.d/pic" gives false
    // while "pic.SVG" gives Svg.
    if (dot == std::string_view::npos || Path.find('/', dot) != std::string_view::npos)
        return false;
    return DepictFormatFromName(Path.substr(dot + 1), Format);
}

const char* DepictFormatName(DepictFormat Format) noexcept {
    switch (Format) {
        case DepictFormat::Svg:
            return "svg";
        case DepictFormat::Pdf:
            return "pdf";
        // Covers Png and any other value.
        default:
            return "png";
    }
}

// Unlike the format and frame names, this match is case-sensitive.
bool DepictModeFromName(std::string_view Name, TCGDispMode& Mode) noexcept {
    if (Name == "skeleton")
        Mode = dmSkeleton;
    else if (Name == "hetero")
        Mode = dmHeteroOnly;
    else if (Name == "all")
        Mode = dmAllAtoms;
    else if (Name == "numbers")
        Mode = dmNumbers;
    else
        return false;
    return true;
}

// Lowers only Name's characters, since the table is already lowercase. A single digit is also
// accepted as an index: "Etched" and "4" both give k = 4, which is cast to TFrameStyle.
bool FrameStyleFromName(std::string_view Name, TFrameStyle& Frame) noexcept {
    static constexpr std::string_view names[] = {"none",   "single", "lowered",
                                                 "raised", "etched", "bump"};
    for (std::size_t k = 0; k < std::size(names); ++k) {
        const bool same = std::equal(
            Name.begin(), Name.end(), names[k].begin(), names[k].end(),
            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
        if (same || (Name.size() == 1 && Name[0] == static_cast<char>('0' + k))) {
            Frame = static_cast<TFrameStyle>(k);
            return true;
        }
    }
    return false;
}

// Needs exactly six hex digits after an optional '#'. "#FF8000" gives rgb 0xFF8000, so R 255, G
// 128, B 0. Trailing text fails the ptr check, and a "0x" prefix is not parsed by from_chars.
bool ColorFromHex(std::string_view Text, TColor& Color) noexcept {
    if (!Text.empty() && Text[0] == '#') Text.remove_prefix(1);
    std::uint32_t rgb = 0;
    const auto r = std::from_chars(Text.data(), Text.data() + Text.size(), rgb, 16);
    if (Text.size() != 6 || r.ec != std::errc{} || r.ptr != Text.data() + Text.size()) return false;
    Color = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return true;
}

// Splits at the first 'x' or 'X'. "640x480" gives 640 and 480. "640x480px" and "1x2x3" fail the
// end-pointer check, and an empty side fails the parse.
bool DepictSizeFromText(std::string_view Text, std::int32_t& Width, std::int32_t& Height) noexcept {
    const auto x = Text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    std::int32_t w = 0, h = 0;
    const char* b = Text.data();
    const char* e = b + Text.size();
    const auto r1 = std::from_chars(b, b + x, w);
    const auto r2 = std::from_chars(b + x + 1, e, h);
    if (r1.ec != std::errc{} || r1.ptr != b + x || r2.ec != std::errc{} || r2.ptr != e)
        return false;
    if (w < 1 || h < 1 || w > MaxDepictSide || h > MaxDepictSide) return false;
    Width = w;
    Height = h;
    return true;
}

// True when the pattern yields a different name per record.
bool DepictNamesPerRecord(std::string_view Pattern) noexcept {
    return Pattern.find("{n}") != std::string_view::npos ||
           Pattern.find("{name}") != std::string_view::npos;
}

std::string DepictFileName(std::string_view Pattern, std::int64_t Record, std::string_view Name) {
    const std::string number = std::to_string(Record);
    std::string safe;
    // Any character other than a letter, digit, '.', '-' or '_' becomes '_', so a '/' cannot add a
    // directory. With Pattern "m_{n}_{name}.png", Record 7 and Name "a/b", the result is
    // "m_7_a_b.png".
    for (const char c : Name) {
        const bool keep =
            std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
        safe += keep ? c : '_';
    }
    if (safe.find_first_not_of('.') == std::string::npos) safe = number;  // empty, ".", ".."
    std::string out;
    // Scans left to right. Braces that are not "{n}" or "{name}" are copied literally.
    for (std::size_t i = 0; i < Pattern.size();) {
        if (Pattern.substr(i, 3) == "{n}") {
            out += number;
            i += 3;
        } else if (Pattern.substr(i, 6) == "{name}") {
            out += safe;
            i += 6;
        } else {
            out += Pattern[i++];
        }
    }
    return out;
}

// Look, MaxBondLength and LabelMargin are set together. An unknown name changes nothing and
// returns false.
bool DepictParams::SetLook(std::string_view Name) {
    if (Name == "publication") {
        Look = TDepictOptions::Publication();
        MaxBondLength = 30;
        LabelMargin = 16;
    } else if (Name == "classic") {
        Look = TDepictOptions{};
        MaxBondLength = 30;
        LabelMargin = 8;
    } else {
        return false;
    }
    return true;
}

// Returns an empty string when the params are acceptable, otherwise the first problem found.
std::string CheckDepictParams(const DepictParams& P) {
    auto side = [](std::int32_t v) { return v >= 1 && v <= MaxDepictSide; };
    if (!side(P.Width) || !side(P.Height))
        return "picture size " + std::to_string(P.Width) + "x" + std::to_string(P.Height) +
               " outside 1 to " + std::to_string(MaxDepictSide) + " pixels a side";
    if (P.LabelMargin < 0 || P.LabelMargin > 1000) return "label margin outside 0 to 1000";
    if (P.MaxBondLength < 0) return "negative bond length limit";
    return {};
}

// No atoms means nothing to lay out, and Dimension 0 always needs a layout. Otherwise a layout is
// needed only when every atom shares the first atom's coordinates; a single atom never qualifies.
bool NeedsLayout(const Molecule& Mol) noexcept {
    const std::int32_t n = Mol.AtomCount();
    if (n == 0) return false;
    if (Mol.Dimension == 0) return true;
    if (n < 2) return false;
    const MolAtom& first = Mol.Atom(0);
    for (const MolAtom& a : Mol.Atoms())
        if (a.X != first.X || a.Y != first.Y || a.Z != first.Z) return false;
    return true;
}

bool DepictLaidOut(const Molecule& Mol, bool Relayout, Molecule& Out, std::string* Error) {
    // Out is always a copy of Mol, even when no layout is run.
    Out = Mol;
    if (!Relayout && !NeedsLayout(Mol)) return true;
    std::string why;
    if (!detail::LayOut2D(Out, why)) return Fail(Error, why);
    return true;
}

namespace {

// Draws Mol with the params onto the canvas that Make gives for the laid-out molecule.
template <typename Draw>
bool DrawMolecule(const Molecule& Mol, const DepictParams& P, std::string* Error,
                  DepictMapping* Mapping, Draw&& draw) {
    // Params are checked before any layout or drawing is done.
    if (std::string why = CheckDepictParams(P); !why.empty()) return Fail(Error, why);
    Molecule laid;
    const Molecule* m = &Mol;
    // The copy is made only when layout happens; otherwise m stays on the caller's molecule.
    if (P.Relayout || NeedsLayout(Mol)) {
        if (!DepictLaidOut(Mol, P.Relayout, laid, Error)) return false;
        m = &laid;
    }
    detail::DrawModel model;
    model.FromMolecule(*m);
    try {
        TChemGraph& g = Control(P);
        // draw receives the molecule actually drawn, plus a paint callback that renders the model
        // with this thread's control onto whatever canvas draw provides.
        draw(*m,
             [&](TCanvas& c) { detail::ChemGraphAccess::Paint(g, model, c, P.Width, P.Height); });
        // Read from the control after painting.
        if (Mapping != nullptr) *Mapping = g.Mapping();
    } catch (const std::exception& e) {
        return Fail(Error, e.what());
    }
    return true;
}

}  // namespace

bool DepictBitmap(const Molecule& Mol, const DepictParams& Params, TBitmap& Picture,
                  std::string* Error, DepictMapping* Mapping) {
    return DrawMolecule(Mol, Params, Error, Mapping, [&](const Molecule&, auto&& paint) {
        Picture.SetSize(Params.Width, Params.Height);
        // A size request that is not honoured throws, and DrawMolecule turns that into an error.
        if (Picture.Width() != Params.Width || Picture.Height() != Params.Height)
            throw std::runtime_error("no bitmap of that size");
        paint(Picture.Canvas());
    });
}

bool Depict(const Molecule& Mol, const DepictParams& Params, std::string& Bytes, std::string* Error,
            DepictMapping* Mapping) {
    // Cleared first, so Bytes is empty after any failure.
    Bytes.clear();
    if (Params.Format == DepictFormat::Png) {
        TBitmap picture;
        if (!DepictBitmap(Mol, Params, picture, Error, Mapping)) return false;
        const std::vector<std::uint8_t> png = picture.ToPngBytes();
        Bytes.assign(png.begin(), png.end());
        return true;
    }
    std::ostringstream out;
    const bool ok = DrawMolecule(Mol, Params, Error, Mapping, [&](const Molecule& m, auto&& paint) {
        if (Params.Format == DepictFormat::Svg) {
            TSvgCanvas svg(out, Params.Width, Params.Height);
            svg.SetTitle(m.Name);
            paint(svg);
            svg.Finish();
        } else {
            TVectorCanvas pdf(out, Params.Width, Params.Height, vfPdf);
            paint(pdf);
            pdf.Finish();
        }
    });
    // Bytes takes the stream's contents only on success.
    if (ok) Bytes = std::move(out).str();
    return ok;
}

bool DepictToFile(const Molecule& Mol, const DepictParams& Params, const std::string& Path,
                  std::string* Error) {
    std::string bytes;
    // The file is opened only after the picture has been drawn successfully.
    if (!Depict(Mol, Params, bytes, Error)) return false;
    return WriteDepiction(Path, bytes, Error);
}

// Projects Mol's coordinates through Mapping, so Mol must hold the coordinates that were drawn
// (the DepictLaidOut output if a layout ran). Picks the nearest atom by squared distance: with
// Radius 5, an atom at 3 (9 ≤ 25) beats one at 4 (16). Ties go to the later index. Returns -1 when
// no atom is within Radius.
std::int32_t DepictAtomAt(const Molecule& Mol, const DepictMapping& Mapping, double PX, double PY,
                          double Radius) noexcept {
    std::int32_t best = -1;
    double bestD = Radius * Radius;
    for (std::int32_t a = 0; a < Mol.AtomCount(); ++a) {
        const MolAtom& e = Mol.Atom(a);
        double x = 0, y = 0;
        Mapping.ModelToPixel(e.X, e.Y, e.Z, x, y);
        const double d = (x - PX) * (x - PX) + (y - PY) * (y - PY);
        if (d <= bestD) {
            bestD = d;
            best = a;
        }
    }
    return best;
}

bool WriteDepiction(const std::string& Path, std::string_view Bytes, std::string* Error) {
    std::ofstream f(Path, std::ios::binary | std::ios::trunc);
    if (f) f.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    if (f) f.close();
    // A failure to open, write or close gives the same message.
    if (!f) return Fail(Error, "cannot write '" + Path + "'");
    return true;
}

}  // namespace qel
