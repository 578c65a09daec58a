// A query structure named on the command line: a structure file when one has that name (or
// "-"), otherwise SMILES text.
#pragma once

#include <qel/ctab.h>
#include <qel/molecule.h>

#include <string>

namespace qel::tool {

// The query as a Molecule of any size (its first record; explicit hydrogens kept unless
// --fold-hydrogens). False, with the reason on stderr and the exit code in Code, when neither
// a file nor SMILES can be read.
bool ReadQueryMolecule(const std::string& Text, Molecule& Query, int& Code);

// The same as a table, for the connection table's own search.
bool ReadQueryStructure(const std::string& Text, TCTab& Query, int& Code);

}  // namespace qel::tool
