// Fuzz target: aromaticity perception and the aromatic search of a benzene ring on every
// record of an SD text; aromatic bonds always join two aromatic atoms of the table.
#include <qel/qel.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qel::TCTab benzene;
    for (int a = 1; a <= 6; ++a) {
        qel::CTElem e;
        e.AtNum = 6;
        benzene.AddAtom(e);
    }
    for (int a = 1; a <= 6; ++a) benzene.MakeConnection(a, a % 6 + 1, a % 2 == 1 ? 2 : 1);
    qel::SubStrucOptions options;
    options.Trace = false;
    options.Aromatic = true;

    qel::SDReaderParams params;
    params.OnWarning = [](const qel::ReadIssue&) {};
    qel::SDFileReader reader(text, params);
    qel::SDRecord rec;
    qel::TCTab tab;
    qel::AromaticityRec arom;
    while (reader.ReadNext(tab, rec)) {
        qel::PerceiveAromaticity(tab, arom);
        for (int a = 0; a <= 64; ++a) {
            for (int b = 0; b <= 64; ++b) {
                if (arom.IsBond(a, b) && !(arom.IsBond(b, a) && arom.IsAtom(a) && arom.IsAtom(b))) {
                    std::abort();
                }
            }
        }
        (void)qel::SearchSubStruc(tab, benzene, nullptr, true, options);
    }
    return 0;
}
