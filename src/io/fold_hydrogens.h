// Folding explicit hydrogens into their heavy atoms before an SD record is read: the record's
// lines are rewritten without them, so that a record whose hydrogens push it past the atom
// limit can still be loaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel::detail {

// Rewrites the lines of one record (Lines, without line breaks; the first is line FirstLine of
// the file) without its foldable hydrogens: atoms "H" without mass difference, charge code or
// an "M  CHG"/"M  ISO"/"M  RAD" entry, bound by one single bond to one atom that is not a
// hydrogen. The counts line, the bond lines and the property lines are renumbered. Returns
// false (Text and LineMap untouched) when there is nothing to fold or the record's lines cannot
// be taken apart (the reader then reports that record as it stands). Otherwise Text holds the
// new lines, each ended by "\n", LineMap the file line of each, and AtomsBefore the atoms the
// counts line announced.
bool FoldHydrogens(const std::vector<std::string_view>& Lines, std::int64_t FirstLine,
                   std::string& Text, std::vector<std::int64_t>& LineMap,
                   std::int32_t& AtomsBefore);

}  // namespace qel::detail
