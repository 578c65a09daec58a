// Functional-group fragments: counts of bond kinds and functional groups, and the code of an
// atom's immediate surroundings.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include <qel/analysis.h>
#include <qel/ctab.h>
#include <qel/support.h>

#include "ctab/conn.h"

namespace qel {

namespace {

// Atomic numbers of the elements tested below.
constexpr std::uint8_t kC = 6, kN = 7, kO = 8, kS = 16, kCl = 17, kBr = 35, kI = 53;

// Element code of an atomic number (0 = none): the fifteen elements the fragment code knows.
constexpr std::array<std::int8_t, 256> MakeElementCodes() {
    // The array is indexed by atomic number and holds codes 1..15, which fit in four bits. A value
    // of 0 means the element has no code. Atomic number 0 itself gets 15. kCodeText is indexed by
    // these same codes.
    std::array<std::int8_t, 256> codes{};
    codes[0] = 15;  // atom of an unknown element ("RR")
    codes[1] = 1;
    codes[5] = 2;
    codes[6] = 3;
    codes[7] = 4;
    codes[8] = 5;
    codes[9] = 6;
    codes[14] = 7;
    codes[15] = 8;
    codes[16] = 9;
    codes[17] = 10;
    codes[33] = 11;
    codes[35] = 12;
    codes[50] = 13;
    codes[53] = 14;
    return codes;
}
constexpr std::array<std::int8_t, 256> kElementCode = MakeElementCodes();

constexpr std::array<const char*, 16> kCodeText = {"",  "H",  "B",  "C",  "N",  "O",
                                                  "F", "Si", "P",  "S",  "Cl", "As",
                                                  "Br", "Sn", "I", "RR"};
// The bond character is indexed by TypConn & 3: types 1..3 give '1'..'3', and type 4 becomes 0,
// which gives '4'.
constexpr std::array<char, 4> kBondChar = {'4', '1', '2', '3'};

constexpr std::array<std::string_view, FrgTypeCount> kFrgNames = {
    "NSglBnd", "NCCSgl", "NDblBnd", "NCCDbl", "NTrplBnd", "NCCTrpl", "NAroBnd", "NBranch",
    "XCnt",    "COOH",   "COO",     "NO2",    "AnyCO",    "AroCl",   "AroBr",   "AnyOH",
    "PhOH",    "NH2",    "NHR",     "NR2",    "NCON",     "CN",      "CONR2",   "CHO",
    "COX",     "AnySO",  "OCH3",    "NO",     "NNH2"};

const CTElem kCleared{};

}  // namespace

// A value outside the name table gives an empty view.
std::string_view FrgTypeName(FrgType Kind) noexcept {
    const auto k = static_cast<std::size_t>(Kind);
    return k < kFrgNames.size() ? kFrgNames[k] : std::string_view{};
}

// This reverses the packing done by FragmentCode. The low four bits hold the centre. Each 6-bit
// group above them holds 2 bits of bond type and then 4 bits of element. For example, 355: 355 %
// 16 = 3 gives "C"; 355 >> 4 = 22; 22 & 3 = 2 gives '2'; (22 >> 2) & 15 = 5 gives "O"; the result
// is "C2O".
std::string FragmentStr(std::int32_t Code) {
    // The negative results -1 and -2 from FragmentCode print as ERROR.
    if (Code < 0) return "ERROR";
    std::string text = kCodeText[static_cast<std::size_t>(Code % 16)];
    auto rest = static_cast<std::uint32_t>(Code) >> 4;
    // Decoding ends at the first group where no bits remain, and reads four groups at most.
    for (int k = 0; k < 4; ++k) {
        if (rest == 0) break;
        text += kBondChar[rest & 3u];
        text += kCodeText[(rest >> 2) & 15u];
        rest >>= 6;
    }
    return text;
}

// Shells adds up each neighbour's connection count minus one.
std::int32_t TCTab::FragmentCode(std::int32_t Atom, std::int32_t& Shells) const noexcept {
    Shells = 0;
    // Atoms outside 1..NAtoms read as cleared entries, as GetAtomEntries gives them.
    const std::int32_t natoms = AtomsInTable();
    auto entry = [&](std::int32_t k) -> const CTElem& {
        return k >= 1 && k <= natoms ? FAtoms[k] : kCleared;
    };
    const CTElem& center = entry(Atom);
    const std::int32_t centerCode = kElementCode[center.AtNum];
    // A centre whose element has no code gives -1.
    if (centerCode == 0) return -1;

    // Up to ten fields are collected; only four can be packed. The first eight entries are
    // what the sort sees; the rest stay zero.
    std::array<std::int32_t, MaxConn> fields{};
    std::int32_t n = 0;
    bool unknown = false;
    for (std::int32_t j = 1; j <= MaxConn; ++j) {
        const std::uint8_t nb = center.ConnTo[j];
        if (nb == 0) continue;
        const CTElem& neighbour = entry(nb);
        // Shells is added to before the checks below, so it is filled in even when -1 or -2 is
        // returned.
        Shells += detail::ConnCount(neighbour) - 1;
        const std::int32_t code = kElementCode[neighbour.AtNum];
        if (code == 0) {
            unknown = true;
        } else {
            // Each field is 4 * element code + bond type bits. For example, an O (code 5) bound by
            // a double bond gives 22.
            fields[static_cast<std::size_t>(n)] = 4 * code + (center.TypConn[j] & 3);
        }
        ++n;
    }
    if (unknown) return -1;
    // Four 6-bit groups above the 4 centre bits fill 28 bits, so a fifth neighbour cannot be
    // packed.
    if (n > 4) return -2;

    SortArray(std::span<std::int32_t>(fields.data(), 8), false);
    std::int32_t result = centerCode;
    for (std::int32_t k = 1; k <= n; ++k) {
        // Field k occupies bits 6k-2 to 6k+3. For a carbon centre (3) with the field 22 at k = 1,
        // the result is 3 + (22 << 4) = 355.
        result += fields[static_cast<std::size_t>(k - 1)] << (6 * k - 2);
    }
    return result;
}

// Counts matches over atoms 1..NAtoms. Bond kinds count bonds; the other kinds count matching
// atoms.
std::int32_t TCTab::FragmentCount(FrgType Kind) const noexcept {
    const std::int32_t natoms = AtomsInTable();
    const auto kind = static_cast<std::uint8_t>(Kind);
    // An empty table or a kind outside the list gives 0.
    if (natoms == 0 || kind >= FrgTypeCount) return 0;

    // Neighbour numbers outside 1..NAtoms read as cleared entries.
    auto at = [&](std::uint8_t k) -> const CTElem& { return k <= natoms ? FAtoms[k] : kCleared; };
    // A carbon with an oxygen neighbour bound by a double bond.
    auto isCarbonylC = [&](const CTElem& a) {
        if (a.AtNum != kC) return false;
        for (std::int32_t j = 1; j <= MaxConn; ++j) {
            if (a.ConnTo[j] != 0 && a.TypConn[j] == 2 && at(a.ConnTo[j]).AtNum == kO) return true;
        }
        return false;
    };
    auto hasAromaticBond = [](const CTElem& a) {
        for (std::int32_t j = 1; j <= MaxConn; ++j) {
            if (a.ConnTo[j] != 0 && a.TypConn[j] == 4) return true;
        }
        return false;
    };
    // True when one of the atom's connections of type t leads to an atom of element z.
    auto hasNeighbour = [&](const CTElem& a, std::uint8_t z, std::uint8_t t) {
        for (std::int32_t j = 1; j <= MaxConn; ++j) {
            if (a.ConnTo[j] != 0 && a.TypConn[j] == t && at(a.ConnTo[j]).AtNum == z) return true;
        }
        return false;
    };
    // The type and neighbour of the first occupied slot.
    auto firstConn = [](const CTElem& a, std::uint8_t& type) -> std::uint8_t {
        for (std::int32_t j = 1; j <= MaxConn; ++j) {
            if (a.ConnTo[j] != 0) {
                type = a.TypConn[j];
                return a.ConnTo[j];
            }
        }
        type = 0;
        return 0;
    };

    const auto frg = static_cast<FrgType>(kind);
    // Bond counts: every occupied slot of the wanted type, each bond seen from both ends.
    if (kind <= static_cast<std::uint8_t>(FrgType::NAroBnd)) {
        // kind / 2 + 1 maps kinds 0 and 1 to type 1, 2 and 3 to type 2, 4 and 5 to type 3, and 6
        // to type 4. The odd kinds count only carbon-carbon bonds.
        const std::uint8_t type = static_cast<std::uint8_t>(kind / 2 + 1);
        const bool carbonOnly = (kind % 2) == 1 && frg != FrgType::NAroBnd;
        std::int32_t slots = 0;
        for (std::int32_t i = 1; i <= natoms; ++i) {
            const CTElem& a = FAtoms[i];
            if (carbonOnly && a.AtNum != kC) continue;
            for (std::int32_t j = 1; j <= MaxConn; ++j) {
                if (a.ConnTo[j] == 0 || a.TypConn[j] != type) continue;
                if (carbonOnly && at(a.ConnTo[j]).AtNum != kC) continue;
                ++slots;
            }
        }
        // Each bond is seen from both of its ends, so the slot count is halved. A bond listed on
        // one side only adds a half, which is rounded down.
        return slots / 2;
    }

    std::int32_t count = 0;
    for (std::int32_t i = 1; i <= natoms; ++i) {
        const CTElem& a = FAtoms[i];
        const std::int32_t n = detail::ConnCount(a);
        bool hit = false;
        switch (frg) {
        case FrgType::NBranch:
            hit = n > 2;
            break;
        case FrgType::XCnt:
            hit = a.AtNum == kCl || a.AtNum == kBr;
            break;
        case FrgType::COOH:
        case FrgType::COO: {
            if (a.AtNum != kC || n != 3) break;
            bool dblO = false, sglO = false;
            // Only slots 1..3 are read for a carbon with three connections.
            for (std::int32_t j = 1; j <= 3; ++j) {
                const CTElem& b = at(a.ConnTo[j]);
                if (a.ConnTo[j] == 0 || b.AtNum != kO) continue;
                if (a.TypConn[j] == 2) dblO = true;
                if (a.TypConn[j] == 1) {
                    const std::int32_t bn = detail::ConnCount(b);
                    // COOH needs the single-bonded oxygen to have no other connection. COO needs
                    // it to have further connections.
                    sglO = sglO || (frg == FrgType::COOH ? bn == 1 : bn > 1);
                }
            }
            hit = dblO && sglO;
            break;
        }
        case FrgType::NO2: {
            if (a.AtNum != kN || n != 3) break;
            std::int32_t dbl = 0, sgl = 0;
            for (std::int32_t j = 1; j <= 3; ++j) {
                if (a.ConnTo[j] == 0 || at(a.ConnTo[j]).AtNum != kO) continue;
                dbl += a.TypConn[j] == 2;
                sgl += a.TypConn[j] == 1;
            }
            // Either two N=O bonds, or one N=O plus one N-O on a nitrogen with charge +1.
            hit = dbl == 2 || (dbl == 1 && sgl == 1 && a.Charge == 1);
            break;
        }
        case FrgType::AnyCO:
            hit = a.AtNum == kC && n <= 3 && hasNeighbour(a, kO, 2);
            break;
        case FrgType::AroCl:
        case FrgType::AroBr:
            // A halogen counts when the neighbour in its first slot has any aromatic bond.
            hit = a.AtNum == (frg == FrgType::AroCl ? kCl : kBr) && a.ConnTo[1] != 0 &&
                  hasAromaticBond(at(a.ConnTo[1]));
            break;
        case FrgType::AnyOH:
        case FrgType::PhOH: {
            if (a.AtNum != kO || n != 1) break;
            std::uint8_t type = 0;
            const std::uint8_t nb = firstConn(a, type);
            // AnyOH takes any terminal oxygen bound by a single bond. PhOH also needs a carbon
            // neighbour that has an aromatic bond.
            hit = type == 1 && (frg == FrgType::AnyOH ||
                                (at(nb).AtNum == kC && hasAromaticBond(at(nb))));
            break;
        }
        case FrgType::NH2: {
            if (a.AtNum != kN || n != 1) break;
            std::uint8_t type = 0;
            const CTElem& b = at(firstConn(a, type));
            // The single neighbour may be neither a nitrogen nor a carbonyl carbon, so hydrazines
            // and amides are excluded.
            hit = type == 1 && b.AtNum != kN && !isCarbonylC(b);
            break;
        }
        case FrgType::NHR:
        case FrgType::NR2: {
            // Both connections of an NHR nitrogen; slots 1..3 of an NR2 nitrogen.
            const bool nhr = frg == FrgType::NHR;
            if (a.AtNum != kN || n != (nhr ? 2 : 3)) break;
            hit = true;
            // For NHR every slot is read, and an empty slot keeps hit true. For NR2 an empty slot
            // among 1..3 ends the match.
            for (std::int32_t j = 1; j <= (nhr ? MaxConn : 3) && hit; ++j) {
                if (a.ConnTo[j] == 0) {
                    hit = nhr;
                    continue;
                }
                const CTElem& b = at(a.ConnTo[j]);
                hit = a.TypConn[j] == 1 && b.AtNum != kN && !isCarbonylC(b);
            }
            break;
        }
        case FrgType::NCON:
        case FrgType::CONR2: {
            if (a.AtNum != kC || n != 3) break;
            std::int32_t dblO = 0, sglN = 0;
            for (std::int32_t j = 1; j <= 3; ++j) {
                if (a.ConnTo[j] == 0) continue;
                const std::uint8_t z = at(a.ConnTo[j]).AtNum;
                dblO += z == kO && a.TypConn[j] == 2;
                sglN += z == kN && a.TypConn[j] == 1;
            }
            // Exactly one C=O, with two single-bonded nitrogens for NCON or one for CONR2.
            hit = dblO == 1 && sglN == (frg == FrgType::NCON ? 2 : 1);
            break;
        }
        case FrgType::CN:
            hit = a.AtNum == kC && n == 2 && hasNeighbour(a, kN, 3);
            break;
        case FrgType::CHO:
            hit = a.AtNum == kC && n <= 2 && hasNeighbour(a, kO, 2) &&
                  !(a.TypConn[1] == 2 && a.TypConn[2] == 2);
            break;
        case FrgType::COX: {
            if (a.AtNum != kC || n > 3 || !hasNeighbour(a, kO, 2)) break;
            // A carbonyl carbon with at most three connections counts if any of its neighbours is
            // Cl, Br or I.
            for (std::int32_t j = 1; j <= MaxConn && !hit; ++j) {
                if (a.ConnTo[j] == 0) continue;
                const std::uint8_t z = at(a.ConnTo[j]).AtNum;
                hit = z == kCl || z == kBr || z == kI;
            }
            break;
        }
        case FrgType::AnySO:
            hit = a.AtNum == kS && n <= 3 && hasNeighbour(a, kO, 2);
            break;
        case FrgType::OCH3: {
            if (a.AtNum != kO || n != 2) break;
            for (std::int32_t j = 1; j <= 2 && !hit; ++j) {
                const CTElem& b = at(a.ConnTo[j]);
                // One of the oxygen's first two neighbours must be a carbon with a single
                // connection.
                hit = a.ConnTo[j] != 0 && b.AtNum == kC && detail::ConnCount(b) == 1;
            }
            break;
        }
        case FrgType::NO:
            hit = a.AtNum == kN && n == 2 && hasNeighbour(a, kO, 2);
            break;
        case FrgType::NNH2: {
            if (a.AtNum != kN || n != 2) break;
            auto terminalN = [&](std::uint8_t k) {
                const CTElem& b = at(k);
                // The other nitrogen must be terminal, and the type in its first slot must be
                // below 3.
                return k != 0 && b.AtNum == kN && detail::ConnCount(b) == 1 && b.TypConn[1] < 3;
            };
            // Each direction is counted on its own, from slots 1 and 2 only. A central nitrogen
            // with single bonds to two terminal nitrogens adds 2.
            count += (a.TypConn[1] == 1 && terminalN(a.ConnTo[2])) +
                     (a.TypConn[2] == 1 && terminalN(a.ConnTo[1]));
            break;
        }
        default:
            break;
        }
        // hit stays false for NNH2, which adds to count directly above.
        count += hit;
    }
    return count;
}

}  // namespace qel
