// qel name: compress and decompress chemical names with the fragment dictionary.
#include <qel/elements.h>

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command.h"
#include "common.h"

namespace qel::tool {
namespace {

// Filled by CLI11 from whichever subcommand ran: both subcommands bind their positional texts and
// --hex to the same fields, and compress and decompress keep the two subcommands so that Process
// can ask which one was parsed.
struct Options {
    std::vector<std::string> texts;
    bool hex = false;
    bool json = false;
    CLI::App* compress = nullptr;
    CLI::App* decompress = nullptr;
};

// Two lower-case digits per byte, high half first: byte 167 gives 167 >> 4 = 10 ('a') and 167 & 15
// = 7, so "a7". The cast to unsigned char keeps bytes above 127 from indexing kDigits with a
// negative value.
std::string ToHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

// Accepts both letter cases; -1 marks any character that is not a hex digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two digits per byte, so an odd length fails at once: "4A" gives 4 * 16 + 10 = 74. On failure,
// bytes keeps what was decoded before the bad pair.
bool FromHex(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexValue(text[i]);
        const int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

// Handles one name (compress) or one compressed name (decompress); false on bad hex input.
bool Process(const Options& opts, const std::string& text) {
    // One line (indent -1); invalid UTF-8 in a name is replaced instead of making dump throw.
    const auto dump = [](const nlohmann::json& j) {
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    // require_subcommand(1) guarantees exactly one subcommand, so anything other than compress is
    // decompress.
    if (opts.compress->parsed()) {
        const std::string packed = CompressChemName(text);
        if (opts.json) {
            std::cout << dump({{"name", text},
                               {"compressed_hex", ToHex(packed)},
                               {"length", text.size()},
                               {"compressed_length", packed.size()}})
                      << '\n';
        } else {
            // Without --hex the raw compressed bytes go to stdout, whatever their values.
            std::cout << (opts.hex ? ToHex(packed) : packed) << '\n';
        }
        return true;
    }
    // Without --hex the text itself is taken as the compressed bytes.
    std::string packed = text;
    if (opts.hex && !FromHex(text, packed)) {
        Error("not hexadecimal bytes: '" + text + "'");
        return false;
    }
    const std::string name = DeCompressChemName(packed);
    if (opts.json) {
        // JSON always shows the compressed bytes as hex, even when they were read raw.
        std::cout << dump({{"compressed_hex", ToHex(packed)}, {"name", name}}) << '\n';
    } else {
        std::cout << name << '\n';
    }
    return true;
}

int Run(const Options& opts) {
    bool ok = true;
    // Only an empty list or a lone "-" reads stdin; a "-" among other texts is handled as a
    // literal text.
    const bool from_stdin = opts.texts.empty() || (opts.texts.size() == 1 && opts.texts[0] == "-");
    if (!from_stdin) {
        // Process comes first so every text is handled even after a failure; `ok && Process(...)`
        // would stop calling it.
        for (const auto& text : opts.texts) ok = Process(opts, text) && ok;
        return ok ? ExitOk : ExitBadInput;
    }
    for (std::string line; std::getline(std::cin, line);) {
        // Drops the carriage return of CRLF input so it is not compressed or hex-decoded as part
        // of the name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ok = Process(opts, line) && ok;
    }
    return ok ? ExitOk : ExitBadInput;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand("name", "Compress or decompress chemical names");
    cmd->require_subcommand(1);
    // The callback returned below captures this shared_ptr, keeping the fields CLI11 writes into
    // alive after Setup returns.
    auto opts = std::make_shared<Options>();
    opts->compress = cmd->add_subcommand(
        "compress", "Replace dictionary fragments by code bytes (one name per line from stdin)");
    opts->decompress =
        cmd->add_subcommand("decompress", "Expand code bytes back into fragments (lower case)");
    opts->compress->add_option("name", opts->texts, "Names; none or '-' reads lines from stdin");
    opts->compress->add_flag("--hex", opts->hex, "Write the compressed bytes as hexadecimal");
    opts->decompress->add_option("compressed", opts->texts,
                                 "Compressed names; none or '-' reads lines from stdin");
    opts->decompress->add_flag("--hex", opts->hex, "Read the compressed bytes as hexadecimal");
    // Both subcommands bind --json to the same field.
    for (auto* sub : {opts->compress, opts->decompress}) {
        sub->add_flag("--json", opts->json, "Machine-readable output (bytes as hexadecimal)");
    }
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("name", Setup);

}  // namespace
}  // namespace qel::tool
