// Fuzz target: the SMILES reader, the SMILES file line reader and content recognition, and both
// writers and the 2D layout on whatever was read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <qel/qel.h>
#include <qel/smiles.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qel::TCTab tab;
    qel::SmilesError err;
    qel::SmilesReadParams params;
    params.OnWarning = [](std::string_view) {};
    if (qel::ReadSmiles(text, tab, &err, params)) {
        if (err.Position > text.size()) __builtin_trap();
        (void)qel::WriteSmiles(tab);
        (void)qel::WriteSmiles(tab, {.Canonical = true});
        qel::Compute2DCoords(tab);
    } else if (err.Position > text.size() || err.Message.empty()) {
        __builtin_trap();
    }
    qel::SmilesLineReader lines;
    (void)lines.ReadLine(text, 1, tab);
    (void)qel::LooksLikeSmilesFile(text);
    return 0;
}
