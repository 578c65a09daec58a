/*
 * Carries out the tool's shared conventions. Error and Warning print to stderr, or into the
 * captured output of the record this thread handles. Input reads from standard input or a file,
 * refuses directories, and adds a gzip decoder when the name or the first byte says so. OutputFile
 * swaps std::cout's buffer for a file (through a gzip encoder for ".gz") until Close or its
 * destructor gives standard output back; only Close writes the gzip trailer and reports write
 * failures. AtLeast and the terminal tests serve option parsing and deciding where messages go.
 */
#include "common.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "parallel.h"

namespace qel::tool {

namespace {

// A message on stderr, or into the capture of the record this thread handles.
void Message(const char* prefix, const std::string& message) {
    // Appending to the record's capture keeps a message next to that record's output when -j runs
    // records on several threads.
    if (RecordPrint* p = CapturedRecordPrint()) {
        p->Err.append(prefix).append(message).push_back('\n');
        return;
    }
    std::cerr << prefix << message << '\n';
}

}  // namespace

void Error(const std::string& message) { Message("qel: ", message); }

void Warning(const std::string& message) { Message("qel: warning: ", message); }

// Every failure path returns before FStream is set, so FStream stays null and Ok() is false.
Input::Input(const std::string& name, bool binary) : FName(name) {
    std::istream* in = &std::cin;
    if (name != "-") {
        std::error_code ec;
        // The error_code overload returns false for a missing path instead of throwing, so opening
        // the file reports it.
        if (std::filesystem::is_directory(name, ec)) {
            Error("cannot read '" + name + "': is a directory");
            return;
        }
        auto mode = binary ? std::ios::in | std::ios::binary : std::ios::in;
        FFile = std::make_unique<std::ifstream>(name, mode);
        if (!*FFile) {
            // A quoted pattern that the tool found no file for (see ExpandInputs).
            const bool pattern = name.find_first_of("*?[") != std::string::npos &&
                                 !std::filesystem::exists(name, ec);
            Error(pattern ? "no file matches '" + name + "'" : "cannot open '" + name + "'");
            FFile.reset();
            return;
        }
        // A file whose size cannot be read leaves FSize at -1, the value for standard input.
        const auto size = std::filesystem::file_size(name, ec);
        if (!ec) FSize = static_cast<long long>(size);
        in = FFile.get();
    }
    // No text file begins with the byte 1f (a control character); a gzip file always does.
    if (IsGzipName(name) || in->peek() == 0x1f) {
        // peek leaves the byte in the buffer, so the decoder reads the stream from its first byte.
        FGzip = std::make_unique<GzipIStream>(*in->rdbuf());
        in = FGzip.get();
    }
    FStream = in;
}

Input::~Input() = default;

// Without gzip, each byte of text is one byte of the file.
long long Input::Consumed(long long Read) const noexcept {
    return FGzip ? FGzip->CompressedRead() : Read;
}

bool Input::ReportFault() const {
    if (!FGzip || FGzip->Error().empty()) return false;
    Error(FName + ": " + FGzip->Error());
    return true;
}

// For "-" FSaved stays null, so neither Close nor the destructor touches std::cout's buffer.
OutputFile::OutputFile(const std::string& Name) : FName(Name) {
    if (Name == "-") {
        FOk = true;
        return;
    }
    FFile = std::make_unique<std::ofstream>(Name, std::ios::binary | std::ios::trunc);
    if (!*FFile) {
        Error("cannot write '" + Name + "'");
        return;
    }
    std::streambuf* buf = FFile->rdbuf();
    if (IsGzipName(Name)) {
        FGzip = std::make_unique<GzipOStream>(*buf);
        buf = FGzip->rdbuf();
    }
    // rdbuf returns the buffer it replaces; it is kept so that std::cout can get it back.
    FSaved = std::cout.rdbuf(buf);
    FOk = true;
}

// When Close has not run (an early return), this still hands std::cout its own buffer back.
OutputFile::~OutputFile() {
    if (FSaved != nullptr) std::cout.rdbuf(FSaved);
}

bool OutputFile::Close() {
    // A second call returns the first call's result and does nothing else.
    if (FClosed || !FOk) return FOk;
    FClosed = true;
    if (FSaved == nullptr) return true;  // standard output: main checks it
    // errno is cleared so that only a failure during these writes is reported.
    errno = 0;
    std::cout.flush();
    bool ok = static_cast<bool>(std::cout);
    // Finish comes before "&& ok", so the trailer is still written after a failed flush.
    if (FGzip) ok = FGzip->Finish() && ok;
    int err = errno;  // the first failed write's reason
    errno = 0;
    FFile->close();
    // The reason from close is used only when no earlier write failed.
    if (err == 0) err = errno;
    ok = ok && !FFile->fail();
    std::cout.rdbuf(FSaved);
    FSaved = nullptr;
    // The failure is this file's, not standard output's.
    std::cout.clear();
    if (!ok)
        Error("cannot write '" + FName + "'" +
              (err != 0 ? std::string(": ") + std::strerror(err) : std::string()));
    FOk = ok;
    return ok;
}

// from_chars takes no leading '+' or blank, and p != end rejects trailing text. With Min 1, "0"
// and "1x" both fail, but "7" passes.
CLI::Validator AtLeast(long long Min) {
    const std::string want = "a whole number of at least " + std::to_string(Min);
    return CLI::Validator(
        [want, Min](std::string& text) -> std::string {
            long long v = 0;
            const char* end = text.data() + text.size();
            const auto [p, ec] = std::from_chars(text.data(), end, v);
            if (ec != std::errc{} || p != end || v < Min)
                return "must be " + want + ", not '" + text + "'";
            return {};
        },
        want);
}

// The descriptors are fixed: 1 is standard output and 2 is standard error.
bool StderrIsTerminal() noexcept { return ::isatty(2) != 0; }
bool StdoutIsTerminal() noexcept { return ::isatty(1) != 0; }

}  // namespace qel::tool
