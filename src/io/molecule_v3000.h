// The V3000 connection table of a molfile, read into and written from a Molecule.
#pragma once

#include <qel/io.h>
#include <qel/molecule.h>

#include <cstdint>
#include <string>

#include "line_cursor.h"

namespace qel::detail {

// What the molecule reader keeps about the record it reads.
struct MolRecordState {
    std::int64_t Record = 0;
    const ReadIssueHandler* Warn = nullptr;
    bool SawText = false;  // a non-blank line was read
    std::int32_t AtomsAnnounced = 0;
    std::int64_t FirstBondLine = 0;  // the line of the first bond, for messages
};

// Reads the lines after a V3000 counts line up to and including "M  END" into Mol (cleared,
// name and header lines set). Throws ParseError for a bad block.
void ReadV3000Block(Molecule& Mol, Cursor<LineReaderSource>& cur, MolRecordState& State);

// Appends the V3000 counts line, connection table and "M  END".
void AppendV3000(const Molecule& Mol, std::string& Out);

}  // namespace qel::detail
