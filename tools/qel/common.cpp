#include "common.h"
#include "parallel.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <system_error>

namespace qel::tool {

namespace {

// A message on stderr, or into the capture of the record this thread handles.
void Message(const char* prefix, const std::string& message) {
    if (RecordPrint* p = CapturedRecordPrint()) {
        p->Err.append(prefix).append(message).push_back('\n');
        return;
    }
    std::cerr << prefix << message << '\n';
}

}  // namespace

void Error(const std::string& message) { Message("qel: ", message); }

void Warning(const std::string& message) { Message("qel: warning: ", message); }

Input::Input(const std::string& name, bool binary) : FName(name) {
    if (name == "-") {
        FStream = &std::cin;
        return;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) {
        Error("cannot read '" + name + "': is a directory");
        return;
    }
    auto mode = binary ? std::ios::in | std::ios::binary : std::ios::in;
    FFile = std::make_unique<std::ifstream>(name, mode);
    if (!*FFile) {
        Error("cannot open '" + name + "'");
        FFile.reset();
        return;
    }
    const auto size = std::filesystem::file_size(name, ec);
    if (!ec) FSize = static_cast<long long>(size);
    FStream = FFile.get();
}

CLI::Validator AtLeast(long long Min) {
    const std::string want = "a whole number of at least " + std::to_string(Min);
    return CLI::Validator(
        [want, Min](std::string& text) -> std::string {
            long long v = 0;
            const char* end = text.data() + text.size();
            const auto [p, ec] = std::from_chars(text.data(), end, v);
            if (ec != std::errc{} || p != end || v < Min) return "must be " + want + ", not '" + text + "'";
            return {};
        },
        want);
}

bool StderrIsTerminal() noexcept { return ::isatty(2) != 0; }
bool StdoutIsTerminal() noexcept { return ::isatty(1) != 0; }

}  // namespace qel::tool
