// Fragment assembly: joining and linking tables by their AtFlag marker bytes, and stripping
// the chains that hang off rings.
#include <algorithm>
#include <array>
#include <cstdint>

#include <qel/ctab.h>

#include "ctab/conn.h"

namespace qel {

void TCTab::JoinFragment(const TCTab& Fragment) {
    // A working copy, so that the fragment may be this table itself.
    TCTab work(nullptr);
    work.Clear();
    work.CopyFrom(Fragment);
    const std::int32_t m = work.AtomsInTable();
    const std::int32_t base = AtomsInTable();

    // New numbers of the fragment atoms; 0 = no place (a flag no atom here carries).
    std::array<std::int32_t, MaxAtoms + 1> place{};
    std::int32_t next = base;
    for (std::int32_t i = 1; i <= m; ++i) {
        const std::uint8_t flag = work.FAtoms[i].AtFlag;
        if (flag == 0) {
            place[static_cast<std::size_t>(i)] = ++next;
            continue;
        }
        for (std::int32_t j = base; j >= 1; --j) {
            if (FAtoms[j].AtFlag == flag) {
                place[static_cast<std::size_t>(i)] = j;
                break;
            }
        }
    }

    // Renumber the copy's connections; a connection to an atom without a place (or beyond
    // the capacity) is dropped.
    for (std::int32_t i = 1; i <= m; ++i) {
        CTElem& a = work.FAtoms[i];
        for (std::int32_t j = 1; j <= MaxConn; ++j) {
            const std::uint8_t k = a.ConnTo[j];
            if (k == 0) continue;
            const std::int32_t to = k <= m ? place[k] : 0;
            if (to >= 1 && to <= MaxAtoms) {
                a.ConnTo[j] = static_cast<std::uint8_t>(to);
            } else {
                a.ConnTo[j] = 0;
                a.TypConn[j] = 0;
            }
        }
    }

    for (std::int32_t i = 1; i <= m; ++i) {
        const std::int32_t to = place[static_cast<std::size_t>(i)];
        if (to == 0) continue;  // flagged atom without a partner: dropped
        const CTElem& a = work.FAtoms[i];
        if (to > NAtoms) {
            AddAtom(a);  // refused once the table is full
            continue;
        }
        CTElem& target = FAtoms[to];
        target.AtNum = a.AtNum;
        target.AtWeight = a.AtWeight;
        target.Charge = a.Charge;
        target.Radical = a.Radical;
        for (std::int32_t j = 1; j <= MaxConn; ++j) {
            if (a.ConnTo[j] != 0) EnterConn(to, a.ConnTo[j], a.TypConn[j]);
        }
    }
}

void TCTab::LinkFragment(const TCTab& Fragment) {
    const std::int32_t base = NAtoms;
    const std::int32_t m = Fragment.NAtoms;
    if (base < 0 || m < 0 || base + m > MaxAtoms) return;

    // Entries base+1..base+m are written from entries 1..m of the fragment; when the fragment
    // is this table, the source entries lie below the ones written.
    NAtoms = base + m;
    for (std::int32_t i = 1; i <= m; ++i) {
        CTElem entry = Fragment.FAtoms[i];
        for (std::int32_t j = 1; j <= MaxConn; ++j) {
            if (entry.ConnTo[j] == 0) continue;
            const std::int32_t to = entry.ConnTo[j] + base;
            if (to <= 255) {
                entry.ConnTo[j] = static_cast<std::uint8_t>(to);
            } else {  // cannot be stored: drop rather than wrap onto another atom
                entry.ConnTo[j] = 0;
                entry.TypConn[j] = 0;
            }
        }
        FAtoms[base + i] = entry;
    }

    for (std::int32_t i = 1; i <= base; ++i) {
        const std::uint8_t flag = FAtoms[i].AtFlag;
        if (flag == 0) continue;
        for (std::int32_t j = base + 1; j <= base + m; ++j) {
            if (FAtoms[j].AtFlag != flag) continue;
            EnterConn(i, j, 1);
            EnterConn(j, i, 1);
        }
    }
}

std::int32_t TCTab::FindNextEndAtom(std::int32_t StartAtom) const noexcept {
    const std::int32_t n = AtomsInTable();
    for (std::int32_t i = std::max(StartAtom, 1); i <= n; ++i) {
        if (detail::ConnCount(FAtoms[i]) == 1) return i;
    }
    return 0;
}

std::int32_t TCTab::StripfromChains() {
    bool deleted = true;
    while (deleted) {
        deleted = false;
        for (std::int32_t i = 1; i <= AtomsInTable(); ++i) {
            if (detail::ConnCount(FAtoms[i]) != 1) continue;
            const std::int32_t before = NAtoms;
            DeleteAtom(i);
            deleted = deleted || NAtoms < before;
        }
    }
    if (NAtoms == 1) {
        // The last atom goes as well; its entry is cleared like every entry beyond NAtoms.
        NAtoms = 0;
        ClearCTElem(FAtoms[1]);
    }
    return NAtoms;
}

}  // namespace qel
