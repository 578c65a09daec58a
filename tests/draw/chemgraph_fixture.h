// Small structures and a recording canvas for the TChemGraph tests.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <qel/chemgraph.h>
#include <qel/ctab.h>

namespace qel::test {

struct AtomSpec {
    int AtNum;
    float X;
    float Y;
    int Charge = 0;
};

struct BondSpec {
    int A;
    int B;
    int Type = 1;
};

// Fills Mol with the atoms and (two-sided) bonds given, then raises one notification.
inline void Build(TCTab& Mol, const std::vector<AtomSpec>& Atoms,
                  const std::vector<BondSpec>& Bonds) {
    auto onChange = Mol.OnChange;
    Mol.OnChange = nullptr;
    Mol.Clear();
    for (const AtomSpec& a : Atoms) {
        CTElem e;
        ClearCTElem(e);
        e.AtNum = static_cast<std::uint8_t>(a.AtNum);
        e.Coords[1] = a.X;
        e.Coords[2] = a.Y;
        e.Charge = static_cast<std::int8_t>(a.Charge);
        Mol.AddAtom(e);
    }
    for (const BondSpec& b : Bonds) Mol.MakeConnection(b.A, b.B, static_cast<std::uint8_t>(b.Type));
    Mol.OnChange = onChange;
    Mol.Changed();
}

// A ring of N carbons on a circle of radius R around (CX, CY), bonds of type T.
inline void BuildRing(TCTab& Mol, int N, float R = 20.0f, float CX = 100.0f, float CY = 100.0f,
                      int T = 1) {
    std::vector<AtomSpec> atoms;
    std::vector<BondSpec> bonds;
    for (int i = 0; i < N; ++i) {
        const double phi = 2.0 * 3.14159265358979 * i / N;
        atoms.push_back({6, static_cast<float>(CX + R * std::cos(phi)),
                         static_cast<float>(CY + R * std::sin(phi))});
        bonds.push_back({i + 1, (i + 1) % N + 1, T});
    }
    Build(Mol, atoms, bonds);
}

// A canvas that records what is drawn. Text metrics are fixed (6 pixels a character, 10
// high) so that positions can be checked exactly.
class RecordingCanvas : public TCanvas {
public:
    struct Line {
        int X1, Y1, X2, Y2;
        TPen Pen;
    };
    struct Text {
        int X, Y;
        std::string S;
        TFont Font;
        TBrush Brush;
    };
    struct Rect {
        int X1, Y1, X2, Y2;
        TPen Pen;
        TBrush Brush;
    };

    void MoveTo(std::int32_t X, std::int32_t Y) override { TCanvas::MoveTo(X, Y); }
    void LineTo(std::int32_t X, std::int32_t Y) override {
        const TPoint p = PenPos();
        Lines.push_back({p.X, p.Y, X, Y, Pen()});
        TCanvas::LineTo(X, Y);
    }
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        Rects.push_back({X1, Y1, X2, Y2, Pen(), Brush()});
    }
    void TextOut(std::int32_t X, std::int32_t Y, const std::string& S) override {
        Texts.push_back({X, Y, S, Font(), Brush()});
    }
    std::int32_t TextWidth(const std::string& S) override {
        return 6 * static_cast<std::int32_t>(S.size());
    }
    std::int32_t TextHeight(const std::string&) override { return 10; }

    std::vector<std::string> TextStrings() const {
        std::vector<std::string> out;
        for (const auto& t : Texts) out.push_back(t.S);
        return out;
    }

    std::vector<Line> Lines;
    std::vector<Text> Texts;
    std::vector<Rect> Rects;
};

}  // namespace qel::test
