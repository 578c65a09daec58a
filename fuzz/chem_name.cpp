// Fuzzes name compression: decompressing any bytes is safe; compressing any name gives the
// same bytes as the plain first-occurrence replacement, and every 7-bit name comes back in
// lower case.
#include <qel/elements.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// For each code in order, replace the first occurrence of its fragment while one is left.
std::string PlainCompress(const std::string& name) {
    std::string s = Lower(name);
    for (int code = 128; code <= 255; ++code) {
        const std::string_view frag = qel::ChemNameFragment(code);
        for (std::size_t p; (p = s.find(frag)) != std::string::npos;) {
            s.replace(p, frag.size(), 1, static_cast<char>(code));
        }
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    (void)qel::DeCompressChemName(bytes);

    const std::string packed_raw = qel::CompressChemName(bytes);
    if (size <= 512 && packed_raw != PlainCompress(bytes)) std::abort();

    std::string name = bytes;
    for (char& c : name) c = static_cast<char>(c & 0x7F);
    const std::string packed = qel::CompressChemName(name);
    if (packed.size() > name.size()) std::abort();
    if (qel::DeCompressChemName(packed) != Lower(name)) std::abort();
    return 0;
}
