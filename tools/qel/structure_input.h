// Reading structure files for the subcommands: the format from the content, records one after
// another (an SD file streams), bad records reported on stderr, a progress bar for long files.
#pragma once

#include <qel/qel.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common.h"

namespace qel::tool {

class RecordOutput;

// What a subcommand works on. A record is always read as a Molecule of any size; a
// subcommand that works on the 63-atom table gets the table made from it (ToCTab), and a
// record that does not fit the table is a bad record whose reason says so.
enum class RecordModel : std::uint8_t {
    Table,     // the table (SMILES files and clear-text tables read as tables, as before)
    Molecule,  // the Molecule (any format, any size); no table
    // Molecules from molfiles and SD files, tables from SMILES files and clear-text tables
    MoleculeFromMDL,
};

struct StructureRecord {
    std::int64_t Index = 0;
    std::int64_t FirstLine = 0;     // line of the file on which the record starts
    const Molecule* Mol = nullptr;  // the record as read (not for tables read as tables)
    TCTab* Table = nullptr;         // the record as a table (RecordModel::Table; see there)
    const std::vector<SDDataItem>* Items = nullptr;  // SD input with CollectDataItems
    const std::string* Text = nullptr;    // with KeepRecordText: the record's lines as read
    const std::string* Unkept = nullptr;  // with NoteUnkept: what the table does not keep
    const std::string* Name = nullptr;    // the record's name (for a bad one as far as read)
    const std::string* File = nullptr;    // the input the record comes from
    bool FromSmiles = false;              // read from a SMILES file
};

struct StructureReadOptions {
    RecordModel Model = RecordModel::Table;
    // The subcommand's name, for the reason of a record that does not fit the table.
    std::string Command;
    bool CollectDataItems = false;
    bool KeepRecordText = false;
    bool NoteUnkept = false;  // fill StructureRecord::Unkept (tables read as tables)
    bool Quiet = false;       // no progress bar
    // Threads that run OnRecord (ReadFlags().Jobs by default for the subcommands that take
    // -j). Above 1, OnRecord runs on several threads at once: it prints only through
    // RecordOutput, PrintOut, Error and Warning (written in input order, as one thread writes
    // them) and keeps no shared state without a guard. Stop is then looked at between batches.
    std::int32_t Jobs = 1;
    // Coordinates of the tables handed out: as read, laid out where missing, or always.
    CoordinateLayout Layout = CoordinateLayout::Keep;
    const bool* Stop = nullptr;  // when given, reading ends once it is true
    // Called for every bad record after its message went to stderr.
    std::function<void(std::int64_t Index, const std::string& Problem)> OnBadRecord;
    // Each bad record becomes a row of this output (number, name, reason).
    const RecordOutput* Rows = nullptr;
    // The caller shows each bad record as a row of its output (Rows does): when standard output
    // and standard error are both a terminal, the row is then its only report.
    bool BadRecordRows = false;
    // Called for every bad record with what was read of it (the data items with
    // CollectDataItems; Table and Mol are null).
    std::function<void(const StructureRecord&)> OnBadRecordRead;
};

// The reading choices that every structure subcommand offers (--fold-hydrogens, -q/--quiet),
// held for the one subcommand that a run of the tool executes, and the call that adds their
// flags.
struct StructureReadFlags {
    bool FoldHydrogens = false;
    bool Quiet = false;     // no progress bar and no reader warnings; errors are still reported
    std::int32_t Jobs = 0;  // -j: threads for per-record work; 0 every core
};
StructureReadFlags& ReadFlags() noexcept;
void AddStructureReadFlags(CLI::App& Command);
// Adds the FILE... argument: one or more structure files (gzip-compressed ones too), quoted
// patterns, or "-" for standard input. Its help says What the files are.
CLI::Option* AddInputsArgument(
    CLI::App& Command, std::vector<std::string>& Inputs,
    const std::string& What = "Molfiles, SD files, clear-text tables or SMILES files");
// Adds -j/--jobs N to a subcommand whose records are handled on several threads.
void AddJobsFlag(CLI::App& Command);
// The threads -j asks for (every core when it is not given).
std::int32_t ChosenJobs() noexcept;

struct StructureReadResult {
    // Every input could be opened, its format recognised and (gzip) its data read to the end.
    bool Opened = false;
    std::int64_t Records = 0;
    std::int64_t Bad = 0;
};

// The inputs named on the command line, each pattern (a name with *, ? or [ that names no file,
// as a shell that does not expand them passes it) replaced by the files it matches (glob(3), in
// sorted order). A pattern that matches nothing stays, and reading it says so.
std::vector<std::string> ExpandInputs(const std::vector<std::string>& Names);

// Reads every record of the named inputs ("-" for stdin) one input after another through the
// library's structure reader and calls OnRecord for each good one; bad ones are reported on
// stderr as "NAME: record N (line L): reason" (on a terminal not when they are rows of the
// output too). Records are numbered from 1 across the inputs, as Open Babel numbers them; L is
// the line of the named input. An input that cannot be read is reported and the next one is
// read.
StructureReadResult ForEachStructure(const std::vector<std::string>& Names,
                                     const StructureReadOptions& Options,
                                     const std::function<void(const StructureRecord&)>& OnRecord);
StructureReadResult ForEachStructure(const std::string& Name, const StructureReadOptions& Options,
                                     const std::function<void(const StructureRecord&)>& OnRecord);
// The same for an input already opened.
StructureReadResult ForEachStructure(Input& In, const StructureReadOptions& Options,
                                     const std::function<void(const StructureRecord&)>& OnRecord);

// Reads the first record of the named input into Tab. False when the input cannot be opened,
// holds no structure or its first record is bad (the reason is on stderr, with its line).
bool ReadFirstStructure(const std::string& Name, TCTab& Tab);

// Bonds of a table (each connection counted once).
std::int32_t BondCount(const TCTab& Tab);

}  // namespace qel::tool
