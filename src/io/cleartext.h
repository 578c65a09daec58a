// Strict reading of one clear-text table for the structure reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <qel/ctab.h>

namespace qel::detail {

// Reads the CONTAB (or with Ctabg the CTABG) table whose tag is the first in Text, a part of a
// file after LinesBefore lines. False, with the reason and the line of the file, when there is
// no table, a record is cut short, a number is not a number, a value does not fit its field,
// or the table holds no atom or more than 63.
bool ReadClearTextRecord(TCTab& Tab, std::string_view Text, std::int64_t LinesBefore, bool Ctabg,
                         std::string& Problem, std::int64_t& ProblemLine);

}  // namespace qel::detail
