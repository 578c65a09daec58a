// Fuzz target: the SD reader, record by record through ReadFromMDLSDFile and through
// SDFileReader with every data item collected, and the SD record writer; then the structure
// reader (format detection, clear-text tables) with hydrogens folded, from a stream.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include <qel/qel.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    qel::TCTab tab;
    qel::TPropRec props;
    try {
        qel::TextFile f = qel::TextFile::FromText(text);
        while (!f.Eof()) tab.ReadFromMDLSDFile(f, &props);
    } catch (const qel::EInOutError&) {
    }
    qel::SDReaderParams params;
    params.CollectDataItems = true;
    params.OnWarning = [](const qel::ReadIssue&) {};
    qel::SDFileReader reader(std::string_view(text), params);
    qel::SDRecord rec;
    std::ostringstream out;
    qel::TextFile w(out);
    while (reader.ReadNext(tab, rec)) {
        if (rec.Good) qel::WriteSDRecord(tab, w, &rec.Props, rec.DataItems);
    }
    w.Flush();
    qel::StructureReaderParams any;
    any.SD.FoldHydrogens = true;
    any.SD.CollectDataItems = true;
    std::istringstream in(text);
    qel::StructureReader structures(in, any);
    while (structures.ReadNext(tab, rec)) {
    }
    return 0;
}
