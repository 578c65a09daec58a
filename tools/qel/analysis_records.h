// Reading the records of a structure file one after another for the analysis subcommands,
// through the framing SD reader: a bad record is reported and reading goes on with the next.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <qel/ctab.h>
#include <qel/io.h>

#include "common.h"

namespace qel::tool {

// A text for one TSV field: tabs and line breaks become blanks.
inline std::string TsvField(std::string s) {
    for (char& c : s) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return s;
}

// Calls Record(index, table, good) for every record of In (index from 1). good is false when
// the record could not be loaded; the table is then empty. Returns false when any record was
// bad.
inline bool ForEachRecord(Input& In,
                          const std::function<void(std::int64_t, TCTab&, bool)>& Record) {
    SDReaderParams params;
    params.OnWarning = [&In](const ReadIssue& issue) {
        Warning(In.Name() + ": record " + std::to_string(issue.Record) + ", line " +
                std::to_string(issue.Line) + ": " + issue.Message);
    };
    SDFileReader reader(In.Stream(), params);
    TCTab table;
    SDRecord rec;
    bool allGood = true;
    while (true) {
        table.Clear();
        if (!reader.ReadNext(table, rec)) break;
        if (!rec.Good) {
            Error(In.Name() + ": record " + std::to_string(rec.Index) + ", line " +
                  std::to_string(rec.ProblemLine) + ": " + rec.Problem);
            allGood = false;
            table.Clear();
        }
        Record(rec.Index, table, rec.Good);
    }
    return allGood;
}

}  // namespace qel::tool
