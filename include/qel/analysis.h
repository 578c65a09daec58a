// Analysis options beyond the TCTab operations (substructure trace output).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include <qel/array1.h>
#include <qel/ctab.h>

namespace qel {

// ---- substructure search ------------------------------------------------------------------

// How a substructure search traces its steps. By default each search appends its trace to
// "substrct.txt" in the current directory, through one buffered stream per search.
struct SubStrucOptions {
    bool Trace = true;                       // false: write no trace at all
    std::string TraceFile = "substrct.txt";  // appended to, created when missing
    std::ostream* TraceStream = nullptr;     // when set, the trace goes here instead of the file
};

// Which structure atom each template atom was assigned to: Atoms[t] for template atom t,
// t = 1..NAtoms (NAtoms is the template's atom count). Filled by a successful search only.
struct SubStrucMatch {
    std::int32_t NAtoms = 0;
    Array1<std::int32_t, 63> Atoms{};
};

// The substructure search of TCTab::SearchSubStruc with explicit options: Structure is
// searched for Template; Map (may be null) receives the marks of the assigned structure atoms;
// Match (may be null) receives the assignment itself.
bool SearchSubStruc(const TCTab& Structure, const TCTab& Template, std::uint8_t* Map, bool Bonds,
                    const SubStrucOptions& Options, SubStrucMatch* Match = nullptr);

// The options that TCTab::SearchSubStruc uses. Process-wide; set them before searching, from
// the thread that searches (e.g. SetDefaultSubStrucOptions({.Trace = false}) to stop the file).
const SubStrucOptions& DefaultSubStrucOptions() noexcept;
void SetDefaultSubStrucOptions(const SubStrucOptions& Options);

}  // namespace qel
