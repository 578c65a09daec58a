// String and file helpers.
#include <qel/support.h>

#include <cstring>
#include <fstream>

#include "support/blanks.h"

namespace qel {

// Builds a new std::string from what detail::StripBlanks returns, so the caller owns the result
// whatever type that helper hands back.
std::string StripLTBlanks(const std::string& S) { return std::string(detail::StripBlanks(S)); }

// Opens the file again on every call in append mode, so each call adds Line and one '\n' at the
// end; binary mode keeps the '\n' from being translated. If the file cannot be opened the call
// returns without writing, and any exception is swallowed, which is what lets the function be
// noexcept.
void AppendToTextFile(const std::string& FileName, const std::string& Line) noexcept {
    try {
        std::ofstream out(FileName, std::ios::binary | std::ios::app);
        if (!out) return;
        out.write(Line.data(), static_cast<std::streamsize>(Line.size()));
        out.put('\n');
    } catch (...) {
        // A trace that cannot be written is dropped.
    }
}

// Format picks the spelling: 1 to 5 select the cases below, and any other value, including 0 or a
// negative one, gives "True"/"False"; for example BoolToStr(true, 4) returns "1".
std::string BoolToStr(bool B, std::int32_t Format) {
    switch (Format) {
        case 1:
            return B ? "TRUE" : "FALSE";
        case 2:
            return B ? "true" : "false";
        case 3:
            return B ? "T" : "F";
        case 4:
            return B ? "1" : "0";
        case 5:
            return B ? "yes" : "no";
        default:
            return B ? "True" : "False";
    }
}

}  // namespace qel
