// Reading the records of a structure file for the viewer: one function that hands each record
// to a callback, and the summary the record list shows.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include <qel/ctab.h>
#include <qel/io.h>
#include <qel/search.h>

namespace qel::view {

// What the list shows of one record, and where to read it again.
struct RecordInfo {
    std::int64_t index = 0;   // 1-based
    std::int64_t offset = 0;  // byte offset where reading the record again starts
    std::int64_t line = 0;    // its first line
    QString name;
    QString formula;          // Hill order
    double weight = 0;
    bool good = false;
    QString problem;          // why a bad record is bad, with its line
    QString message;          // a bad record: "record N (line L): reason"
    int match = -1;           // query: -1 none loaded, 0 no, 1 contains it
};

// One record as read: the table, its summary. Return false to stop reading.
using RecordVisitor = std::function<bool(const TCTab& tab, RecordInfo& info)>;

// Reads the records of a structure file (any format StructureReader knows, found from the
// content) from In and gives each to Visit, bad ones with their reason. Format receives the
// format read. Progress(bytes) is called now and then. Returns an empty string, or why the
// input cannot be read at all.
std::string ReadRecords(std::istream& In, const RecordVisitor& Visit,
                        const std::function<void(std::int64_t)>& Progress = {},
                        StructureFormat* Format = nullptr);

// Reads the one record at Offset of the file Path (an offset ReadRecords gave, and the format
// it found; Unknown finds the format from the content) into Tab. False with Error set when it
// cannot.
bool ReadRecordAt(const std::string& Path, std::int64_t Offset, StructureFormat Format, TCTab& Tab,
                  std::string& Error);

}  // namespace qel::view
