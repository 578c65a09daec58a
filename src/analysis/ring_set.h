// The ring set of a table for the analyses built on it, without the ring calls' side effect
// on AtFlag.
#pragma once

#include <qel/ctab.h>

#include <cstdint>

namespace qel::detail {

// The rings FindSSSR lists, read from a table that stays untouched.
std::int32_t FindRingSet(const TCTab& Tab, RingListType& List);

}  // namespace qel::detail
