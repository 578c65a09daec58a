// Reading the records of a structure file one after another for the analysis subcommands,
// through ForEachStructure: a bad record is reported and reading goes on with the next.
#pragma once

#include <qel/ctab.h>
#include <qel/io.h>

#include <cstdint>
#include <functional>
#include <string>

#include "common.h"
#include "structure_input.h"

namespace qel::tool {

// A text for one TSV field: tabs and line breaks become blanks.
inline std::string TsvField(std::string s) {
    for (char& c : s) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return s;
}

// Calls Record(index, table, good) for every record of In (index from 1), in order. good is
// false when the record could not be loaded (it has been reported on stderr); the table is
// then empty. Returns false when the input is no structure file or any record was bad.
inline bool ForEachRecord(Input& In,
                          const std::function<void(std::int64_t, TCTab&, bool)>& Record) {
    TCTab empty;
    StructureReadOptions options;
    options.OnBadRecord = [&](std::int64_t Index, const std::string&) {
        empty.Clear();
        Record(Index, empty, false);
    };
    const StructureReadResult result = ForEachStructure(
        In, options, [&](const StructureRecord& r) { Record(r.Index, *r.Table, true); });
    return result.Opened && result.Bad == 0;
}

}  // namespace qel::tool
