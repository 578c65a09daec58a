// TextFile token, character and line reading over arbitrary bytes, and agreement of the three
// line readers (in memory, over an istream with a small buffer, ReadLnStream over a TStream).
//
// Input: byte 0 gives the number k of operation bytes that follow (k = byte0 % 16); the rest is
// the text.
#include <qel/streams.h>
#include <qel/support.h>
#include <qel/textfile.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Ops are applied in turn, op i being ops[i % size], or i itself when ops is empty; each op modulo
// 9 picks one TextFile read, and the limit of 4 * size + 64 steps ends the loop even if a read
// consumes nothing.
void ReadTokens(std::string_view ops, std::string_view text) {
    auto f = qel::TextFile::FromText(text);
    const std::size_t limit = 4 * text.size() + 64;
    for (std::size_t i = 0; i < limit && !f.Eof(); ++i) {
        const auto op = static_cast<unsigned char>(ops.empty() ? i : ops[i % ops.size()]);
        try {
            switch (op % 9) {
                case 0:
                    f.ReadLn();
                    break;
                case 1: {
                    std::string s;
                    f.ReadLn(s);
                    // The line end, carriage return included, is never part of the string read.
                    Check(s.find_first_of("\r\n") == std::string::npos);
                    break;
                }
                case 2: {
                    char c = 0;
                    f.Read(c);
                    Check(c != '\r');
                    break;
                }
                case 3: {
                    std::int32_t n = 0;
                    f.Read(n);
                    break;
                }
                case 4: {
                    double x = 0;
                    f.Read(x);
                    break;
                }
                case 5:
                    // The length op % 7 runs from 0 to 6: op 5 asks ReadStr(5), op 14 asks
                    // ReadStr(0), op 23 asks ReadStr(2).
                    Check(f.ReadStr(op % 7).size() <= op % 7u);
                    break;
                case 6:
                    (void)f.Eoln();
                    break;
                case 7:
                    (void)f.SkipBlanks(op & 0x10);
                    break;
                default: {
                    std::string s;
                    f.Read(s);
                    // After a string read the file must stand at a line end.
                    Check(f.Eoln());
                    break;
                }
            }
        } catch (const qel::EInOutError&) {
            // A token that is not a number: reading goes on after it.
        }
    }
}

// Splits the text into lines three ways and requires the same lines: in memory, over an istream
// with a 3-byte buffer so that lines cross refills, and through ReadLnStream; the istream reader
// must also report every byte consumed.
void CompareLineReaders(std::string_view text) {
    std::vector<std::string> mem;
    qel::LineReader m(text);
    std::string_view line;
    while (m.NextLine(line)) mem.emplace_back(line);

    std::istringstream in{std::string(text)};
    qel::LineReader r(in, 3);
    std::size_t k = 0;
    while (r.NextLine(line)) {
        Check(k < mem.size() && line == mem[k]);
        ++k;
    }
    Check(k == mem.size());
    Check(r.Consumed() == static_cast<std::int64_t>(text.size()));

    qel::TStringStream s{std::string(text)};
    // Empty text starts at the end and yields no line; otherwise atEnd must turn true only after
    // the last line.
    bool atEnd = text.empty();
    for (k = 0; k < mem.size(); ++k) {
        Check(!atEnd);
        Check(qel::ReadLnStream(s, atEnd, 0) == mem[k]);
    }
    Check(atEnd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // k is byte 0 modulo 16 but at most the bytes that follow: size 5 with byte 0 equal to 20
    // gives k = 4 and an empty text.
    const std::size_t k = std::min<std::size_t>(data[0] % 16, size - 1);
    const std::string_view ops(reinterpret_cast<const char*>(data) + 1, k);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1 + k, size - 1 - k);
    ReadTokens(ops, text);
    CompareLineReaders(text);
    return 0;
}
