// qel.read: records of a path, an open binary file or (for the Dask reader) a block of bytes.
#include <cerrno>
#include <deque>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include <pybind11/stl.h>

#include "common.h"
#include "molecule.h"
#include "record_source.h"

namespace qel::python {
namespace {

// The bytes of a Python binary file object, read in blocks. It may be called without the GIL:
// each block is read with the GIL taken. An exception of the file's read is kept for the
// caller to raise, and the stream then ends.
class PyFileBuf : public std::streambuf {
public:
    explicit PyFileBuf(py::object file) : FFile(std::move(file)) {}
    ~PyFileBuf() override {
        py::gil_scoped_acquire gil;
        FFile = py::object();
        FBlock = py::object();
    }
    std::exception_ptr Error() const { return FError; }
    // True when the bytes handed out so far end with a "$$$$" line: a read that failed there
    // cut no record.
    bool EndsAtRecordEnd() const {
        // The line end must be there: "$$$$" at the very end may go on as a longer line.
        return (FTail.back() == '\n' || FTail.back() == '\r') &&
               FindSDRecordBoundary(FTail, FTail.size(), false, true) == FTail.size();
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (FError || FDone) return traits_type::eof();
        py::gil_scoped_acquire gil;
        try {
            py::object data = FFile.attr("read")(1 << 16);
            if (!PyBytes_Check(data.ptr())) {
                throw py::type_error("qel.read needs a file opened in binary mode ('rb')");
            }
            FBlock = data;
            char* p = PyBytes_AS_STRING(data.ptr());
            const Py_ssize_t n = PyBytes_GET_SIZE(data.ptr());
            if (n <= 0) {
                FDone = true;
                return traits_type::eof();
            }
            setg(p, p, p + n);
            FTail.append(p + (n > 8 ? n - 8 : 0), p + n);
            if (FTail.size() > 8) FTail.erase(0, FTail.size() - 8);
            return traits_type::to_int_type(*gptr());
        } catch (...) {
            FError = std::current_exception();
            return traits_type::eof();
        }
    }

private:
    py::object FFile;
    py::object FBlock;  // keeps the bytes handed out alive
    std::exception_ptr FError;
    std::string FTail = "\n";  // the last bytes handed out (a line end before the start)
    bool FDone = false;
};

enum class ErrorMode { Skip, Raise };

ErrorMode ParseErrors(const std::string& errors) {
    if (errors == "skip") return ErrorMode::Skip;
    if (errors == "raise") return ErrorMode::Raise;
    throw py::value_error("errors must be 'skip' or 'raise', not '" + errors + "'");
}

class Reader {
public:
    // Reads a stream: an open file (own) or a Python file object (buf, keep).
    Reader(std::string name, ErrorMode errors, std::unique_ptr<std::streambuf> buf,
           std::unique_ptr<std::istream> own, py::object keep, const SourceParams& params)
        : FName(std::move(name)), FErrors(errors), FBuf(std::move(buf)), FOwn(std::move(own)),
          FKeep(std::move(keep)) {
        std::istream& in = FOwn ? *FOwn : *(FStream = std::make_unique<std::istream>(FBuf.get()));
        {
            py::gil_scoped_release nogil;
            FSource = std::make_unique<RecordSource>(in, params);
        }
        Opened();
    }
    // Reads the bytes of a bytes object in place; keep holds it while the reader lives.
    Reader(std::string name, ErrorMode errors, std::string_view text, py::object keep,
           const SourceParams& params)
        : FName(std::move(name)), FErrors(errors), FKeep(std::move(keep)) {
        {
            py::gil_scoped_release nogil;
            FSource = std::make_unique<RecordSource>(text, params);
        }
        Opened();
    }

    py::object Next() {
        for (;;) {
            if (FPending.empty()) Fill();
            if (FPending.empty()) {
                RaiseFileError();
                std::istream* in = FOwn ? FOwn.get() : FStream.get();
                if (in != nullptr && in->bad()) {
                    errno = EIO;
                    PyErr_SetFromErrnoWithFilename(PyExc_OSError, FName.c_str());
                    throw py::error_already_set();
                }
                throw py::stop_iteration();
            }
            Pending p = std::move(FPending.front());
            FPending.pop_front();
            for (const ReadIssue& w : p.Warnings) {
                Warn(RecordMessage(FName, w));
            }
            RecordRead& rec = p.Rec;
            if (rec.Good) {
                return py::cast(Molecule(std::move(rec.Mol), rec.Index, rec.Offset));
            }
            const std::string message =
                RecordMessage(FName, rec.Index, rec.ProblemLine, rec.Problem);
            if (FErrors == ErrorMode::Raise) {
                RaiseReadError(message, rec.Index, rec.ProblemLine, rec.Problem);
            }
            Warn(message + "; record skipped");
        }
    }

    const std::string& Name() const noexcept { return FName; }

private:
    // Raises what made the input unreadable as a whole.
    void Opened() {
        RaiseFileError();
        if (!FSource->Recognised()) {
            RaiseReadError(FName + ": not a structure file (molfile, SD file or clear-text table)",
                           0, 0, "not a structure file");
        }
    }

    struct Pending {
        RecordRead Rec;
        std::vector<ReadIssue> Warnings;
    };
    // Records parsed in one go without the GIL: handing the GIL back and forth for every
    // record would cost more than the parse when threads share the interpreter.
    static constexpr std::size_t kBatch = 64;

    // Parses up to kBatch records without the GIL, then queues them. After an error of a Python
    // file object's read, the records still buffered are parsed too and the last one is
    // dropped when the read cut it; the error is raised after the records before it.
    void Fill() {
        std::vector<Pending> batch;
        {
            py::gil_scoped_release nogil;
            std::lock_guard lock(FMutex);
            auto* file = dynamic_cast<PyFileBuf*>(FBuf.get());
            auto failed = [file] { return file != nullptr && file->Error(); };
            while (!FEnded && (batch.size() < kBatch || failed())) {
                Pending p;
                if (!FSource->Next(p.Rec)) {
                    FEnded = true;
                    if (failed() && !batch.empty() && !file->EndsAtRecordEnd()) batch.pop_back();
                } else {
                    p.Warnings = FSource->TakeWarnings();
                    batch.push_back(std::move(p));
                }
            }
        }
        for (Pending& p : batch) FPending.push_back(std::move(p));
    }

    void RaiseFileError() {
        auto* file = dynamic_cast<PyFileBuf*>(FBuf.get());
        if (file != nullptr && file->Error()) std::rethrow_exception(file->Error());
    }

    std::string FName;
    ErrorMode FErrors;
    std::unique_ptr<std::streambuf> FBuf;
    std::unique_ptr<std::istream> FOwn;
    std::unique_ptr<std::istream> FStream;
    py::object FKeep;
    std::unique_ptr<RecordSource> FSource;
    std::mutex FMutex;               // one parse at a time when threads share the reader
    bool FEnded = false;             // the source has no more records (guarded by FMutex)
    std::deque<Pending> FPending;    // parsed, not yet handed out (guarded by the GIL)
};

std::unique_ptr<Reader> OpenPath(const py::object& source, ErrorMode errors,
                                 SourceParams params) {
    py::object fs = py::module_::import("os").attr("fsdecode")(source);
    const std::string path = fs.cast<std::string>();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        errno = EISDIR;
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
        throw py::error_already_set();
    }
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
    } else {
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
        throw py::error_already_set();
    }
    // A name that tells the format (".smi", ".smiles") decides it, as in the qel tool.
    if (params.Format == StructureFormat::Unknown) params.Format = StructureFormatFromName(path);
    auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*in) {
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
        throw py::error_already_set();
    }
    return std::make_unique<Reader>(path, errors, nullptr, std::move(in), py::none(), params);
}

// A format named by the caller: None (from the content), "sdf", "mol", "smi", "contab",
// "ctabg" and their other names.
StructureFormat ParseFormat(const py::object& format) {
    if (format.is_none()) return StructureFormat::Unknown;
    const std::string f = py::str(format).cast<std::string>();
    if (f == "sdf" || f == "sd") return StructureFormat::SDFile;
    if (f == "mol" || f == "molfile") return StructureFormat::MolFile;
    if (f == "smi" || f == "smiles") return StructureFormat::Smiles;
    if (f == "contab") return StructureFormat::ClearText;
    if (f == "ctabg") return StructureFormat::ClearTextCTABG;
    throw py::value_error("format must be None, 'sdf', 'mol', 'smi', 'contab' or 'ctabg', not '" +
                          f + "'");
}

std::unique_ptr<Reader> Read(const py::object& source, const py::object& format,
                             bool fold_hydrogens, const std::string& errors) {
    const ErrorMode mode = ParseErrors(errors);
    SourceParams params;
    params.Format = ParseFormat(format);
    params.FoldHydrogens = fold_hydrogens;
    if (py::hasattr(source, "read")) {
        std::string name = "<stream>";
        if (py::hasattr(source, "name")) {
            name = py::str(source.attr("name")).cast<std::string>();
            if (params.Format == StructureFormat::Unknown)
                params.Format = StructureFormatFromName(name);
        }
        return std::make_unique<Reader>(name, mode, std::make_unique<PyFileBuf>(source), nullptr,
                                        source, params);
    }
    if (py::isinstance<py::str>(source) || py::isinstance<py::bytes>(source) ||
        py::hasattr(source, "__fspath__")) {
        return OpenPath(source, mode, params);
    }
    throw py::type_error("qel.read takes a path or a binary file object");
}

// The records of a text held in memory (str as UTF-8, or bytes).
std::unique_ptr<Reader> ReadString(const py::object& text, const py::object& format,
                                   bool fold_hydrogens, const std::string& errors) {
    const ErrorMode mode = ParseErrors(errors);
    py::bytes data;
    if (py::isinstance<py::str>(text)) {
        data = py::reinterpret_steal<py::bytes>(PyUnicode_AsUTF8String(text.ptr()));
        if (!data) throw py::error_already_set();
    } else if (py::isinstance<py::bytes>(text)) {
        data = py::reinterpret_borrow<py::bytes>(text);
    } else {
        throw py::type_error("qel.read_string takes str or bytes");
    }
    char* p = nullptr;
    Py_ssize_t n = 0;
    if (PyBytes_AsStringAndSize(data.ptr(), &p, &n) != 0) throw py::error_already_set();
    SourceParams params;
    params.Format = ParseFormat(format);
    params.FoldHydrogens = fold_hydrogens;
    return std::make_unique<Reader>("<string>", mode,
                                    std::string_view(p, static_cast<std::size_t>(n)), data, params);
}

// A part of an SD file held in memory; Offset is the part's place in the file.
std::unique_ptr<Reader> ReadSDPart(const py::bytes& data, std::int64_t offset,
                                   const std::string& name, const std::string& errors,
                                   bool fold_hydrogens) {
    const ErrorMode mode = ParseErrors(errors);
    char* p = nullptr;
    Py_ssize_t n = 0;
    if (PyBytes_AsStringAndSize(data.ptr(), &p, &n) != 0) throw py::error_already_set();
    SourceParams params;
    params.Format = StructureFormat::SDFile;
    params.BaseOffset = offset;
    params.FoldHydrogens = fold_hydrogens;
    return std::make_unique<Reader>(name, mode, std::string_view(p, static_cast<std::size_t>(n)),
                                    data, params);
}

}  // namespace

void BindReader(py::module_& m) {
    py::class_<Reader>(m, "Reader", R"doc(
Iterator over the molecules of a structure file; made by qel.read.

Each step parses one record with the GIL released, so several threads can read several
files at once. Bad records are skipped with a qel.ReadWarning or raise qel.ReadError,
as read(errors=...) chose.)doc")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &Reader::Next)
        .def_property_readonly("name", [](const Reader& r) { return Text(r.Name()); },
                               "The path or file name the reader reads.");

    m.def("read", &Read, py::arg("source"), py::arg("format") = py::none(),
          py::arg("fold_hydrogens") = false, py::arg("errors") = "skip", R"doc(
Iterate over the molecules of a structure file; molecules of any size.

source: a path (str or os.PathLike) or a file object opened in binary mode. format: None
(default) takes it from the name (.smi, .smiles: a SMILES file) or else the content: an MDL
molfile or SD file, V2000 or V3000 (records streamed one at a time, so memory does not grow
with the file), a SMILES file (SMILES, then the name) or a clear-text table (/CONTAB,
/CTABG); or one of "sdf", "mol", "smi", "contab", "ctabg".

errors: "skip" (default) leaves a bad record out and reports it with warnings.warn
(category qel.ReadWarning; the message names the record number, the line and the
reason); "raise" raises qel.ReadError at the first bad record. Good records around a
bad one are read either way.

fold_hydrogens: fold explicit hydrogen atoms into their atoms (plain H with one single bond
to an uncharged heavier atom; docs/python.md has the rule); the formula and weight stay the
same. By default they are kept as atoms, as the file has them.

Raises OSError when the file cannot be opened and qel.ReadError when the content is
no structure file at all. Molecules own their data and outlive the reader.

    for mol in qel.read("file.sdf"):
        print(mol.record, mol.name, mol.formula, mol.weight))doc");

    m.def("read_string", &ReadString, py::arg("text"), py::arg("format") = py::none(),
          py::arg("fold_hydrogens") = false, py::arg("errors") = "skip", R"doc(
Iterate over the molecules of a text (str or bytes) as qel.read reads a file: format None
(from the content), "sdf", "mol", "smi", "contab" or "ctabg". Bad records are skipped with
a qel.ReadWarning or raise qel.ReadError ("record N (line L): reason") as errors= says.

    [m.formula for m in qel.read_string("CCO ethanol\nc1ccccc1 benzene\n")])doc");

    m.def(
        "sd_record_boundary",
        [](const py::bytes& data, std::size_t start, bool starts_line,
           bool complete) -> py::object {
            char* p = nullptr;
            Py_ssize_t n = 0;
            if (PyBytes_AsStringAndSize(data.ptr(), &p, &n) != 0) throw py::error_already_set();
            const std::string_view text(p, static_cast<std::size_t>(n));
            const std::size_t q = FindSDRecordBoundary(text, start, starts_line, complete);
            if (q == std::string_view::npos) return py::none();
            return py::int_(q);
        },
        py::arg("data"), py::arg("start") = 0, py::arg("starts_line") = true,
        py::arg("complete") = true, R"doc(
The first SD record boundary at or after byte start of data: the offset just after a line
that is exactly "$$$$" (ended by LF, CR LF or CR). data[0] starts a line when starts_line
(the start of a file); with complete, data runs to the end of the input. None when data holds
none, or cannot tell yet (a caller scanning a file in blocks then reads on, keeping the last
6 bytes). qel.dask cuts files into parts with it.

    qel.sd_record_boundary(b"x\n$$$$\nnext")   # 7)doc");

    m.def("_read_sd_part", &ReadSDPart, py::arg("data"), py::arg("offset"), py::arg("name"),
          py::arg("errors") = "skip", py::arg("fold_hydrogens") = false,
          "Records of a part of an SD file held in memory (used by qel.dask); offset is the "
          "part's byte offset in the file, added to each molecule's offset.");
}

}  // namespace qel::python
