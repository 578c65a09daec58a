// Fuzz target: the clear-text reader ReadFromClearTextFileCTABG, called until the input is used up.
#include <qel/qel.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    qel::TCTab tab;
    try {
        qel::TextFile f = qel::TextFile::FromText(text);
        for (int i = 0; i < 4 && !f.Eof(); ++i) tab.ReadFromClearTextFileCTABG(f);
    } catch (const qel::EInOutError&) {
    }
    return 0;
}
