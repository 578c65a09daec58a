#include "structure_input.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <streambuf>

#include "common.h"

namespace qel::tool {
namespace {

// A stream that gives the bytes already read for format detection, then the rest of the input.
class PrefixBuf : public std::streambuf {
public:
    PrefixBuf(std::string prefix, std::istream& rest) : prefix_(std::move(prefix)), rest_(rest) {
        char* p = prefix_.data();
        setg(p, p, p + prefix_.size());
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        rest_.read(buf_, sizeof buf_);
        const std::streamsize n = rest_.gcount();
        if (n <= 0) return traits_type::eof();
        setg(buf_, buf_, buf_ + n);
        return traits_type::to_int_type(*gptr());
    }
    std::streamsize xsgetn(char* s, std::streamsize count) override {
        std::streamsize done = 0;
        while (done < count) {
            if (gptr() == egptr() && underflow() == traits_type::eof()) break;
            const std::streamsize n = std::min<std::streamsize>(count - done, egptr() - gptr());
            std::copy(gptr(), gptr() + n, s + done);
            gbump(static_cast<int>(n));
            done += n;
        }
        return done;
    }

private:
    std::string prefix_;
    std::istream& rest_;
    char buf_[1 << 16];
};

// A progress line on stderr: percent of bytes, records, records per second.
class Progress {
public:
    Progress(long long total, bool enabled)
        : total_(total), enabled_(enabled && total > kMinBytes && StderrIsTerminal()) {}
    ~Progress() {
        if (shown_) std::cerr << "\r\033[K" << std::flush;
    }
    void Update(std::int64_t bytes, std::int64_t records) {
        if (!enabled_ || (records & 63) != 0) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        const double secs = std::chrono::duration<double>(now - start_).count();
        const double pct = 100.0 * static_cast<double>(bytes) / static_cast<double>(total_);
        const int filled = static_cast<int>(pct / 5.0);
        char line[160];
        std::snprintf(line, sizeof line, "\r[%-20.*s] %5.1f%%  %lld records  %.0f records/s",
                      filled, "####################", pct, static_cast<long long>(records),
                      secs > 0 ? static_cast<double>(records) / secs : 0.0);
        std::cerr << line << std::flush;
        shown_ = true;
    }

private:
    static constexpr long long kMinBytes = 4LL << 20;
    long long total_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_{};
};

void ReportBad(const std::string& name, std::int64_t index, std::int64_t line,
               const std::string& problem, const StructureReadOptions& options) {
    std::string msg = name + ": record " + std::to_string(index);
    if (line > 0) msg += " (line " + std::to_string(line) + ")";
    Error(msg + ": " + problem);
    if (options.OnBadRecord) options.OnBadRecord(index, problem);
}

std::int64_t CountOf(const std::string& text, const std::string& what) {
    std::int64_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

}  // namespace

std::int32_t BondCount(const TCTab& Tab) {
    std::int32_t n = 0;
    for (std::int32_t i = 1; i <= Tab.NAtoms; ++i) n += Tab.GetNBonds(i);
    return n / 2;
}

StructureReadResult ForEachStructure(const std::string& Name, const StructureReadOptions& Options,
                                     const std::function<void(const StructureRecord&)>& OnRecord) {
    Input input(Name);
    if (!input.Ok()) return {};
    return ForEachStructure(input, Options, OnRecord);
}

StructureReadResult ForEachStructure(Input& input, const StructureReadOptions& Options,
                                     const std::function<void(const StructureRecord&)>& OnRecord) {
    StructureReadResult result;
    const std::string& Name = input.Name();
    std::istream& in = input.Stream();

    // The head decides the format; a molfile or a clear-text table is read whole.
    std::string head(1 << 16, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const bool complete = in.eof() || in.peek() == std::char_traits<char>::eof();
    StructureFormat format = DetectStructureFormat(head, complete);
    if (format == StructureFormat::ClearText || format == StructureFormat::ClearTextCTABG) {
        std::ostringstream rest;
        rest << in.rdbuf();
        head += rest.str();
    }
    if (format == StructureFormat::Unknown) {
        Error(Name + ": not a structure file (molfile, SD file or clear-text table)");
        return result;
    }
    result.Opened = true;
    TCTab tab;

    if (format == StructureFormat::SDFile) {
        PrefixBuf buf(std::move(head), in);
        std::istream chained(&buf);
        SDReaderParams params;
        params.CollectDataItems = Options.CollectDataItems;
        params.KeepRecordText = Options.KeepRecordText;
        params.OnWarning = [&Name](const ReadIssue& w) {
            Warning(Name + ": record " + std::to_string(w.Record) + " (line " +
                    std::to_string(w.Line) + "): " + w.Message);
        };
        SDFileReader reader(chained, params);
        Progress progress(input.Size(), !Options.Quiet);
        SDRecord rec;
        while (reader.ReadNext(tab, rec)) {
            ++result.Records;
            if (!rec.Good) {
                ++result.Bad;
                ReportBad(Name, rec.Index, rec.ProblemLine, rec.Problem, Options);
            } else {
                OnRecord(StructureRecord{rec.Index, &tab, &rec.Props, &rec.DataItems,
                                         Options.KeepRecordText ? &rec.Text : nullptr});
            }
            progress.Update(reader.BytesConsumed(), result.Records);
        }
        return result;
    }

    TextFile f = TextFile::FromText(head);
    if (format == StructureFormat::MolFile) {
        result.Records = 1;
        const bool ok = tab.ReadFromMDLMolFile(f);
        const bool ended = ok && ReadMDLPropertyLines(tab, f);
        if (!ok || !ended) {
            ++result.Bad;
            ReportBad(Name, 1, 0,
                      !ok ? "the connection table could not be read (atom count outside 1..63 "
                            "or a query bond type)"
                          : "no \"M  END\" line: the molfile is cut short",
                      Options);
        } else {
            OnRecord(StructureRecord{1, &tab, nullptr, nullptr,
                                     Options.KeepRecordText ? &head : nullptr});
        }
        return result;
    }

    const bool contab = format == StructureFormat::ClearText;
    const std::int64_t tables = CountOf(head, contab ? "/CONTAB " : "/CTABG ");
    for (std::int64_t i = 1; i <= tables && !f.Eof(); ++i) {
        ++result.Records;
        bool ok = false;
        std::string problem;
        try {
            ok = contab ? tab.ReadFromClearTextFile(f) : tab.ReadFromClearTextFileCTABG(f);
            if (!ok) problem = "no atoms, or more than 63 atom records";
        } catch (const EInOutError& e) {
            problem = e.what();
        }
        if (!ok) {
            ++result.Bad;
            ReportBad(Name, i, 0, problem, Options);
        } else {
            OnRecord(StructureRecord{i, &tab, nullptr, nullptr});
        }
    }
    return result;
}

}  // namespace qel::tool
