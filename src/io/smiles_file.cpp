// SMILES files: one record per line (SMILES, blanks, name), and their recognition by content.
#include <qel/molecule_io.h>
#include <qel/smiles.h>

#include <string>

#include "support/blanks.h"

namespace qel {

namespace {

using detail::IsBlank;

// Characters that may appear in a SMILES string.
bool IsSmilesChar(char c) noexcept {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '[': case ']': case '(': case ')': case '=': case '#': case '-': case '+':
        case ':': case '/': case '\\': case '@': case '%': case '.': case '*': case '$':
            return true;
        default:
            return false;
    }
}

std::string_view StripLineEnd(std::string_view Line) noexcept {
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == '\n')) Line.remove_suffix(1);
    return Line;
}

}  // namespace

namespace {

// One line into either model: Mol is a table or a Molecule, its name set on success.
template <typename Model>
SmilesLineResult ReadSmilesLine(std::string_view Line, std::int64_t LineNo, Model& Mol,
                                std::string Model::*NameField) {
    SmilesLineResult r;
    Line = StripLineEnd(Line);
    std::size_t b = 0;
    while (b < Line.size() && IsBlank(Line[b])) ++b;
    if (b == Line.size() || Line[b] == '#') return r;
    r.Record = true;
    std::size_t e = b;
    while (e < Line.size() && !IsBlank(Line[e])) ++e;
    std::size_t n = e;
    while (n < Line.size() && IsBlank(Line[n])) ++n;
    r.Name.assign(Line.substr(n));
    while (!r.Name.empty() && IsBlank(r.Name.back())) r.Name.pop_back();

    SmilesReadParams params;
    params.OnWarning = [&r](std::string_view m) { r.Warnings.emplace_back(m); };
    SmilesError err;
    if (!ReadSmiles(Line.substr(b, e - b), Mol, &err, params)) {
        r.ProblemLine = LineNo;
        r.ProblemColumn = b + err.Position + 1;
        r.Problem = "column " + std::to_string(r.ProblemColumn) + ": " + err.Message;
        return r;
    }
    Mol.*NameField = r.Name;
    r.Good = true;
    return r;
}

}  // namespace

SmilesLineResult SmilesLineReader::ReadLine(std::string_view Line, std::int64_t LineNo,
                                            TCTab& Tab) const {
    return ReadSmilesLine(Line, LineNo, Tab, &TCTab::StrucName);
}

SmilesLineResult SmilesLineReader::ReadLine(std::string_view Line, std::int64_t LineNo,
                                            Molecule& Mol) const {
    return ReadSmilesLine(Line, LineNo, Mol, &Molecule::Name);
}

bool LooksLikeSmilesFile(std::string_view Head) noexcept {
    // A molfile or SD record has a counts line ending in "V2000"/"V3000", a clear-text table
    // its "/CONTAB" or "/CTABG" marker; neither is a SMILES file.
    if (Head.find("V2000") != std::string_view::npos || Head.find("V3000") != std::string_view::npos ||
        Head.find("/CONTAB") != std::string_view::npos || Head.find("/CTABG") != std::string_view::npos ||
        Head.find("$$$$") != std::string_view::npos)
        return false;
    // Every record line judged must be a SMILES word with an atom; one of them must read, so
    // that a bad SMILES among the first lines does not hide the format (it is then a bad record).
    int records = 0;
    bool oneReads = false;
    std::size_t pos = 0;
    while (pos < Head.size() && records < 5) {
        std::size_t end = Head.find('\n', pos);
        const bool complete = end != std::string_view::npos;
        if (!complete) end = Head.size();
        std::string_view line = StripLineEnd(Head.substr(pos, end - pos));
        pos = end + 1;
        std::size_t b = 0;
        while (b < line.size() && IsBlank(line[b])) ++b;
        if (b == line.size() || line[b] == '#') continue;
        std::size_t e = b;
        bool atom = false;
        while (e < line.size() && !IsBlank(line[e])) {
            const char c = line[e];
            if (!IsSmilesChar(c)) return false;
            atom |= (c >= 'A' && c <= 'Z') || c == 'c' || c == 'n' || c == 'o' || c == 's' ||
                    c == '*' || c == '[';
            ++e;
        }
        // A cut-off last line of the head is not judged by its SMILES.
        if (!atom && complete) return false;
        if (!complete && records > 0) break;
        if (!atom) return false;
        SmilesError err;
        TCTab tab;
        if (!complete && e == line.size()) {
            oneReads = true;  // cut off: it may well read; the records will tell
        } else if (!oneReads) {
            try {
                oneReads = ReadSmiles(line.substr(b, e - b), tab, &err);
            } catch (...) {
                oneReads = false;
            }
        }
        ++records;
    }
    return oneReads;
}

}  // namespace qel
