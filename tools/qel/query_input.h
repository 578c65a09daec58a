// A query structure named on the command line: a structure file when one has that name (or
// "-"), otherwise SMILES text.
#pragma once

#include <qel/ctab.h>

#include <string>

namespace qel::tool {

// False, with the reason on stderr and the exit code in Code, when neither can be read.
bool ReadQueryStructure(const std::string& Text, TCTab& Query, int& Code);

}  // namespace qel::tool
