// One shape for what the readers and parsers report: a problem or a warning with the place it
// was met. ReadIssue (io.h), SmilesError (smiles.h) and FormulaParseError (formula.h) are this
// type under the names their callers use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qel {

struct Diagnostic {
    std::int64_t Record = 0;   // 1-based record of a file; 0 when not in a file's record
    std::int64_t Line = 0;     // 1-based line of the file; 0 when unknown or not in a file
    std::string Message;       // what was wrong, in words
    std::size_t Position = 0;  // 0-based offset in the text parsed (a SMILES, a formula)
};

}  // namespace qel
