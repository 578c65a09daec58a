// Direct access to a table's atom array and stereo marks, for the routines that fill a table
// in bulk (the structure-file readers, the 2D layout) without a per-atom setter call.
#pragma once

#include <cstdint>

#include <qel/ctab.h>

namespace qel::detail {

struct TabAccess {
    static TAtomTable& Atoms(TCTab& Tab) noexcept { return Tab.FAtoms; }
    static const TAtomTable& Atoms(const TCTab& Tab) noexcept { return Tab.FAtoms; }
    // Marks bond A-B (entered already) with a stereo code beginning at A, without checks.
    static void PutStereo(TCTab& Tab, std::int32_t A, std::int32_t B, std::uint8_t Code) noexcept {
        Tab.PutStereo(A, B, Code);
    }
};

}  // namespace qel::detail
