// Fuzzes name compression: decompressing any bytes is safe, and every 7-bit name comes back
// in lower case after compression.
#include <qel/elements.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    (void)qel::DeCompressChemName(bytes);

    std::string name = bytes;
    for (char& c : name) c = static_cast<char>(c & 0x7F);
    const std::string packed = qel::CompressChemName(name);
    if (packed.size() > name.size()) std::abort();
    std::string lower = name;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (qel::DeCompressChemName(packed) != lower) std::abort();
    return 0;
}
