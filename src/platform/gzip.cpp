// gzip streams over zlib: inflate while reading, deflate while writing, in blocks of 64 KiB.
#include <qel/gzip.h>
#include <zlib.h>

#include <new>

namespace qel {

namespace {

constexpr std::size_t kBlock = 1 << 16;
constexpr int kGzipWindow = 15 + 16;  // the largest window, with the gzip header and trailer

}  // namespace

// Returns true when the input starts with the two gzip magic bytes; anything shorter than two
// bytes gives false.
bool IsGzipHead(std::string_view Head) noexcept {
    return Head.size() >= 2 && static_cast<unsigned char>(Head[0]) == 0x1f &&
           static_cast<unsigned char>(Head[1]) == 0x8b;
}

// Matches a case-insensitive ".gz" suffix: "a.Gz" matches, and any path under three characters
// does not.
bool IsGzipName(std::string_view Path) noexcept {
    if (Path.size() < 3) return false;
    const std::string_view ext = Path.substr(Path.size() - 3);
    return ext[0] == '.' && (ext[1] == 'g' || ext[1] == 'G') && (ext[2] == 'z' || ext[2] == 'Z');
}

std::string_view WithoutGzipName(std::string_view Path) noexcept {
    return IsGzipName(Path) ? Path.substr(0, Path.size() - 3) : Path;
}

// ---- GzipInputBuf ---------------------------------------------------------------------------

struct GzipInputBuf::State {
    z_stream Z{};
    char In[kBlock];
    char Out[kBlock];
    bool InMember = true;  // a member has begun (or is expected first) and has not ended
    bool Done = false;
};

GzipInputBuf::GzipInputBuf(std::streambuf& Source) : FState(new State), FSource(Source) {
    if (inflateInit2(&FState->Z, kGzipWindow) != Z_OK) throw std::bad_alloc();
    // An empty get area makes the first read call underflow.
    setg(FState->Out, FState->Out, FState->Out);
}

GzipInputBuf::~GzipInputBuf() { inflateEnd(&FState->Z); }

// Hands out at most one block of output per call, looping while inflate produces nothing, for
// example while it reads a header. Failures are kept in FError rather than thrown, and they end
// the stream: every later call returns eof.
GzipInputBuf::int_type GzipInputBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    State& s = *FState;
    z_stream& z = s.Z;
    while (!s.Done && FError.empty()) {
        if (z.avail_in == 0) {
            const std::streamsize n = FSource.sgetn(s.In, kBlock);
            // The source ending inside a member means truncated input; ending right after a
            // complete member is a normal end.
            if (n <= 0) {
                s.Done = true;
                if (s.InMember) FError = "the gzip data ends early (a truncated file?)";
                break;
            }
            FCompressedRead += n;
            z.next_in = reinterpret_cast<Bytef*>(s.In);
            z.avail_in = static_cast<uInt>(n);
        }
        // This is reached only with input pending, so a reset happens only when more bytes follow
        // an ended member, and concatenated members are read one after another.
        if (!s.InMember) {  // a further member follows the one that ended
            inflateReset(&z);
            s.InMember = true;
        }
        z.next_out = reinterpret_cast<Bytef*>(s.Out);
        z.avail_out = kBlock;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t made = kBlock - z.avail_out;
        if (rc == Z_STREAM_END) {
            s.InMember = false;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            FError =
                std::string("corrupt gzip data: ") + (z.msg != nullptr ? z.msg : "inflate failed");
        }
        // Output made before an error is still delivered; the recorded error ends the stream on
        // the next call.
        if (made > 0) {
            setg(s.Out, s.Out, s.Out + made);
            return traits_type::to_int_type(*gptr());
        }
    }
    return traits_type::eof();
}

// ---- GzipOutputBuf --------------------------------------------------------------------------

struct GzipOutputBuf::State {
    z_stream Z{};
    char In[kBlock];
    char Out[kBlock];
};

GzipOutputBuf::GzipOutputBuf(std::streambuf& Destination, int Level)
    : FState(new State), FDest(Destination) {
    if (deflateInit2(&FState->Z, Level, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // The put area is the In block; overflow compresses it once it is full.
    setp(FState->In, FState->In + kBlock);
}

// Finish writes the gzip trailer if no caller has done so.
GzipOutputBuf::~GzipOutputBuf() {
    Finish();
    deflateEnd(&FState->Z);
}

// Compresses the pending put area and writes all output to FDest. With Z_FINISH it loops until the
// stream ends; otherwise it stops when a call leaves output space unused, meaning zlib has nothing
// more to give now. After a failed write, later output is dropped but the input is still consumed,
// and the put area is emptied either way.
bool GzipOutputBuf::Deflate(int Flush) {
    z_stream& z = FState->Z;
    z.next_in = reinterpret_cast<Bytef*>(pbase());
    z.avail_in = static_cast<uInt>(pptr() - pbase());
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(FState->Out);
        z.avail_out = kBlock;
        const int rc = deflate(&z, Flush);
        const std::streamsize have = static_cast<std::streamsize>(kBlock - z.avail_out);
        if (have > 0 && !FFailed && FDest.sputn(FState->Out, have) != have) FFailed = true;
        if (Flush == Z_FINISH ? rc == Z_STREAM_END || rc == Z_STREAM_ERROR : z.avail_out != 0)
            break;
    }
    setp(FState->In, FState->In + kBlock);
    return !FFailed;
}

GzipOutputBuf::int_type GzipOutputBuf::overflow(int_type Ch) {
    // After Finish the put area is null, so every write arrives here and is refused.
    if (FFinished) return traits_type::eof();
    if (!Deflate(Z_NO_FLUSH)) return traits_type::eof();
    // The full block was just compressed, so the character fits in the emptied put area.
    if (!traits_type::eq_int_type(Ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(Ch);
        pbump(1);
    }
    return traits_type::not_eof(Ch);
}

int GzipOutputBuf::sync() {
    // The compressed bytes stay in zlib until more come or Finish: a flush of the text (every
    // message on stderr flushes standard output) does not cut the stream into blocks.
    if (FFinished) return FFailed ? -1 : 0;
    return Deflate(Z_NO_FLUSH) ? 0 : -1;
}

// Runs once; later calls only report whether any write or the final destination sync failed.
bool GzipOutputBuf::Finish() {
    if (!FFinished) {
        FFinished = true;
        Deflate(Z_FINISH);
        setp(nullptr, nullptr);  // what comes after the end is refused
        if (FDest.pubsync() != 0) FFailed = true;
    }
    return !FFailed;
}

}  // namespace qel
