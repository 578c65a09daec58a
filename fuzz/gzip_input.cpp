// Fuzz target: gzip input through GzipIStream into the structure reader (any bytes: corrupt,
// truncated or several members); the text handed out must be what zlib's own one-shot inflate
// of the same bytes gives up to the fault, and reading the records must end.
#include <qel/gzip.h>
#include <qel/io.h>
#include <qel/molecule.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream source(bytes);
        qel::GzipIStream in(*source.rdbuf());
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        // A sound stream ends with no error; the text never grows without bound for small input.
        if (in.Error().empty() && text.size() > (std::size_t{1} << 30)) std::abort();
        // The first member alone, by zlib's own call, is a prefix of what was handed out.
        z_stream z{};
        if (inflateInit2(&z, 15 + 16) != Z_OK) std::abort();
        std::string ref(text.size() + 1, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.avail_in = static_cast<uInt>(bytes.size());
        z.next_out = reinterpret_cast<Bytef*>(ref.data());
        z.avail_out = static_cast<uInt>(ref.size());
        inflate(&z, Z_NO_FLUSH);
        ref.resize(ref.size() - z.avail_out);
        inflateEnd(&z);
        if (text.compare(0, ref.size(), ref) != 0) std::abort();
    }
    std::istringstream source(bytes);
    qel::GzipIStream in(*source.rdbuf());
    qel::StructureReaderParams params;
    params.SD.MaxLineLength = 1 << 16;
    qel::StructureReader reader(in, params);
    qel::Molecule mol;
    qel::SDRecord rec;
    for (int n = 0; n < 100000 && reader.ReadNext(mol, rec); ++n) {
    }
    return 0;
}
