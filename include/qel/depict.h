// Pictures of a Molecule of any size: one entry point for the tool, the Python module and the
// viewer. The picture is drawn by TChemGraph's drawing routines (the look of TDepictOptions),
// laid out in 2D first when the molecule has no coordinates, written as PNG, SVG (every atom
// and bond a group with an id and classes) or PDF; contact sheets of many records with
// captions; the mapping between pixels and the molecule's coordinates for hit-testing.
#pragma once

#include <qel/bitmap.h>
#include <qel/chemgraph.h>
#include <qel/molecule.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

enum class DepictFormat : std::uint8_t { Png, Svg, Pdf };

// "png", "svg" or "pdf" in any case.
bool DepictFormatFromName(std::string_view Name, DepictFormat& Format) noexcept;
// From a file name's extension (.png, .svg, .pdf in any case).
bool DepictFormatFromPath(std::string_view Path, DepictFormat& Format) noexcept;
// "png", "svg" or "pdf".
const char* DepictFormatName(DepictFormat Format) noexcept;

// Names as users write them: "skeleton", "hetero", "all", "numbers"; a colour "RRGGBB" (an
// optional leading '#') as 0x00BBGGRR; a size "WIDTHxHEIGHT" (each side from 1 to
// MaxDepictSide). False for anything else, leaving the value unchanged.
bool DepictModeFromName(std::string_view Name, TCGDispMode& Mode) noexcept;
// A frame style by name ("none", "single", "lowered", "raised", "etched", "bump", any case)
// or number (0 to 5).
bool FrameStyleFromName(std::string_view Name, TFrameStyle& Frame) noexcept;
bool ColorFromHex(std::string_view Text, TColor& Color) noexcept;
bool DepictSizeFromText(std::string_view Text, std::int32_t& Width, std::int32_t& Height) noexcept;
// The file name of record Record from a pattern: "{n}" becomes the record number, "{name}"
// the record's name kept to letters, digits, '.', '-' and '_' (others become '_'; the number
// when nothing is left).
std::string DepictFileName(std::string_view Pattern, std::int64_t Record, std::string_view Name);
// Whether a pattern names one file per record.
bool DepictNamesPerRecord(std::string_view Pattern) noexcept;

// The largest picture side in pixels.
inline constexpr std::int32_t MaxDepictSide = 8192;

struct DepictParams {
    std::int32_t Width = 400;
    std::int32_t Height = 300;
    DepictFormat Format = DepictFormat::Png;
    TDepictOptions Look = TDepictOptions::Publication();
    TCGDispMode Mode = dmHeteroOnly;
    TColor Background = 0x00FFFFFFu;
    TColor Foreground = 0x00000000u;
    TFrameStyle Frame = TFrameStyle::frNone;
    // Longest mean bond in pixels where Look.BondLengthFraction is 0 (0: no limit).
    std::int32_t MaxBondLength = 30;
    // Extra pixels kept free at every side for the labels of the outer atoms.
    std::int32_t LabelMargin = 16;
    // Lay the molecule out in 2D even when it has coordinates.
    bool Relayout = false;

    // The looks by name: "publication" (y up, element colours, rich labels, stereo bonds,
    // hidden explicit hydrogens, bonds of a fifth of the picture) and "classic" (the
    // control's classic picture: y down, one colour, 1-pixel lines, bonds of at most 30
    // pixels, 8 pixels of label margin). False for another name, leaving the params as they
    // were.
    bool SetLook(std::string_view Name);
};

// Empty when Params can be drawn, else the reason (a side outside 1..MaxDepictSide, a
// negative margin or bond length).
std::string CheckDepictParams(const DepictParams& Params);

// Whether Mol needs a 2D layout before it is drawn: no coordinates stated, or every atom of
// two or more on one spot.
bool NeedsLayout(const Molecule& Mol) noexcept;

// Draws Mol as Params ask into Bytes (the file's bytes in Params.Format). Mapping, when given,
// receives the mapping between the picture's pixels and Mol's coordinates (those of the laid
// out copy when a layout was made; see DepictLaidOut). False with the reason in Error for bad
// params, a molecule that cannot be laid out, or output that cannot be made.
bool Depict(const Molecule& Mol, const DepictParams& Params, std::string& Bytes,
            std::string* Error = nullptr, DepictMapping* Mapping = nullptr);
// The same written to a file; false with the reason when the file cannot be written.
bool DepictToFile(const Molecule& Mol, const DepictParams& Params, const std::string& Path,
                  std::string* Error = nullptr);
// Writes the bytes of a picture to the file at Path; false with the reason ("cannot write
// 'PATH'") when any of it cannot be written, a full disk included.
bool WriteDepiction(const std::string& Path, std::string_view Bytes, std::string* Error = nullptr);
// Draws Mol into a bitmap of Params.Width x Params.Height (Params.Format is not used).
bool DepictBitmap(const Molecule& Mol, const DepictParams& Params, TBitmap& Picture,
                  std::string* Error = nullptr, DepictMapping* Mapping = nullptr);
// Mol with the coordinates a drawing of it uses: a copy laid out in 2D when NeedsLayout (or
// Relayout) says so, else Mol itself. False with the reason when no layout can be made.
bool DepictLaidOut(const Molecule& Mol, bool Relayout, Molecule& Out, std::string* Error = nullptr);

// The atom (0-based) drawn nearest pixel (PX, PY) within Radius pixels under Mapping, or -1.
// Mol is the molecule as drawn (DepictLaidOut).
std::int32_t DepictAtomAt(const Molecule& Mol, const DepictMapping& Mapping, double PX, double PY,
                          double Radius) noexcept;

// A contact sheet: cells of Cell x Cell pixels, Columns to a row, each with a caption strip
// under it. Cells are added in order; the sheet is a PNG.
struct SheetParams {
    std::int32_t Cell = 200;
    std::int32_t Columns = 8;
    bool Captions = true;
    DepictParams Picture;  // the look of each cell (its size and format are the sheet's)
};

class ContactSheet {
  public:
    explicit ContactSheet(const SheetParams& Params);
    ~ContactSheet();
    ContactSheet(const ContactSheet&) = delete;
    ContactSheet& operator=(const ContactSheet&) = delete;

    // Empty when the params can be drawn (Cell 40..2000, Columns 1..100), else the reason.
    static std::string Check(const SheetParams& Params);
    // Whether a sheet of Cells cells stays within the bitmap limits. Ask before drawing a cell.
    bool Fits(std::int64_t Cells) const noexcept;
    // Draws Mol into one cell's picture; may run on several threads at once.
    bool DrawCell(const Molecule& Mol, TBitmap& Cell, std::string* Error = nullptr) const;
    // Appends a drawn cell with its caption (shortened with "..." to the cell's width). False
    // when the sheet would no longer fit (nothing is added).
    bool Add(TBitmap& Cell, const std::string& Caption);
    std::int64_t Count() const noexcept { return FCount; }
    // The sheet as PNG bytes; written to Path (false with the reason when it cannot be).
    std::vector<std::uint8_t> Png() const;
    bool Save(const std::string& Path, std::string* Error = nullptr) const;
    // The caption "N name" of record N, the name left out when it only repeats the number.
    static std::string Caption(std::int64_t Record, const std::string& Name);

  private:
    SheetParams FParams;
    std::int32_t FStrip = 0;
    std::int64_t FCount = 0;
    std::vector<std::unique_ptr<TBitmap>> FRows;  // one strip per row of cells
};

}  // namespace qel
