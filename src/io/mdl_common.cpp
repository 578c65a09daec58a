#include "mdl_common.h"

#include <cmath>

#include <qel/elements.h>

namespace qel::io_detail {

std::int8_t ChargeFromCode(std::int32_t Code) noexcept {
    if (Code >= 1 && Code <= 7) return static_cast<std::int8_t>(4 - Code);
    return static_cast<std::int8_t>(Code);
}

std::int32_t CodeFromCharge(std::int8_t Charge) noexcept {
    if (Charge >= -3 && Charge <= 3 && Charge != 0) return 4 - Charge;
    return 0;
}

namespace {

// A fixed numeric field: empty (blanks only) reads as 0; otherwise the whole stripped text
// must be a number for Numeric to stay true. The value is the convertible prefix.
double RealField(std::string_view s, bool& Numeric) noexcept {
    const std::string_view t = StripBlanks(s);
    if (t.empty()) return 0.0;
    double v = 0.0;
    if (TokenReal(t, v)) return v;
    Numeric = false;
    return FieldReal(t);
}

std::int32_t IntField(std::string_view s, bool& Numeric) noexcept {
    const std::string_view t = StripBlanks(s);
    if (t.empty()) return 0;
    std::int32_t v = 0;
    if (TokenInt(t, v)) return v;
    Numeric = false;
    return FieldInt(t);
}

}  // namespace

AtomFields CutAtomLine(std::string_view Line) noexcept {
    AtomFields f;
    f.X = RealField(Columns(Line, 1, 10), f.Numeric);
    f.Y = RealField(Columns(Line, 11, 20), f.Numeric);
    f.Z = RealField(Columns(Line, 21, 30), f.Numeric);
    f.Symbol = StripBlanks(Columns(Line, 32, 34));
    f.MassDiff = IntField(Columns(Line, 35, 36), f.Numeric);
    f.ChargeCode = IntField(Columns(Line, 37, 39), f.Numeric);
    return f;
}

void StoreAtom(const AtomFields& F, CTElem& Atom) noexcept {
    const std::int32_t z = AtomicNumber(F.Symbol);
    Atom.AtNum = static_cast<std::uint8_t>(z);
    // Wraps modulo 256 (two's complement of the sum).
    Atom.AtWeight = static_cast<std::uint8_t>(
        static_cast<std::uint32_t>(IntAtWeight(z)) + static_cast<std::uint32_t>(F.MassDiff));
    Atom.Charge = ChargeFromCode(F.ChargeCode);
}

void NormaliseCoords(Array1<CTElem, 63>& Atoms, std::int32_t NAtoms,
                     const CoordWork& Coords) noexcept {
    if (NAtoms < 1) return;
    if (NAtoms > 63) NAtoms = 63;
    double mn[3] = {1.0e10, 1.0e10, 1.0e10};
    double mx[3] = {-1.0e10, -1.0e10, -1.0e10};
    for (std::int32_t k = 1; k <= NAtoms; ++k) {
        for (int d = 0; d < 3; ++d) {
            const double c = Coords[k][d];
            if (c < mn[d]) mn[d] = c;
            if (c > mx[d]) mx[d] = c;
        }
    }
    const double sx = (mx[0] - mn[0] > 1.0e-6) ? 800.0 / (mx[0] - mn[0]) : 0.0;
    const double sy = (mx[1] - mn[1] > 1.0e-6) ? 600.0 / (mx[1] - mn[1]) : 0.0;
    double s = (sy > sx) ? sy : sx;
    for (std::int32_t k = 1; k <= NAtoms; ++k) {
        for (int d = 0; d < 3; ++d) {
            const double delta = Coords[k][d] - mn[d];
            if (delta * s > 32767.0) s = 32767.0 / delta;
        }
    }
    for (std::int32_t k = 1; k <= NAtoms; ++k) {
        for (int d = 0; d < 3; ++d) {
            double v = std::nearbyint((Coords[k][d] - mn[d]) * s);
            if (!std::isfinite(v)) v = 0.0;  // only for extents beyond the double range
            Atoms[k].Coords[d + 1] = static_cast<float>(v);
        }
    }
}

namespace {

// Whitespace-separated integers of a property line after its first six columns.
class IntTokens {
public:
    explicit IntTokens(std::string_view s) : s_(s) {}
    bool Next(std::int32_t& v) {
        while (!s_.empty() && IsBlank(s_.front())) s_.remove_prefix(1);
        if (s_.empty()) return false;
        std::size_t j = 0;
        while (j < s_.size() && !IsBlank(s_[j])) ++j;
        const bool ok = TokenInt(s_.substr(0, j), v);
        s_.remove_prefix(j);
        return ok;
    }

private:
    std::string_view s_;
};

}  // namespace

PropLine ApplyPropertyLine(Array1<CTElem, 63>& Atoms, std::int32_t NAtoms, std::string_view Line,
                           PropertyLineState& State) noexcept {
    if (Line.size() < 6 || Line[0] != 'M' || Line[1] != ' ' || Line[2] != ' ')
        return PropLine::Other;
    const std::string_view key = Line.substr(3, 3);
    if (key == "END") return PropLine::End;
    const bool chg = key == "CHG";
    const bool iso = key == "ISO";
    const bool rad = key == "RAD";
    if (!chg && !iso && !rad) return PropLine::Other;
    if (NAtoms > 63) NAtoms = 63;
    // Charges and radicals in property lines supersede the atom block's charge field.
    if ((chg || rad) && !State.ChargesReset) {
        State.ChargesReset = true;
        for (std::int32_t k = 1; k <= NAtoms; ++k) Atoms[k].Charge = 0;
    }
    if (iso && !State.MassesReset) {
        State.MassesReset = true;
        for (std::int32_t k = 1; k <= NAtoms; ++k)
            Atoms[k].AtWeight = static_cast<std::uint8_t>(IntAtWeight(Atoms[k].AtNum));
    }
    if (rad) return PropLine::Applied;
    IntTokens tokens(Line.substr(6));
    std::int32_t count = 0;
    if (!tokens.Next(count)) return PropLine::Applied;
    if (count > 8) count = 8;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t atom = 0, value = 0;
        if (!tokens.Next(atom) || !tokens.Next(value)) break;
        if (atom < 1 || atom > NAtoms) continue;
        if (chg) {
            if (value >= -128 && value <= 127) Atoms[atom].Charge = static_cast<std::int8_t>(value);
        } else if (value >= 1 && value <= 255) {
            Atoms[atom].AtWeight = static_cast<std::uint8_t>(value);
        }
    }
    return PropLine::Applied;
}

}  // namespace qel::io_detail
