// Structure records of a molfile or SD file, read one at a time from an input stream: each
// record is framed at its "$$$$" line (a molfile is one record), kept as text, and loaded with
// the SD reader.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include <qel/ctab.h>
#include <qel/io.h>
#include <qel/platform.h>

namespace qel::tool {

class StructureRecords {
public:
    explicit StructureRecords(std::istream& in) : in_(in) {}

    // Reads the next record into Mol. False at the end of the input. Ok tells whether the
    // record was read (false: Error holds the reason; Mol is then empty).
    bool Next(TCTab& Mol, bool& Ok, std::string& Error) {
        text_.clear();
        std::string line;
        bool any = false;
        while (std::getline(in_, line)) {
            text_ += line;
            text_ += '\n';
            if (line.find_first_not_of(" \t\r") != std::string::npos) any = true;
            if (line.compare(0, 4, "$$$$") == 0) break;
        }
        if (!any) return false;
        ++index_;
        Ok = false;
        Error.clear();
        try {
            SDFileReader reader(text_);
            SDRecord rec;
            Mol.Clear();
            if (reader.ReadNext(Mol, rec)) {
                Ok = rec.Good;
                if (!Ok) Error = rec.Problem.empty() ? "cannot read the structure" : rec.Problem;
            } else {
                Error = "empty record";
            }
        } catch (const Exception& e) {
            Error = e.what();
        }
        if (!Ok) Mol.Clear();
        return true;
    }

    std::int64_t Index() const noexcept { return index_; }  // 1-based number of the last record
    const std::string& Text() const noexcept { return text_; }  // its lines as read

private:
    std::istream& in_;
    std::string text_;
    std::int64_t index_ = 0;
};

}  // namespace qel::tool
