// Connection-list helpers shared by the chemistry and analysis routines.
#pragma once

#include <cstdint>

#include <qel/ctab.h>

#include "support/fastpath.h"

namespace qel::detail {

// Occupied neighbour slots of an atom (its connections), counted without a branch per slot.
inline std::int32_t ConnCount(const CTElem& Atom) noexcept {
    return NonZeroCount10(Atom.ConnTo.begin());
}

}  // namespace qel::detail
