// The viewer's substructure query: made from a structure file, SMILES or SMARTS text, and
// searched on the molecule model (bond orders compared, aromatic rings in any Kekule form).
#pragma once

#include <qel/ctab.h>
#include <qel/molecule.h>
#include <qel/search.h>

#include <memory>
#include <string>
#include <vector>

namespace qel::view {

// Whether Structure contains Query; the structure atoms it matched go to Atoms (1-based, the
// left-out hydrogens of a structure query skipped).
bool ContainsQuery(const Molecule& Structure, const qel::Query& Query,
                   std::vector<int>* Atoms = nullptr);
// The same for a table (searched as the Molecule it makes; the atom numbers are the table's).
bool ContainsQuery(const TCTab& Structure, const qel::Query& Query,
                   std::vector<int>* Atoms = nullptr);

// The query a text names: a structure file when one has that path (its first record, of any
// size), else SMILES, else SMARTS. Null with Error set when it is none of them.
std::shared_ptr<const qel::Query> MakeQuery(const std::string& Text, std::string& Error);

}  // namespace qel::view
