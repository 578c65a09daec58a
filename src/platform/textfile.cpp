// The buffered line reader and the Pascal text file built on it.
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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qel {

namespace {

// Offset of the first line break character (LF or CR) in [p, p + n), or n. Lines of
// structure files are short: comparing sixteen bytes at a time in place finds most breaks
// within a few steps, where the library's search costs a call and its set-up per line.
inline std::size_t FindBreak(const char* p, std::size_t n) noexcept {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    auto hitsAt = [&](std::size_t at) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(c, lf), _mm_cmpeq_epi8(c, cr))));
    };
    for (; i + 32 <= n; i += 32) {
        const unsigned hits = hitsAt(i) | (hitsAt(i + 16) << 16);
        if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits));
    }
    for (; i + 16 <= n; i += 16) {
        const unsigned hits = hitsAt(i);
        if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits));
    }
#endif
    for (; i < n; ++i) {
        if (p[i] == '\n' || p[i] == '\r') return i;
    }
    return n;
}

}  // namespace

// ---- LineReader -----------------------------------------------------------------------------

LineReader::LineReader(std::istream& In, std::size_t BufferSize, std::size_t MaxLineLength)
    : kind_(Source::IStream),
      in_(&In),
      buf_(std::max<std::size_t>(BufferSize, 16)),
      maxLine_(MaxLineLength) {
    data_ = buf_.data();
    // A stream that failed to open (or broke) is an error; one already read to its end is
    // simply empty.
    if (In.bad() || (In.fail() && !In.eof())) throw EInOutError("Stream not readable");
}

LineReader::LineReader(TStream& In, std::size_t BufferSize, std::size_t MaxLineLength)
    : kind_(Source::Stream),
      stream_(&In),
      buf_(std::max<std::size_t>(BufferSize, 16)),
      maxLine_(MaxLineLength) {
    data_ = buf_.data();
    streamStart_ = In.Position();
}

LineReader::LineReader(std::string_view Text) noexcept
    : kind_(Source::Memory),
      maxLine_(static_cast<std::size_t>(-1)),
      data_(Text.data()),
      end_(Text.size()),
      eof_(true) {}

LineReader::~LineReader() {
    try {
        SyncStream();
    } catch (...) {
        // A stream that cannot seek back keeps the position it has.
    }
}

LineReader::LineReader(LineReader&& Other) noexcept { *this = std::move(Other); }

LineReader& LineReader::operator=(LineReader&& Other) noexcept {
    if (this == &Other) return *this;
    kind_ = Other.kind_;
    in_ = Other.in_;
    stream_ = Other.stream_;
    streamStart_ = Other.streamStart_;
    const bool buffered = Other.kind_ != Source::Memory;
    buf_ = std::move(Other.buf_);
    maxLine_ = Other.maxLine_;
    skipRefused_ = Other.skipRefused_;
    data_ = buffered ? buf_.data() : Other.data_;
    begin_ = Other.begin_;
    end_ = Other.end_;
    eof_ = Other.eof_;
    lastEnded_ = Other.lastEnded_;
    lineNo_ = Other.lineNo_;
    consumed_ = Other.consumed_;
    Other.kind_ = Source::None;
    Other.in_ = nullptr;
    Other.stream_ = nullptr;
    Other.data_ = nullptr;
    Other.begin_ = Other.end_ = 0;
    Other.eof_ = true;
    return *this;
}

void LineReader::SyncStream() {
    if (kind_ == Source::Stream && stream_ != nullptr) {
        stream_->Seek(streamStart_ + consumed_, soBeginning);
    }
}

std::size_t LineReader::Fill() {
    if (eof_ || kind_ == Source::Memory || kind_ == Source::None) {
        eof_ = true;
        return 0;
    }
    // Move the unconsumed rest to the front; grow when a single line fills the buffer.
    if (begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buf_.size()) {
        // The buffer holds one unfinished line only (FindLine found no break in it, or a CR
        // at its end that may start a CR LF).
        const std::size_t partial = end_ - (buf_[end_ - 1] == '\r' ? 1 : 0);
        if (partial > maxLine_) {
            // Refused; what is read of it is dropped and the rest is passed over as it comes.
            consumed_ += static_cast<std::int64_t>(end_);
            end_ = 0;
            ++lineNo_;
            lastEnded_ = true;
            skipRefused_ = true;
            throw EInOutError("Line too long to read");
        }
        try {
            buf_.resize(buf_.size() * 2);
        } catch (const std::bad_alloc&) {
            throw EInOutError("Line too long to read");
        }
    }
    data_ = buf_.data();
    const std::size_t room = buf_.size() - end_;
    std::size_t got = 0;
    if (kind_ == Source::IStream) {
        try {
            in_->read(buf_.data() + end_, static_cast<std::streamsize>(room));
        } catch (const std::ios_base::failure&) {
            // A stream with exceptions switched on throws at its end too.
            if (in_->bad() || !in_->eof()) throw EInOutError("Read error");
        }
        got = static_cast<std::size_t>(in_->gcount());
        if (in_->bad()) throw EInOutError("Read error");
        if (got < room) eof_ = true;
    } else {
        const std::int64_t n = stream_->Read(buf_.data() + end_, static_cast<std::int64_t>(room));
        got = n > 0 ? static_cast<std::size_t>(n) : 0;
        if (got == 0) eof_ = true;
    }
    end_ += got;
    return got;
}

// The line at begin_ (which must hold input): its length and the length of its break, 0 for a
// last line without one. False when the buffer does not hold the whole line yet.
[[gnu::always_inline]] inline bool LineReader::LineAt(std::size_t& Len,
                                                      std::size_t& Brk) const noexcept {
    const char* start = data_ + begin_;
    const std::size_t avail = end_ - begin_;
    Len = FindBreak(start, avail);
    if (Len < avail && start[Len] == '\n') {
        Brk = 1;
    } else if (Len < avail) {  // CR, alone or before LF
        if (Len + 1 < avail) {
            Brk = start[Len + 1] == '\n' ? 2 : 1;
        } else if (eof_) {
            Brk = 1;
        } else {
            return false;  // a CR at the end of the buffer: LF may follow
        }
    } else if (eof_) {
        Brk = 0;
    } else {
        return false;
    }
    return true;
}

// Finds a complete line in [begin_, end_); at the end of the input the rest is a line too.
[[gnu::always_inline]] inline bool LineReader::FindLine(std::string_view& Line) {
    std::size_t len = 0, brk = 0;
    if (begin_ == end_ || !LineAt(len, brk)) return false;
    const char* start = data_ + begin_;
    if (len > maxLine_) [[unlikely]] {
        // Refused, but passed over: the next call goes on with the line after it.
        begin_ += len + brk;
        consumed_ += static_cast<std::int64_t>(len + brk);
        ++lineNo_;
        lastEnded_ = brk != 0;
        throw EInOutError("Line too long to read");
    }
    Line = std::string_view(start, len);
    lastEnded_ = brk != 0;
    begin_ += len + brk;
    consumed_ += static_cast<std::int64_t>(len + brk);
    ++lineNo_;
    return true;
}

bool LineReader::SkipRefusedLine() {
    std::size_t len = 0, brk = 0;
    if (begin_ == end_ || !LineAt(len, brk)) {
        // All that is buffered still belongs to the refused line.
        consumed_ += static_cast<std::int64_t>(end_ - begin_);
        begin_ = end_;
        if (eof_) skipRefused_ = false;
        return false;
    }
    begin_ += len + brk;
    consumed_ += static_cast<std::int64_t>(len + brk);
    skipRefused_ = false;
    return true;
}

bool LineReader::NextLine(std::string_view& Line) {
    for (;;) {
        if (skipRefused_ && !SkipRefusedLine()) [[unlikely]] {
            if (eof_) break;
            Fill();
            continue;
        }
        if (FindLine(Line)) return true;
        if (eof_) break;
        Fill();
    }
    Line = {};
    lastEnded_ = false;
    return false;
}

bool LineReader::AtEndAfterFill() {
    while (begin_ == end_ && !eof_) Fill();
    return begin_ == end_;
}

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

namespace {

bool ParseInt(std::string_view t, std::int32_t& n) {
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (!t.empty() && t.front() == '-') return false;
    }
    if (t.empty()) return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    return ec == std::errc() && p == t.data() + t.size();
}

bool ParseReal(std::string_view t, double& x) {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    // Digits or a point must follow the sign: no inf, nan or second sign.
    std::size_t i = (!t.empty() && t.front() == '-') ? 1 : 0;
    if (i >= t.size()) return false;
    const char c = t[i];
    if (!(c >= '0' && c <= '9') && c != '.') return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), x, std::chars_format::general);
    return ec == std::errc() && p == t.data() + t.size();
}

}  // namespace

void TextFile::Read(std::int32_t& N) {
    const std::string_view t = Token();
    if (t.empty()) {
        N = 0;
        return;
    }
    if (!ParseInt(t, N)) Fail("Invalid numeric format: \"" + std::string(t.substr(0, 40)) + "\"");
}

void TextFile::Read(double& X) {
    const std::string_view t = Token();
    if (t.empty()) {
        X = 0.0;
        return;
    }
    if (!ParseReal(t, X)) Fail("Invalid numeric format: \"" + std::string(t.substr(0, 40)) + "\"");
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
