// Fuzz target: read a SMILES string, write it (plain and canonical), read it again: the same
// table up to the order of its atoms, and the canonical string does not change.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <qel/qel.h>
#include <qel/smiles.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qel::TCTab first;
    if (!qel::ReadSmiles(text, first)) return 0;
    const std::string canonical = qel::WriteSmiles(first, {.Canonical = true});
    for (const bool canon : {false, true}) {
        const std::string out = canon ? canonical : qel::WriteSmiles(first);
        qel::TCTab back;
        if (!qel::ReadSmiles(out, back)) __builtin_trap();
        if (back.CalcMissingH() != first.CalcMissingH()) __builtin_trap();
        if (!canon && back.NAtoms != first.NAtoms) __builtin_trap();
        if (qel::WriteSmiles(back, {.Canonical = true}) != canonical) __builtin_trap();
    }
    return 0;
}
