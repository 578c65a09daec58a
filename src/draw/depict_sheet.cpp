// Contact sheets: cells drawn one by one, kept as strips of one row each, with captions
// shortened to the cell's width.
#include <qel/depict.h>

#include <algorithm>

#include "draw/depict_internal.h"

namespace qel {

namespace {

bool Continuation(char c) noexcept { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Drops the last character (all its bytes) of a UTF-8 text.
void DropLastChar(std::string& Text) {
    while (!Text.empty() && Continuation(Text.back())) Text.pop_back();
    if (!Text.empty()) Text.pop_back();
}

// Keeps at most Bytes bytes of Text, never ending inside a character.
void CutToBytes(std::string& Text, std::size_t Bytes) {
    if (Text.size() <= Bytes) return;
    const bool inside = Continuation(Text[Bytes]);
    Text.resize(Bytes);
    if (inside) DropLastChar(Text);
}

// The caption as drawn in a cell Width pixels wide: shortened with "..." where it does not fit.
std::string FitCaption(std::string Text, std::int32_t Width, TCanvas& C, std::int32_t& Drawn) {
    // No glyph is narrower than a pixel: what lies beyond the width in bytes goes at once.
    bool cut = Text.size() > static_cast<std::size_t>(Width);
    CutToBytes(Text, static_cast<std::size_t>(Width));
    Drawn = C.TextWidth(cut ? Text + "..." : Text);
    while (Drawn > Width - 6 && Text.size() > 1) {
        DropLastChar(Text);
        cut = true;
        Drawn = C.TextWidth(Text + "...");
    }
    return cut ? Text + "..." : Text;
}

}  // namespace

ContactSheet::ContactSheet(const SheetParams& Params) : FParams(Params) {
    FParams.Cell = std::clamp(FParams.Cell, 40, 2000);
    FParams.Columns = std::clamp(FParams.Columns, 1, 100);
    FParams.Picture.Width = FParams.Picture.Height = FParams.Cell;
    FParams.Picture.Format = DepictFormat::Png;
    FStrip = FParams.Captions ? std::clamp(FParams.Cell / 12, 12, 24) : 0;
}

ContactSheet::~ContactSheet() = default;

std::string ContactSheet::Check(const SheetParams& Params) {
    if (Params.Cell < 40 || Params.Cell > 2000) return "cell size outside 40 to 2000 pixels";
    if (Params.Columns < 1 || Params.Columns > 100) return "columns outside 1 to 100";
    DepictParams p = Params.Picture;
    p.Width = p.Height = Params.Cell;
    return CheckDepictParams(p);
}

bool ContactSheet::Fits(std::int64_t Cells) const noexcept {
    const std::int64_t cell = FParams.Cell, cols = FParams.Columns, pitch = cell + FStrip;
    const std::int64_t usedCols = std::min<std::int64_t>(Cells, cols);
    const std::int64_t rows = (Cells + cols - 1) / cols;
    // The strips and the sheet composed from them are both held at the end.
    return cell * usedCols <= TBitmap::MaxSide && pitch * rows <= TBitmap::MaxSide &&
           cell * cols * pitch * rows <= TBitmap::MaxPixels;
}

bool ContactSheet::DrawCell(const Molecule& Mol, TBitmap& Cell, std::string* Error) const {
    return DepictBitmap(Mol, FParams.Picture, Cell, Error);
}

std::string ContactSheet::Caption(std::int64_t Record, const std::string& Name) {
    std::string caption = std::to_string(Record);
    if (!Name.empty() && Name != caption) caption += " " + Name;
    return caption;
}

bool ContactSheet::Add(TBitmap& Cell, const std::string& Caption) {
    if (!Fits(FCount + 1)) return false;
    const std::int32_t cell = FParams.Cell, cols = FParams.Columns, pitch = cell + FStrip;
    const auto row = static_cast<std::size_t>(FCount / cols);
    if (row == FRows.size()) {
        FRows.push_back(std::make_unique<TBitmap>(cell * cols, pitch));
        FRows.back()->Clear(FParams.Picture.Background);
    }
    TCanvas& canvas = FRows[row]->Canvas();
    const std::int32_t x = static_cast<std::int32_t>(FCount % cols) * cell;
    canvas.Draw(x, 0, Cell);
    if (FParams.Captions) {
        canvas.Font().Size = -std::max(10, FStrip * 3 / 4);
        canvas.Font().Color = 0x404040;
        canvas.Brush().Style = bsClear;
        std::int32_t width = 0;
        const std::string text = FitCaption(Caption, cell, canvas, width);
        canvas.TextOut(x + (cell - width) / 2, cell + (FStrip - canvas.TextHeight(text)) / 2, text);
    }
    // Cell borders.
    canvas.Pen().Color = 0xD0D0D0;
    canvas.MoveTo(x + cell - 1, 0);
    canvas.LineTo(x + cell - 1, pitch - 1);
    canvas.LineTo(x - 1, pitch - 1);
    ++FCount;
    return true;
}

std::vector<std::uint8_t> ContactSheet::Png() const {
    if (FCount == 0) return {};
    const std::int32_t cell = FParams.Cell, cols = FParams.Columns, pitch = cell + FStrip;
    const auto usedCols = static_cast<std::int32_t>(std::min<std::int64_t>(FCount, cols));
    TBitmap sheet(cell * usedCols, pitch * static_cast<std::int32_t>(FRows.size()));
    for (std::size_t r = 0; r < FRows.size(); ++r)
        sheet.Canvas().Draw(0, static_cast<std::int32_t>(r) * pitch, *FRows[r]);
    return sheet.ToPngBytes();
}

bool ContactSheet::Save(const std::string& Path, std::string* Error) const {
    if (FCount == 0) {
        if (Error != nullptr) *Error = "no picture on the sheet";
        return false;
    }
    const std::vector<std::uint8_t> png = Png();
    return WriteDepiction(
        Path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), Error);
}

}  // namespace qel
