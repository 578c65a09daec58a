// SMILES: reading a SMILES string into a TCTab, reading SMILES files line by line, writing a
// table as SMILES (plain or canonical), and 2D coordinates for tables that have none.
//
// The table keeps no stereo configuration and no hydrogen count of its own: stereo marks are
// read and dropped (with one warning per record), aromatic rings are stored as a Kekule
// structure, and a bracket atom's hydrogen count that the table's valence rules would not give
// is kept as explicit hydrogen atoms. See docs/smiles.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <qel/ctab.h>
#include <qel/diagnostic.h>

namespace qel {

class Molecule;

// Why a SMILES string could not be read: the 0-based byte offset in the text given to the
// reader and a message.
// Why a SMILES could not be read: Message, at Position (0-based) of the string.
using SmilesError = Diagnostic;

struct SmilesReadParams {
    // Told about what the table could not keep (stereo marks, atom classes, an aromatic system
    // without a Kekule structure, a hydrogen count the valence rules do not give); one call per
    // kind of loss per string.
    std::function<void(std::string_view Message)> OnWarning;
};

// Reads one SMILES string into Tab (organic subset and bracket atoms, bonds - = # : / \,
// branches, ring closures 0-9, %nn and %(n), aromatic atoms, "." between parts). Surrounding
// blanks are ignored. On success the table is replaced (one change notification, from Clear)
// and StrucName is empty; on failure Tab is left unchanged and Err, when given, names the
// position and the reason. More than 63 atoms (explicit hydrogens included) are refused.
bool ReadSmiles(std::string_view Smiles, TCTab& Tab, SmilesError* Err = nullptr,
                const SmilesReadParams& Params = {});

// ---- SMILES files -------------------------------------------------------------------------

// The outcome of one line of a SMILES file.
struct SmilesLineResult {
    bool Record = false;  // the line holds a record (false for a blank or "#" comment line)
    bool Good = false;    // the record's SMILES was read into the table
    std::string Name;     // the rest of the line after the SMILES and its blanks
    std::string Problem;  // why the record is not good: "column C: message"
    std::int64_t ProblemLine = 0;
    std::size_t ProblemColumn = 0;        // 1-based column of the line
    std::vector<std::string> Warnings;  // what the table could not keep
};

// Reads SMILES files one line at a time: one SMILES per line, then blanks or a tab, then the
// record's name (the rest of the line). Blank lines and lines starting with "#" hold no
// record. A line ending in CR is read without it.
class SmilesLineReader {
public:
    // Reads Line (line number LineNo of the file) into Tab; the table's StrucName becomes the
    // record's name. A bad record leaves Tab unchanged.
    SmilesLineResult ReadLine(std::string_view Line, std::int64_t LineNo, TCTab& Tab) const;
    // The same into a Molecule of any size (ReadSmiles into a Molecule); its Name becomes the
    // record's name.
    SmilesLineResult ReadLine(std::string_view Line, std::int64_t LineNo, Molecule& Mol) const;
};

// True when Head, the first bytes of an input, looks like a SMILES file: its first lines that
// hold text (up to five) start with a word made only of SMILES characters, with at least one
// atom, at least one of those words reads as SMILES (a bad one among them is a bad record of
// the file), and the head is neither a molfile header followed by a counts line nor a
// clear-text table.
bool LooksLikeSmilesFile(std::string_view Head) noexcept;

// ---- writing ------------------------------------------------------------------------------

struct SmilesWriteParams {
    // Canonical: the same molecule gives the same string whatever the order of its atoms and
    // whichever Kekule structure its aromatic rings are drawn in. Aromatic rings are written in
    // lower case and ordinary explicit hydrogen atoms as hydrogen counts.
    // Otherwise the table is written as it is: atoms in table order as far as the bonds allow,
    // its own bond types (aromatic bonds of type 4 as ':'), every atom of it, hydrogens too.
    bool Canonical = false;
};

// The SMILES of atoms 1..NAtoms of Tab; "" for an empty table. Reading the plain string back
// gives the same table up to the order of its atoms.
std::string WriteSmiles(const TCTab& Tab, const SmilesWriteParams& Params = {});

// ---- 2D coordinates -----------------------------------------------------------------------

// Lays the structure out in the plane: ring systems as regular polygons (fused and spiro rings
// placed from their shared atoms), chains in zigzag, substituents spread around their atoms,
// parts side by side, overlaps cleaned up. The coordinates are put on the table's drawing grid,
// as the molfile readers store them (smallest x and y 0, 800 units across or 600 down), z = 0.
// Raises one change notification. False (table unchanged) for an empty table.
bool Compute2DCoords(TCTab& Tab);

}  // namespace qel
