// The Pascal text file over the line reader: opening, line and token reading, number
// parsing and writing.
#include <qel/streams.h>
#include <qel/textfile.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <system_error>
#include <utility>

#include "support/numbers.h"

namespace qel {

// ---- TextFile -------------------------------------------------------------------------------

TextFile::TextFile(std::istream& In) : reader_(std::make_unique<LineReader>(In)) {}

TextFile::TextFile(std::ostream& Out) : out_(&Out) {}

TextFile TextFile::FromText(std::string_view Text) {
    TextFile f;
    f.reader_ = std::make_unique<LineReader>(Text);
    return f;
}

TextFile TextFile::OpenRead(const std::string& Path) {
    std::error_code ec;
    if (std::filesystem::is_directory(Path, ec)) {
        throw EInOutError("Cannot open \"" + Path + "\" for reading: it is a directory");
    }
    auto in = std::make_unique<std::ifstream>(Path, std::ios::binary);
    if (!in->is_open()) {
        throw EInOutError("Cannot open \"" + Path + "\" for reading");
    }
    TextFile f;
    f.reader_ = std::make_unique<LineReader>(*in);
    f.ownedIn_ = std::move(in);
    f.name_ = Path;
    return f;
}

namespace {
TextFile OpenOut(const std::string& Path, std::ios::openmode Mode,
                 std::unique_ptr<std::ostream>& Owned) {
    auto out = std::make_unique<std::ofstream>(Path, Mode);
    if (!out->is_open()) throw EInOutError("Cannot open \"" + Path + "\" for writing");
    TextFile f(*out);
    Owned = std::move(out);
    return f;
}
}  // namespace

TextFile TextFile::OpenWrite(const std::string& Path) {
    std::unique_ptr<std::ostream> owned;
    TextFile f = OpenOut(Path, std::ios::binary | std::ios::trunc, owned);
    f.ownedOut_ = std::move(owned);
    f.name_ = Path;
    return f;
}

TextFile TextFile::OpenAppend(const std::string& Path) {
    std::unique_ptr<std::ostream> owned;
    TextFile f = OpenOut(Path, std::ios::binary | std::ios::app, owned);
    f.ownedOut_ = std::move(owned);
    f.name_ = Path;
    return f;
}

TextFile::TextFile(TextFile&& Other) noexcept { *this = std::move(Other); }

TextFile& TextFile::operator=(TextFile&& Other) noexcept {
    if (this == &Other) return *this;
    if (out_ != nullptr) out_->flush();
    ownedIn_ = std::move(Other.ownedIn_);
    ownedOut_ = std::move(Other.ownedOut_);
    reader_ = std::move(Other.reader_);
    out_ = std::exchange(Other.out_, nullptr);
    name_ = std::move(Other.name_);
    line_ = std::exchange(Other.line_, {});
    pos_ = std::exchange(Other.pos_, 0);
    haveLine_ = std::exchange(Other.haveLine_, false);
    lineEnded_ = std::exchange(Other.lineEnded_, false);
    return *this;
}

TextFile::~TextFile() {
    if (out_ != nullptr) out_->flush();
}

void TextFile::Close() {
    if (out_ != nullptr) {
        out_->flush();
        const bool bad = !*out_;
        out_ = nullptr;
        ownedOut_.reset();
        if (bad) Fail("Write error");
    }
    reader_.reset();
    ownedIn_.reset();
    line_ = {};
    pos_ = 0;
    haveLine_ = false;
}

void TextFile::Fail(const std::string& What) const {
    throw EInOutError(name_.empty() ? What : What + " (\"" + name_ + "\")");
}

void TextFile::NeedInput() const {
    if (reader_ == nullptr) Fail("File not open for input");
}

void TextFile::NeedOutput() const {
    if (out_ == nullptr) Fail("File not open for output");
}

std::int64_t TextFile::LineNumber() const noexcept {
    return reader_ ? reader_->LineNumber() : 0;
}

bool TextFile::Ensure() {
    NeedInput();
    if (haveLine_) return pos_ < line_.size() || lineEnded_;
    if (!reader_->NextLine(line_)) return false;
    haveLine_ = true;
    pos_ = 0;
    lineEnded_ = reader_->LastLineEnded();
    return true;
}

bool TextFile::Eof() { return !Ensure(); }

bool TextFile::Eoln() { return !Ensure() || pos_ >= line_.size(); }

void TextFile::ReadLn() {
    if (Ensure()) haveLine_ = false;
}

void TextFile::ReadLn(std::string& S) {
    std::string_view v;
    if (ReadLnView(v)) {
        S.assign(v.data(), v.size());
    } else {
        S.clear();
    }
}

bool TextFile::ReadLnView(std::string_view& S) {
    if (!Ensure()) {
        S = {};
        return false;
    }
    S = line_.substr(pos_);
    haveLine_ = false;
    return true;
}

void TextFile::Read(std::string& S) {
    if (!Ensure()) {
        S.clear();
        return;
    }
    S.assign(line_.substr(pos_));
    pos_ = line_.size();
}

void TextFile::Read(char& C) {
    if (!Ensure()) {
        C = '\x1A';
        return;
    }
    if (pos_ < line_.size()) {
        C = line_[pos_++];
    } else {
        C = '\n';
        haveLine_ = false;
    }
}

std::string TextFile::ReadStr(std::int32_t N) {
    if (N <= 0 || !Ensure()) return {};
    const std::size_t n = std::min(static_cast<std::size_t>(N), line_.size() - pos_);
    std::string s(line_.substr(pos_, n));
    pos_ += n;
    return s;
}

bool TextFile::SkipBlanks(bool SkipLineEnds) {
    while (Ensure()) {
        if (pos_ < line_.size()) {
            const char c = line_[pos_];
            if (c != ' ' && c != '\t') return true;
            ++pos_;
        } else if (SkipLineEnds) {
            haveLine_ = false;
        } else {
            return false;
        }
    }
    return false;
}

std::string_view TextFile::Token() {
    if (!SkipBlanks(true)) return {};
    const std::size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t') ++pos_;
    return line_.substr(start, pos_ - start);
}

using detail::ParseIntToken;
using detail::ParseRealToken;

void TextFile::Read(std::int32_t& N) {
    const std::string_view t = Token();
    if (t.empty()) {
        N = 0;
        return;
    }
    if (!ParseIntToken(t, N)) Fail("Invalid numeric format: \"" + std::string(t.substr(0, 40)) + "\"");
}

void TextFile::Read(double& X) {
    const std::string_view t = Token();
    if (t.empty()) {
        X = 0.0;
        return;
    }
    if (!ParseRealToken(t, X)) Fail("Invalid numeric format: \"" + std::string(t.substr(0, 40)) + "\"");
}

void TextFile::Write(std::string_view S) {
    NeedOutput();
    out_->write(S.data(), static_cast<std::streamsize>(S.size()));
    if (!*out_) Fail("Write error");
}

void TextFile::Write(char C) { Write(std::string_view(&C, 1)); }

void TextFile::Write(std::int32_t N) { Write(static_cast<std::int64_t>(N)); }

void TextFile::Write(std::int64_t N) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, N);
    Write(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void TextFile::Write(std::uint64_t N) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, N);
    Write(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void TextFile::Write(double X) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, X);
    Write(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void TextFile::Flush() {
    NeedOutput();
    out_->flush();
    if (!*out_) Fail("Write error");
}

std::string StrReal(double X, std::int32_t Width, std::int32_t Decimals) {
    Decimals = std::clamp(Decimals, 0, 60);
    char buf[400];
    std::to_chars_result r{};
    if (std::isfinite(X) && std::abs(X) < 1e300) {
        r = std::to_chars(buf, buf + sizeof buf, X, std::chars_format::fixed, Decimals);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, X);
    }
    std::string s(buf, r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf) : 0);
    const std::size_t w = static_cast<std::size_t>(std::clamp(Width, 0, 1024));
    if (s.size() < w) s.insert(0, w - s.size(), ' ');
    return s;
}

std::string StrInt(std::int64_t N, std::int32_t Width) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, N);
    std::string s(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t w = static_cast<std::size_t>(std::clamp(Width, 0, 1024));
    if (s.size() < w) s.insert(0, w - s.size(), ' ');
    return s;
}

}  // namespace qel
