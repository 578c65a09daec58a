// Fuzz target: MDL molfile and connection-table readers (text file and stream), the property
// lines, and the molfile writer on whatever was read.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include <qel/qel.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        qel::TCTab tab;
        qel::TextFile f = qel::TextFile::FromText(text);
        if (tab.ReadFromMDLMolFile(f)) qel::ReadMDLPropertyLines(tab, f);

        qel::TCTab other;
        qel::TStringStream s(text);
        other.ReadFromMDLMolStream(s);
        qel::TStringStream s2(text);
        other.ReadFromMDLCTabStream(s2);

        std::ostringstream out;
        qel::TextFile w(out);
        std::string name;
        tab.WriteToMDLMolFile(w, name, "fuzz", 1, "");
        tab.WriteToClearTextFile(w);
        tab.WriteToMolConnXFile(1, w);
        w.Flush();
        const std::string written = out.str();
        qel::TCTab back;
        qel::TextFile r = qel::TextFile::FromText(written);
        back.ReadFromMDLMolFile(r);
    } catch (const qel::EInOutError&) {
    }
    return 0;
}
