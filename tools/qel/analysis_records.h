// Reading the records of a structure file one after another for the analysis subcommands:
// each record is read with the SD reader into a fresh table; a record that cannot be read is
// reported and skipped up to its "$$$$" line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <qel/ctab.h>
#include <qel/platform.h>
#include <qel/textfile.h>

#include "common.h"

namespace qel::tool {

// A text for one TSV field: tabs and line breaks become blanks.
inline std::string TsvField(std::string s) {
    for (char& c : s) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return s;
}

// Calls Record(index, table, ok) for every record of In (index from 1). ok is false when the
// record could not be read; the table is then empty. Returns false when any record was bad.
inline bool ForEachRecord(Input& In,
                          const std::function<void(std::int64_t, TCTab&, bool)>& Record) {
    TextFile file(In.Stream());
    TPropRec props;
    TCTab table;
    bool allGood = true;
    std::int64_t index = 0;
    while (!file.Eof()) {
        ++index;
        table.Clear();
        bool ok = false;
        std::string reason = "no structure (atom count outside 1..63)";
        try {
            ok = table.ReadFromMDLSDFile(file, &props);
        } catch (const Exception& e) {
            reason = e.what();
            table.Clear();
            // Skip what is left of the broken record.
            std::string line;
            while (!file.Eof() && line != "$$$$") file.ReadLn(line);
        }
        if (!ok && table.NAtoms > 0) {
            Warning(In.Name() + ": record " + std::to_string(index) +
                    ": bond type above 4 read as single");
            ok = true;
        }
        if (!ok) {
            // Blank lines after the last record are not a record.
            if (file.Eof() && table.StrucName.empty() && reason.rfind("no structure", 0) == 0)
                break;
            Error(In.Name() + ": record " + std::to_string(index) + ": " + reason);
            allGood = false;
        }
        Record(index, table, ok);
    }
    return allGood;
}

}  // namespace qel::tool
