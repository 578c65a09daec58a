// Fuzz target: the FPS fingerprint file reader, and each fingerprint read written back as hex
// and read again unchanged.
#include <qel/search.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    qel::FpsReader reader(in);
    qel::Fingerprint fp, again;
    std::string id;
    for (int n = 0; reader.Next(fp, id) && n < 1000; ++n) {
        if (fp.Bits != reader.Bits() || fp.Count() > fp.Bits) __builtin_trap();
        if (!qel::ParseFingerprintHex(qel::FingerprintHex(fp), fp.Bits, again) ||
            again.Words != fp.Words)
            __builtin_trap();
        if (qel::Tanimoto(fp, again) != (fp.Count() == 0 ? 0.0 : 1.0)) __builtin_trap();
    }
    if (!reader.Error().empty() && reader.Line() < 1) __builtin_trap();
    return 0;
}
