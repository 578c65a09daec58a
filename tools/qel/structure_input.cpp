#include "structure_input.h"

#include <chrono>
#include <cstdio>
#include <iostream>

#include "common.h"
#include "record_output.h"

namespace qel::tool {
namespace {

// A progress line on stderr: percent of bytes, records, records per second.
class Progress {
public:
    Progress(long long total, bool enabled)
        : FTotal(total), FEnabled(enabled && total > kMinBytes && StderrIsTerminal()) {}
    ~Progress() {
        if (FShown) std::cerr << "\r\033[K" << std::flush;
    }
    void Update(std::int64_t bytes, std::int64_t records) {
        if (!FEnabled || (records & 63) != 0) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - FLast < std::chrono::milliseconds(200)) return;
        FLast = now;
        const double secs = std::chrono::duration<double>(now - FStart).count();
        const double pct = 100.0 * static_cast<double>(bytes) / static_cast<double>(FTotal);
        const int filled = static_cast<int>(pct / 5.0);
        char line[160];
        std::snprintf(line, sizeof line, "\r[%-20.*s] %5.1f%%  %lld records  %.0f records/s",
                      filled, "####################", pct, static_cast<long long>(records),
                      secs > 0 ? static_cast<double>(records) / secs : 0.0);
        std::cerr << line << std::flush;
        FShown = true;
    }

private:
    static constexpr long long kMinBytes = 4LL << 20;
    long long FTotal;
    bool FEnabled;
    bool FShown = false;
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point FLast{};
};

void ReportBad(const std::string& name, const SDRecord& rec, const StructureReadOptions& options) {
    // A row of the output already shows the reason; on a terminal once is enough.
    const bool rows = options.Rows != nullptr || options.BadRecordRows;
    if (!(rows && StdoutIsTerminal() && StderrIsTerminal())) {
        std::string msg = name + ": record " + std::to_string(rec.Index);
        if (rec.ProblemLine > 0) msg += " (line " + std::to_string(rec.ProblemLine) + ")";
        Error(msg + ": " + rec.Problem);
    }
    if (options.Rows != nullptr) options.Rows->Bad(rec.Index, rec.Name, rec.Problem);
    if (options.OnBadRecord) options.OnBadRecord(rec.Index, rec.Problem);
}

// Why a reader found no format: an input without text, or one of no known kind.
void ReportNoFormat(const std::string& Name, const StructureReader& Reader) {
    if (Reader.InputBlank())
        Error(Name + ": not a structure file: the input is empty or holds only blank lines");
    else
        Error(Name + ": not a structure file (molfile, SD file, clear-text table or SMILES file)");
}

// Reports the reader's warnings about the named input on stderr, unless -q was given.
std::function<void(const ReadIssue&)> WarningReporter(const std::string& Name) {
    if (ReadFlags().Quiet) return {};
    return [Name](const ReadIssue& w) {
        Warning(Name + ": record " + std::to_string(w.Record) + " (line " +
                std::to_string(w.Line) + "): " + w.Message);
    };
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

StructureReadFlags& ReadFlags() noexcept {
    static StructureReadFlags flags;
    return flags;
}

void AddStructureReadFlags(CLI::App& Command) {
    Command.add_flag("--fold-hydrogens", ReadFlags().FoldHydrogens,
                     "Drop hydrogens bound to one heavy atom (no charge, no isotope) while "
                     "reading, before the 63-atom limit is checked");
    Command.add_flag("-q,--quiet", ReadFlags().Quiet,
                     "No progress bar and no warnings about records (errors are still reported)");
}

StructureReadResult ForEachStructure(Input& input, const StructureReadOptions& Options,
                                     const std::function<void(const StructureRecord&)>& OnRecord) {
    StructureReadResult result;
    const std::string& Name = input.Name();
    StructureReaderParams params;
    params.SD.CollectDataItems = Options.CollectDataItems;
    params.SD.KeepRecordText = Options.KeepRecordText;
    params.SD.NoteUnkept = Options.NoteUnkept;
    params.SD.FoldHydrogens = ReadFlags().FoldHydrogens;
    // A name that tells the format (.smi) decides it, as StructureReader::Open does.
    params.Format = StructureFormatFromName(Name);
    params.Layout = Options.Layout;
    params.SD.OnWarning = WarningReporter(Name);
    StructureReader reader(input.Stream(), params);
    if (reader.Format() == StructureFormat::Unknown) {
        ReportNoFormat(Name, reader);
        return result;
    }
    result.Opened = true;
    TCTab tab;
    SDRecord rec;
    Progress progress(input.Size(), !Options.Quiet && !ReadFlags().Quiet);
    while (reader.ReadNext(tab, rec)) {
        ++result.Records;
        const StructureRecord r{rec.Index, &tab, &rec.Props, &rec.DataItems,
                                Options.KeepRecordText ? &rec.Text : nullptr,
                                Options.NoteUnkept ? &rec.Unkept : nullptr, &rec.Name};
        if (!rec.Good) {
            ++result.Bad;
            ReportBad(Name, rec, Options);
            if (Options.OnBadRecordRead)
                Options.OnBadRecordRead(StructureRecord{rec.Index, nullptr, nullptr,
                                                        &rec.DataItems, r.Text, nullptr,
                                                        &rec.Name});
        } else {
            OnRecord(r);
        }
        progress.Update(reader.BytesConsumed(), result.Records);
        if (Options.Stop != nullptr && *Options.Stop) break;
    }
    return result;
}

bool ReadFirstStructure(const std::string& Name, TCTab& Tab) {
    Input input(Name);
    if (!input.Ok()) return false;
    StructureReaderParams params;
    params.SD.FoldHydrogens = ReadFlags().FoldHydrogens;
    // A name that tells the format (.smi) decides it, as StructureReader::Open does.
    params.Format = StructureFormatFromName(Name);
    params.SD.OnWarning = WarningReporter(Name);
    StructureReader reader(input.Stream(), params);
    SDRecord rec;
    if (reader.Format() == StructureFormat::Unknown) {
        ReportNoFormat(Name, reader);
        return false;
    }
    if (!reader.ReadNext(Tab, rec)) {
        Error(Name + ": not a structure file (molfile, SD file, clear-text table or SMILES file)");
        return false;
    }
    if (!rec.Good) {
        std::string msg = Name + ": record 1";
        if (rec.ProblemLine > 0) msg += " (line " + std::to_string(rec.ProblemLine) + ")";
        Error(msg + ": " + rec.Problem);
        return false;
    }
    return true;
}

}  // namespace qel::tool
