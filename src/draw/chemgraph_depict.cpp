// TChemGraph depiction options: the drawn coordinates (principal-axes turn, y axis up), hidden
// hydrogens, element colours and labels with raised and lowered parts.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <qel/analysis.h>
#include <qel/chemgraph.h>
#include <qel/elements.h>

#include "draw/chemgraph_internal.h"
#include "draw/draw_model.h"

namespace qel {

using detail::Clamp32;

TColor ElementColor(std::uint8_t AtNum, TColor Fallback) noexcept {
    switch (AtNum) {
        case 7: return RGB(0x20, 0x40, 0xD8);   // N
        case 8: return RGB(0xE0, 0x10, 0x10);   // O
        case 9: return RGB(0x10, 0xA0, 0x10);   // F
        case 15: return RGB(0xE0, 0x70, 0x00);  // P
        case 16: return RGB(0xB8, 0x98, 0x00);  // S
        case 17: return RGB(0x10, 0xA0, 0x10);  // Cl
        case 35: return RGB(0xA0, 0x28, 0x28);  // Br
        case 53: return RGB(0x90, 0x00, 0x90);  // I
        case 5: return RGB(0xD0, 0x70, 0x70);   // B
        case 14: return RGB(0xA0, 0x80, 0x60);  // Si
        case 34: return RGB(0xB0, 0x70, 0x00);  // Se
        case 3: case 11: case 19: case 37: case 55:
            return RGB(0x80, 0x30, 0xC0);  // alkali metals
        case 12: case 20: return RGB(0x30, 0x90, 0x30);  // Mg, Ca
        case 26: return RGB(0xC0, 0x60, 0x20);           // Fe
        case 29: return RGB(0xC0, 0x70, 0x30);           // Cu
        case 30: return RGB(0x70, 0x70, 0x90);           // Zn
        default: return Fallback;
    }
}

bool TChemGraph::AtomHidden(std::int32_t Atom) const noexcept {
    if (!FDepict.HideExplicitHydrogens) return false;
    const TCTab& mol = *FStructure;
    if (Atom < 1 || Atom > mol.NAtoms || Atom > MaxAtoms) return false;
    const CTElem& e = mol.AtomRef(Atom);
    std::int32_t count = 0, neighbour = 0;
    for (const CTConn c : e.Connections()) {
        if (c.Atom > mol.NAtoms) continue;
        ++count;
        neighbour = c.Atom;
    }
    if (count != 1 || !detail::HideableHydrogen(e.AtNum, e.Charge, e.AtWeight, count,
                                                 mol.AtomRef(neighbour).AtNum))
        return false;
    return !FDepict.StereoBonds ||
           (mol.GetBondStereo(Atom, neighbour) == 0 && mol.GetBondStereo(neighbour, Atom) == 0);
}

bool TChemGraph::Hidden(std::int32_t A) const noexcept {
    if (!FDepict.HideExplicitHydrogens) return false;
    const std::uint8_t h = Drawn().Hideable(A);
    return h == 1 || (h == 2 && !FDepict.StereoBonds);
}

void TChemGraph::DrawXY(std::int32_t Atom, double& X, double& Y) const noexcept {
    const detail::DrawAtom& e = Drawn().Atom(Atom);
    if (FDepict.PrincipalAxes) {
        const double p[3] = {e.X - FTurnCentre[0], e.Y - FTurnCentre[1], e.Z - FTurnCentre[2]};
        X = FTurn[0][0] * p[0] + FTurn[0][1] * p[1] + FTurn[0][2] * p[2];
        Y = FTurn[1][0] * p[0] + FTurn[1][1] * p[1] + FTurn[1][2] * p[2];
    } else {
        X = e.X;
        Y = e.Y;
    }
    if (FDepict.YAxisUp) Y = -Y;
}

DepictMapping TChemGraph::Mapping() const noexcept {
    DepictMapping m;
    m.Scale = FDrawScale;
    m.OffsetX = FDrawOffsetX;
    m.OffsetY = FDrawOffsetY;
    m.YAxisUp = FDepict.YAxisUp;
    m.Turned = FDepict.PrincipalAxes;
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k) m.Turn[r][k] = FTurn[r][k];
    for (int k = 0; k < 3; ++k) m.Centre[k] = FTurnCentre[k];
    return m;
}

bool TChemGraph::AtomPixel(std::int32_t Atom, double& PX, double& PY) const noexcept {
    if (FDraw == nullptr || Atom < 1 || Atom > Drawn().Count() || Hidden(Atom)) return false;
    const detail::DrawAtom& e = Drawn().Atom(Atom);
    Mapping().ModelToPixel(e.X, e.Y, e.Z, PX, PY);
    return true;
}

std::int32_t TChemGraph::AtomAtPixel(double PX, double PY, double Radius) const noexcept {
    if (FDraw == nullptr) return 0;
    std::int32_t best = 0;
    double bestD = Radius * Radius;
    for (std::int32_t a = 1; a <= Drawn().Count(); ++a) {
        double x = 0, y = 0;
        if (!AtomPixel(a, x, y)) continue;
        const double d = (x - PX) * (x - PX) + (y - PY) * (y - PY);
        if (d <= bestD) {
            bestD = d;
            best = a;
        }
    }
    return best;
}

void DepictMapping::ModelToPixel(double X, double Y, double Z, double& PX,
                                 double& PY) const noexcept {
    double x = X, y = Y;
    if (Turned) {
        const double p[3] = {X - Centre[0], Y - Centre[1], Z - Centre[2]};
        x = Turn[0][0] * p[0] + Turn[0][1] * p[1] + Turn[0][2] * p[2];
        y = Turn[1][0] * p[0] + Turn[1][1] * p[1] + Turn[1][2] * p[2];
    }
    if (YAxisUp) y = -y;
    PX = x * Scale + OffsetX;
    PY = y * Scale + OffsetY;
}

bool DepictMapping::PixelToModel(double PX, double PY, double& X, double& Y,
                                 double& Z) const noexcept {
    if (Scale == 0.0 || !std::isfinite(Scale) || !std::isfinite(OffsetX) || !std::isfinite(OffsetY)) {
        X = PX;
        Y = PY;
        Z = 0.0;
        return false;
    }
    const double u = (PX - OffsetX) / Scale;
    double v = (PY - OffsetY) / Scale;
    if (YAxisUp) v = -v;
    if (!Turned) {
        X = u;
        Y = v;
        Z = 0.0;
        return true;
    }
    // The turn's rows are orthonormal: the point of the drawn plane is Centre + u r0 + v r1.
    X = Centre[0] + u * Turn[0][0] + v * Turn[1][0];
    Y = Centre[1] + u * Turn[0][1] + v * Turn[1][1];
    Z = Centre[2] + u * Turn[0][2] + v * Turn[1][2];
    return true;
}

void TChemGraph::UpdateProjection() {
    FTurn[0][0] = 1, FTurn[0][1] = 0, FTurn[0][2] = 0;
    FTurn[1][0] = 0, FTurn[1][1] = 1, FTurn[1][2] = 0;
    FTurnCentre[0] = FTurnCentre[1] = FTurnCentre[2] = 0;
    if (!FDepict.PrincipalAxes) return;
    const detail::DrawModel& mol = Drawn();
    std::vector<std::array<double, 3>> shown;
    shown.reserve(static_cast<std::size_t>(mol.Count()));
    for (std::int32_t a = 1; a <= mol.Count(); ++a) {
        if (Hidden(a)) continue;
        const detail::DrawAtom& e = mol.Atom(a);
        shown.push_back({e.X, e.Y, e.Z});
    }
    double axes[3][3], centre[3];
    if (!CalcPrincipalAxes(std::span<const std::array<double, 3>>(shown), true, axes, centre)) return;
    // The widest axis across, the next one down. Axis 3 is axis 1 x axis 2: where it points
    // away from +z, the second axis is reversed, so that a flat structure is turned, never
    // mirrored.
    const double down = axes[2][2] < 0 ? -1.0 : 1.0;
    for (int k = 0; k < 3; ++k) {
        FTurn[0][k] = axes[0][k];
        FTurn[1][k] = down * axes[1][k];
        FTurnCentre[k] = centre[k];
    }
}

double TChemGraph::DrawnExtents(double& XMin, double& YMin, double& XMax,
                                double& YMax) const noexcept {
    const detail::DrawModel& mol = Drawn();
    const std::int32_t n = mol.Count();
    XMin = YMin = XMax = YMax = 0;
    bool first = true;
    double bondSum = 0;
    std::int32_t bonds = 0;
    for (std::int32_t a = 1; a <= n; ++a) {
        if (Hidden(a)) continue;
        double x = 0, y = 0;
        DrawXY(a, x, y);
        if (first) {
            XMin = XMax = x;
            YMin = YMax = y;
            first = false;
        }
        XMin = std::min(XMin, x);
        XMax = std::max(XMax, x);
        YMin = std::min(YMin, y);
        YMax = std::max(YMax, y);
        for (const detail::DrawNbr& c : mol.Neighbours(a)) {
            const std::int32_t b = c.Atom;
            if (b <= a || b > n || Hidden(b)) continue;
            double xb = 0, yb = 0;
            DrawXY(b, xb, yb);
            bondSum += std::hypot(xb - x, yb - y);
            ++bonds;
        }
    }
    return bonds > 0 ? bondSum / bonds : 0.0;
}

TColor TChemGraph::AtomColor(std::int32_t Atom) const noexcept {
    const detail::DrawAtom& e = Drawn().Atom(Atom);
    if ((e.DispWord & dwNoColor) == 0) return e.DispWord & dwColorMask;
    if (!FDepict.ElementColors) return FColorStructure;
    return ElementColor(e.AtNum, FColorStructure);
}

namespace {

std::string ChargeText(std::int32_t Charge) {
    if (Charge == 0) return {};
    const char* sign = Charge > 0 ? "+" : "\xE2\x88\x92";  // plus, minus sign
    const std::int32_t m = Charge > 0 ? Charge : -Charge;
    return m == 1 ? std::string(sign) : std::to_string(m) + sign;
}

}  // namespace

void TChemGraph::DrawRichLabel(std::int32_t Atom, std::int32_t X, std::int32_t Y, TCanvas& C) {
    const detail::DrawModel& mol = Drawn();
    const detail::DrawAtom& e = mol.Atom(Atom);
    // Bond orders without the hidden hydrogens, which the label counts instead.
    std::int32_t v = 10 * static_cast<std::int32_t>(e.Charge);
    // How far the atom's bonds reach towards each side: right, left, down, up (pixel
    // directions), as the largest component of a bond's unit vector.
    double reach[4] = {-1, -1, -1, -1};
    std::int32_t shown = 0;
    double ax = 0, ay = 0;
    DrawXY(Atom, ax, ay);
    std::int32_t hiddenH = 0;
    for (const detail::DrawNbr& c : mol.Neighbours(Atom)) {
        const std::int32_t b = c.Atom;
        if (b > mol.Count()) continue;
        if (Hidden(b)) {
            ++hiddenH;
            continue;
        }
        v += c.Type;
        double bx = 0, by = 0;
        DrawXY(b, bx, by);
        const double len = std::hypot(bx - ax, by - ay);
        if (len > 0) {
            const double ux = (bx - ax) / len, uy = (by - ay) / len;
            reach[0] = std::max(reach[0], ux);
            reach[1] = std::max(reach[1], -ux);
            reach[2] = std::max(reach[2], uy);
            reach[3] = std::max(reach[3], -uy);
        }
        ++shown;
    }
    std::int32_t hCount = 0;
    if (e.Hydrogens >= 0) {
        // The record states its hydrogens: those not drawn as atoms and the hidden ones.
        hCount = e.Hydrogens + hiddenH;
    } else if (const char* suffix = ClassicSuffix(e.AtNum, v, e.Charge); suffix[0] == 'H')
        hCount = suffix[1] >= '2' && suffix[1] <= '9' ? suffix[1] - '0' : 1;
    // Where the classic labels have no rule (carbon, silicon, boron, the halogens, a lone
    // chalcogen), an uncharged atom takes hydrogens up to its usual valence: an isolated Cl
    // is HCl, an isolated O is H2O.
    if (e.Hydrogens < 0 && hCount == 0 && e.Charge == 0) {
        std::int32_t valence = 0;
        switch (e.AtNum) {
            case 6: case 14: valence = 4; break;
            case 5: valence = 3; break;
            case 8: case 16: case 34: valence = 2; break;
            case 9: case 17: case 35: case 53: valence = 1; break;
            default: break;
        }
        if (valence > v) hCount = valence - v;
    }
    const std::string symbol = CElemSymb(e.AtNum);
    const std::string charge = ChargeText(e.Charge);
    const bool isotope = e.Mass != 0 && e.Mass != IntAtWeight(e.AtNum);
    const std::string mass = isotope ? std::to_string(e.Mass) : std::string();
    const std::string hDigits = hCount > 1 ? std::to_string(hCount) : std::string();

    const TFont base = C.Font();
    TFont small = base;
    small.Size = base.Size < 0 ? std::min(-1, base.Size * 7 / 10) : std::max(5, base.Size * 7 / 10);
    const std::int32_t symW = C.TextWidth(symbol);
    const std::int32_t h = C.TextHeight(symbol);
    const std::int32_t hW = hCount > 0 ? C.TextWidth("H") : 0;
    C.Font() = small;
    const std::int32_t digitsW = hDigits.empty() ? 0 : C.TextWidth(hDigits);
    const std::int32_t massW = mass.empty() ? 0 : C.TextWidth(mass);
    C.Font() = base;

    const std::int64_t top = std::int64_t{Y} - h / 2;
    const std::int64_t raised = top - h / 4;
    const std::int64_t lowered = top + h * 9 / 20;
    const std::int64_t symLeft = std::int64_t{X} - symW / 2;
    // The hydrogens go to the side the bonds reach least: right, then left, below, above
    // (first of equals). An isolated chalcogen or halogen is written with its hydrogens first
    // (H2O, HCl).
    const bool hydrideFirst = shown == 0 && (e.AtNum == 8 || e.AtNum == 16 || e.AtNum == 34 ||
                                             e.AtNum == 9 || e.AtNum == 17 || e.AtNum == 35 ||
                                             e.AtNum == 53);
    int side = 0;
    if (hydrideFirst) {
        side = 1;
    } else if (shown > 0) {
        // A side counts as free when no bond comes within 60 degrees of it.
        for (int k = 0; k < 4; ++k) {
            if (reach[k] < 0.5) {
                side = k;
                break;
            }
            if (reach[k] < reach[side] - 1e-9) side = k;
        }
    }
    const bool hLeft = hCount > 0 && side == 1;
    std::int64_t right = symLeft + symW;
    std::int64_t left = symLeft;

    auto out = [&](std::int64_t x, std::int64_t y, const std::string& text, bool isSmall) {
        if (text.empty()) return;
        C.Font() = isSmall ? small : base;
        C.TextOut(Clamp32(x), Clamp32(y), text);
    };
    out(symLeft, top, symbol, false);
    if (hCount > 0) {
        if (side == 1) {
            left -= hW + digitsW;
            out(left, top, "H", false);
            out(left + hW, lowered, hDigits, true);
        } else if (side == 0) {
            out(right, top, "H", false);
            out(right + hW, lowered, hDigits, true);
            right += hW + digitsW;
        } else {
            // Below or above the symbol, centred on it.
            const std::int64_t hx = std::int64_t{X} - (hW + digitsW) / 2;
            const std::int64_t hy = side == 2 ? top + h : top - h;
            out(hx, hy, "H", false);
            out(hx + hW, hy + (lowered - top), hDigits, true);
        }
    }
    // The charge after the symbol's hydrogens on the right; over the symbol's right edge when
    // the hydrogens went left.
    out(hLeft ? symLeft + symW : right, raised, charge, true);
    out(left - massW, raised, mass, true);
    C.Font() = base;
}

}  // namespace qel
