// TMolForm's display: property setters and painting.
#include <qel/molform.h>

#include <cmath>
#include <string>

#include <qel/elements.h>
#include <qel/graphics.h>

namespace qel {

void TMolForm::ShowIt() {
    // A transparent control only requests a repaint, since what lies behind must be drawn first.
    // An opaque one paints at once.
    if (FTransparent) {
        Invalidate();
    } else {
        Paint();
    }
}

void TMolForm::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    ShowIt();
}

void TMolForm::SetColorBkg(TColor Value) {
    if (Value == FColorBkg) return;
    // Colour changes paint directly, even on a transparent control, unlike the setters that go
    // through ShowIt.
    FColorBkg = Value;
    Paint();
}

void TMolForm::SetColorTxt(TColor Value) {
    if (Value == FColorTxt) return;
    FColorTxt = Value;
    Paint();
}

void TMolForm::SetIsotVis(TIsotVisib Value) {
    if (Value == FIsotopeVis) return;
    FIsotopeVis = Value;
    ShowIt();
}

void TMolForm::SetShowAsText(bool Value) {
    if (Value == FShowAsText) return;
    FShowAsText = Value;
    ShowIt();
}

void TMolForm::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    if (Value) {
        Invalidate();
    } else {
        Paint();
    }
}

void TMolForm::SetUseDeuter(bool Value) {
    if (Value == FUseDeuterium) return;
    FUseDeuterium = Value;
    ShowIt();
}

// The picture is composed off screen: glyphs go into a text image on the background colour and,
// at the same places, black into a white mask. The text image is aligned into the output image,
// which goes onto the control's canvas as it is, or -- when transparent -- through the mask
// (AND) and then painted over it (OR), so that only the glyphs change what lies behind.
void TMolForm::Paint() {
    // A hidden control paints only while designing.
    if (!Visible() && !Designing()) return;
    TCanvas& canvas = Canvas();
    canvas.Font() = Font();
    const std::int32_t big = Font().Size;
    // Sub- and superscripts use 0.8 of the font size rounded, plus one: size 10 gives 9. The
    // height becomes twice the small text's height, and a change there resizes the backing bitmap
    // and requests a repaint.
    const auto small = static_cast<std::int32_t>(std::nearbyint(0.8 * big)) + 1;
    canvas.Font().Size = small;
    SetHeight(2 * canvas.TextHeight("M"));
    canvas.Font().Size = big;
    const std::int32_t h = Height();
    const std::int32_t w = Width();

    TBitmap output(w, h);
    // Text and mask are twice the control's width, so pieces running past the right edge are still
    // drawn and can be cropped by the alignment.
    TBitmap text(2 * w, h);
    TBitmap mask(2 * w, h);
    // When transparent, the output is black wherever no glyph is, so the OR step later leaves
    // those pixels of the background unchanged.
    const TColor background = FTransparent ? clBlack : FColorBkg;
    auto fill = [](TBitmap& bmp, TColor color) {
        TCanvas& c = bmp.Canvas();
        c.Brush().Color = color;
        c.Brush().Style = bsSolid;
        c.Pen().Color = color;
        c.Rectangle(0, 0, bmp.Width(), bmp.Height());
    };
    for (TBitmap* bmp : {&output, &text, &mask}) bmp->Canvas().Font() = Font();
    fill(output, background);
    fill(text, background);
    text.Canvas().Font().Color = FColorTxt;
    fill(mask, clWhite);
    mask.Canvas().Font().Color = clBlack;

    // x starts at 1 and grows by each piece's width, ending as the right edge of the drawn text.
    std::int32_t x = 1;
    // Draws one piece into both images at the given size; returns its width.
    auto piece = [&](std::int32_t y, const std::string& s, std::int32_t size) {
        text.Canvas().Font().Size = size;
        mask.Canvas().Font().Size = size;
        text.Canvas().TextOut(x, y, s);
        mask.Canvas().TextOut(x, y, s);
        const std::int32_t width = text.Canvas().TextWidth(s);
        text.Canvas().Font().Size = big;
        mask.Canvas().Font().Size = big;
        x += width;
    };
    if (FShowAsText) {
        // Mass numbers sit at the top, symbols at h/5 and counts at h/4 plus the small size, lower
        // than the symbol.
        piece(h / 5, FMolFormula, big);
    } else {
        for (std::int32_t i = 1; i <= FFormula.NumAtoms; ++i) {
            const std::int32_t z = FFormula.AtNum[i];
            const std::int32_t mass = FFormula.AtWgt[i];
            const std::int32_t count = FFormula.AtCnt[i];
            // Entries with count 0 draw nothing. Hydrogen of mass 2 shows as D when deuterium is
            // on. Otherwise the mass shows always under ivAlways, and under ivSpecial only when it
            // differs from IntAtWeight.
            if (count < 1) continue;
            const bool deuterium = FUseDeuterium && z == 1 && mass == 2;
            const bool showMass =
                !deuterium && (FIsotopeVis == ivAlways ||
                               (FIsotopeVis == ivSpecial && mass != IntAtWeight(z)));
            if (showMass) piece(0, std::to_string(mass), small);
            piece(h / 5, deuterium ? std::string("D") : CElemSymb(z), big);
            if (count > 1) piece(h / 4 + small, std::to_string(count), small);
        }
    }

    // Left alignment, the default, copies from column 1 unchanged.
    TRect source{1, 1, x, h};
    TRect dest{1, 1, x, h};
    switch (FAlignment) {
        case taRightJustify:
            // When the text is wider than the control, right alignment keeps its last w columns,
            // and centring keeps the middle ones. For w=100 and x=130, right gives source 30..130
            // and centre gives source 15..115, both to dest 0..100. For centring with x=60, dest
            // is 20..80.
            if (w < x) {
                source = TRect{x - w, 1, x, h};
                x = w;
            }
            dest = TRect{w - x, 1, w, h};
            break;
        case taCenter:
            if (w < x) {
                source = TRect{(x - w) / 2, 1, w + (x - w) / 2, h};
                x = w;
            }
            dest = TRect{(w - x) / 2, 1, (w - x) / 2 + x, h};
            break;
        default:
            break;
    }
    output.Canvas().CopyRect(dest, text.Canvas(), source);

    if (!FTransparent) {
        canvas.SetCopyMode(SRCCOPY);
        canvas.Draw(0, 0, output);
    } else {
        // AND with the mask blackens only the pixels under glyphs, and OR with the output adds the
        // coloured glyphs there. The copy mode is reset afterwards.
        canvas.SetCopyMode(SRCAND);
        canvas.CopyRect(dest, mask.Canvas(), source);
        canvas.SetCopyMode(SRCPAINT);
        canvas.Draw(0, 0, output);
        canvas.SetCopyMode(SRCCOPY);
    }
}

}  // namespace qel
