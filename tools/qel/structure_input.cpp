/*
 * Reads structure inputs record by record for the subcommands. ExpandInputs turns quoted glob
 * patterns into file names. ForEachStructure opens each input in turn and runs a RecordLoop, in
 * which a StructureReader fills slots on the reading thread and RunOrdered hands good records to
 * the caller's callback, on as many jobs as are asked for. Bad records are counted and reported on
 * stderr, as output rows and through option callbacks, and record numbers continue across inputs.
 * The --fold-hydrogens, -q and -j settings live in one static StructureReadFlags, which the Add
 * functions bind to the command line and the readers consult.
 */
#include "structure_input.h"

#include <glob.h>
#include <qel/molecule_io.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "common.h"
#include "parallel.h"
#include "record_output.h"

namespace qel::tool {
namespace {

// A progress line on stderr: percent of bytes, records, records per second.
class Progress {
  public:
    Progress(long long total, bool enabled)
        : FTotal(total), FEnabled(enabled && total > kMinBytes && StderrIsTerminal()) {}
    ~Progress() {
        // Carriage return and the ANSI erase-to-end sequence remove the bar, so later output
        // starts on a clean line.
        if (FShown) std::cerr << "\r\033[K" << std::flush;
    }
    void Update(std::int64_t bytes, std::int64_t records) {
        // The clock is read only on every 64th record, and the line is redrawn at most every 200
        // ms.
        if (!FEnabled || (records & 63) != 0) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - FLast < std::chrono::milliseconds(200)) return;
        FLast = now;
        const double secs = std::chrono::duration<double>(now - FStart).count();
        const double pct = 100.0 * static_cast<double>(bytes) / static_cast<double>(FTotal);
        // Twenty cells, one per 5%: at 37.5% the precision prints 7 of the 20 '#', and the field
        // is padded to 20.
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

void ReportBad(const std::string& name, const SDRecord& rec, const StructureReadOptions& options,
               bool several) {
    // A row of the output already shows the reason; on a terminal once is enough.
    const bool rows = options.Rows != nullptr || options.BadRecordRows;
    // The stderr message is skipped only when rows report the record and both stdout and stderr
    // are terminals, where both would appear on one screen.
    if (!(rows && StdoutIsTerminal() && StderrIsTerminal())) {
        Error(RecordMessage(name, rec));
    }
    if (options.Rows != nullptr)
        options.Rows->Bad(
            rec.Index, rec.Name, rec.Problem,
            several ? nlohmann::ordered_json{{"file", name}} : nlohmann::ordered_json(nullptr));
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
std::function<void(const ReadIssue&)> WarningReporter(const std::string& Name,
                                                      std::int64_t Offset = 0) {
    // With -q the function is empty, so the reader is given no warning callback at all.
    if (ReadFlags().Quiet) return {};
    return [Name, Offset](const ReadIssue& w) {
        // Offset shifts the reader's per-input record numbers to count across all inputs.
        Warning(RecordMessage(Name, Offset + w.Record, w.Line, w.Message));
    };
}

}  // namespace

std::int32_t BondCount(const TCTab& Tab) {
    std::int32_t n = 0;
    // Atoms are numbered from 1. Each bond is counted from both of its atoms, so the sum is
    // halved: a three-atom chain with degrees 1, 2, 1 gives 4/2 = 2.
    for (std::int32_t i = 1; i <= Tab.NAtoms; ++i) n += Tab.GetNBonds(i);
    return n / 2;
}

StructureReadFlags& ReadFlags() noexcept {
    // A function-local static: one set of flags shared by every subcommand and built on first use.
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

CLI::Option* AddInputsArgument(CLI::App& Command, std::vector<std::string>& Inputs,
                               const std::string& What) {
    return Command
        .add_option("files", Inputs,
                    What +
                        " (also gzip-compressed, .gz), read one after another; a quoted "
                        "pattern such as 'data/*.sdf' is expanded; '-' for standard input")
        ->required();
}

void AddJobsFlag(CLI::App& Command) {
    Command
        .add_option("-j,--jobs", ReadFlags().Jobs,
                    "Handle the records on N threads (default: every core); the output is "
                    "the same, in input order")
        ->check(AtLeast(1));
}

std::int32_t ChosenJobs() noexcept {
    return ReadFlags().Jobs > 0 ? ReadFlags().Jobs : DefaultJobs();
}

namespace {

// One record on its way through: read on the reading thread, handled on any.
struct Slot {
    // Slots are reused from record to record: the reader overwrites Mol or Tab and Rec, and Handle
    // tells the handler whether the record is good.
    Molecule Mol;
    TCTab Tab;
    SDRecord Rec;
    std::vector<SDDataItem> Items;
    RecordPrint Print;
    bool Handle = false;  // a good record for OnRecord
};

// The records of one input. Offset records of earlier inputs come before its first; Several
// tells that the rows name the input.
class RecordLoop {
  public:
    RecordLoop(Input& In, const StructureReadOptions& Options,
               const std::function<void(const StructureRecord&)>& OnRecord, std::int64_t Offset,
               bool Several)
        : FIn(In), FOptions(Options), FOnRecord(OnRecord), FOffset(Offset), FSeveral(Several) {}

    StructureReadResult Run() {
        const std::string& name = FIn.Name();
        StructureReaderParams params;
        params.SD.CollectDataItems = FOptions.CollectDataItems;
        params.SD.KeepRecordText = FOptions.KeepRecordText;
        params.SD.NoteUnkept = FOptions.NoteUnkept;
        params.SD.FoldHydrogens = ReadFlags().FoldHydrogens;
        // A name that tells the format (.smi, .smi.gz) decides it, as StructureReader::Open does.
        params.Format = StructureFormatFromName(WithoutGzipName(name));
        params.Layout = FOptions.Layout;
        params.SD.OnWarning = WarningReporter(name, FOffset);
        FReader = std::make_unique<StructureReader>(FIn.Stream(), params);
        const StructureFormat format = FReader->Format();
        // Without a format no record is read: a fault of the input itself is reported in place of
        // the format message, and Opened is not set.
        if (format == StructureFormat::Unknown) {
            if (!FIn.ReportFault()) ReportNoFormat(name, *FReader);
            return FResult;
        }
        FResult.Opened = true;
        const bool mdl = format == StructureFormat::MolFile || format == StructureFormat::SDFile;
        // Formats other than molfile and SD file are read straight into tables when the subcommand
        // needs tables. MDL records are always read as molecules and converted in Read when a
        // table is wanted.
        FReadTables = !mdl && FOptions.Model != RecordModel::Molecule;
        FProgress = std::make_unique<Progress>(FIn.Size(), !FOptions.Quiet && !ReadFlags().Quiet);
        // Read fills a slot on the reading thread, and Handle passes it on. The third callback
        // updates the progress bar and returns false once the caller's stop flag is set.
        RunOrdered<Slot>(
            FOptions.Jobs, [this](Slot& s) { return Read(s); }, [this](Slot& s) { Handle(s); },
            [this] {
                FProgress->Update(FIn.Consumed(FReader->BytesConsumed()), FResult.Records);
                return !Stopped();
            });
        // Corrupt or truncated gzip data: the records before the fault have been read.
        if (FIn.ReportFault()) FResult.Opened = false;
        return FResult;
    }

  private:
    // Reads the next record into S; false at the end. A bad record (or one the table does not
    // hold, when the subcommand needs the table) is reported here, on the reading thread.
    bool Read(Slot& S) {
        // The flag is cleared first because the slot may still carry the previous record's value.
        S.Handle = false;
        const bool more =
            FReadTables ? FReader->ReadNext(S.Tab, S.Rec) : FReader->ReadNext(S.Mol, S.Rec);
        if (!more) return false;
        ++FResult.Records;
        SDRecord& rec = S.Rec;
        // With 10 records in earlier inputs, the reader's index k becomes k + 10.
        rec.Index += FOffset;
        if (!FReadTables && FOptions.CollectDataItems) {
            // The molecule's data items are copied into SDDataItem form, so callbacks see the same
            // type whether tables or molecules were read.
            S.Items.resize(S.Mol.DataItems().size());
            for (std::size_t k = 0; k < S.Items.size(); ++k)
                S.Items[k] = SDDataItem{S.Mol.DataItems()[k].Name, S.Mol.DataItems()[k].Value};
        }
        const std::vector<SDDataItem>& items = FReadTables ? rec.DataItems : S.Items;
        if (rec.Good && !FReadTables && FOptions.Model == RecordModel::Table) {
            // A table holds 1 to 63 atoms: an empty record is no table either.
            std::string why =
                "the molecule has no atoms (a table holds 1 to " + std::to_string(MaxAtoms) + ")";
            // The preset reason covers an empty molecule; ToCTab can replace it with its own
            // reason when the molecule does not fit a table.
            if (S.Mol.AtomCount() == 0 || !ToCTab(S.Mol, S.Tab, &why)) {
                rec.Good = false;
                // The problem names the subcommand (or "this subcommand" when Command is empty)
                // and points at the record's first line.
                rec.Problem = why + "; " +
                              (FOptions.Command.empty() ? std::string("this subcommand")
                                                        : "qel " + FOptions.Command) +
                              " works on the connection table";
                rec.ProblemLine = rec.FirstLine;
            }
        }
        if (!rec.Good) {
            ++FResult.Bad;
            ReportBad(FIn.Name(), rec, FOptions, FSeveral);
            // This callback receives a record without molecule or table; only the numbers, items,
            // text, name and file are set.
            if (FOptions.OnBadRecordRead)
                FOptions.OnBadRecordRead(
                    StructureRecord{rec.Index, rec.FirstLine, nullptr, nullptr, &items,
                                    FOptions.KeepRecordText ? &rec.Text : nullptr, nullptr,
                                    &rec.Name, &FIn.Name()});
            // True keeps reading past the bad record, while Handle stays false so OnRecord never
            // sees it.
            return true;
        }
        S.Handle = true;
        return true;
    }

    // Hands a good record to OnRecord (any thread).
    void Handle(Slot& S) {
        if (!S.Handle) return;
        SDRecord& rec = S.Rec;
        const bool table = FReadTables || FOptions.Model == RecordModel::Table;
        // Coordinates are computed only for tables converted from molecules, when the layout is
        // Always, or IfMissing and the table has none. This runs in Handle, so on the handling
        // threads.
        if (table && !FReadTables &&
            (FOptions.Layout == CoordinateLayout::Always ||
             (FOptions.Layout == CoordinateLayout::IfMissing && !S.Tab.GetCoordsPresent())))
            Compute2DCoords(S.Tab);
        const StructureRecord r{rec.Index,
                                rec.FirstLine,
                                FReadTables ? nullptr : &S.Mol,
                                table ? &S.Tab : nullptr,
                                FReadTables ? &rec.DataItems : &S.Items,
                                FOptions.KeepRecordText ? &rec.Text : nullptr,
                                FReadTables && FOptions.NoteUnkept ? &rec.Unkept : nullptr,
                                &rec.Name,
                                &FIn.Name(),
                                FReader->Format() == StructureFormat::Smiles};
        FOnRecord(r);
    }

    bool Stopped() const { return FOptions.Stop != nullptr && *FOptions.Stop; }

    Input& FIn;
    const StructureReadOptions& FOptions;
    const std::function<void(const StructureRecord&)>& FOnRecord;
    std::int64_t FOffset = 0;
    bool FSeveral = false;
    std::unique_ptr<StructureReader> FReader;
    std::unique_ptr<Progress> FProgress;
    bool FReadTables = false;
    StructureReadResult FResult;
};

}  // namespace

std::vector<std::string> ExpandInputs(const std::vector<std::string>& Names) {
    std::vector<std::string> out;
    for (const std::string& name : Names) {
        std::error_code ec;
        // Names are kept as given when they are "-", contain none of "*?[", or exist as files
        // despite such characters.
        if (name == "-" || name.find_first_of("*?[") == std::string::npos ||
            std::filesystem::exists(name, ec)) {
            out.push_back(name);
            continue;
        }
        glob_t found{};
        // glob returns its matches in sorted order, so the files are read in that order.
        if (::glob(name.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
            for (std::size_t k = 0; k < found.gl_pathc; ++k) out.emplace_back(found.gl_pathv[k]);
        } else {
            out.push_back(name);  // no match: reading it says so
        }
        ::globfree(&found);
    }
    return out;
}

StructureReadResult ForEachStructure(const std::vector<std::string>& Names,
                                     const StructureReadOptions& Options,
                                     const std::function<void(const StructureRecord&)>& OnRecord) {
    StructureReadResult all;
    // Opened starts true and is ANDed with each input's result, so one unopened input clears it;
    // an empty name list leaves it true.
    all.Opened = true;
    for (const std::string& name : Names) {
        Input input(name);
        StructureReadResult one;
        if (input.Ok())
            one = RecordLoop(input, Options, OnRecord, all.Records, Names.size() > 1).Run();
        all.Opened = all.Opened && one.Opened;
        all.Records += one.Records;
        all.Bad += one.Bad;
        // The stop flag is also checked between inputs, so the remaining files are never opened.
        if (Options.Stop != nullptr && *Options.Stop) break;
    }
    return all;
}

StructureReadResult ForEachStructure(const std::string& Name, const StructureReadOptions& Options,
                                     const std::function<void(const StructureRecord&)>& OnRecord) {
    return ForEachStructure(std::vector<std::string>{Name}, Options, OnRecord);
}

StructureReadResult ForEachStructure(Input& input, const StructureReadOptions& Options,
                                     const std::function<void(const StructureRecord&)>& OnRecord) {
    // A single open input: numbering starts with no offset, and rows do not name the file.
    return RecordLoop(input, Options, OnRecord, 0, false).Run();
}

// Reads only the first record of the named input into Tab, reporting any failure on stderr and
// returning false.
bool ReadFirstStructure(const std::string& Name, TCTab& Tab) {
    Input input(Name);
    if (!input.Ok()) return false;
    StructureReaderParams params;
    params.SD.FoldHydrogens = ReadFlags().FoldHydrogens;
    // A name that tells the format (.smi, .smi.gz) decides it, as StructureReader::Open does.
    params.Format = StructureFormatFromName(WithoutGzipName(Name));
    params.SD.OnWarning = WarningReporter(Name);
    StructureReader reader(input.Stream(), params);
    SDRecord rec;
    if (reader.Format() == StructureFormat::Unknown) {
        if (!input.ReportFault()) ReportNoFormat(Name, reader);
        return false;
    }
    if (!reader.ReadNext(Tab, rec)) {
        if (!input.ReportFault())
            Error(Name +
                  ": not a structure file (molfile, SD file, clear-text table or SMILES file)");
        return false;
    }
    if (!rec.Good) {
        // The failure is reported as record 1, at the line the reader gave for the problem.
        Error(RecordMessage(Name, 1, rec.ProblemLine, rec.Problem));
        return false;
    }
    return true;
}

}  // namespace qel::tool
