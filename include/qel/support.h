// Support routines: string and file helpers, small enumerations, array sorting and insertion,
// and TMatrix with principal-component analysis.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <qel/platform.h>

namespace qel {

class TStream;

// ---- strings, streams and files -----------------------------------------------------------

// S without leading and trailing blanks (the blank and the tab). Never throws but bad_alloc.
std::string StripLTBlanks(const std::string& S);

// The next line of Stream without its line break (LF, CR LF or CR), leaving the stream just after
// the line break. AtEnd is set true when no further line follows (the stream is at its end after
// this line, or was already: then the result is empty). MaxLen > 0 keeps at most MaxLen
// characters of the line (the rest is still consumed); 0 keeps the whole line. Failures of the
// stream itself throw EInOutError.
std::string ReadLnStream(TStream& Stream, bool& AtEnd, std::int32_t MaxLen);

// Adds Line and a line break (LF) at the end of the text file FileName, creating the file when it
// is missing. Failures are ignored.
void AppendToTextFile(const std::string& FileName, const std::string& Line) noexcept;

// A short text naming B. Format: 0 "False"/"True", 1 "FALSE"/"TRUE", 2 "false"/"true",
// 3 "F"/"T", 4 "0"/"1", 5 "no"/"yes"; any other value as 0.
std::string BoolToStr(bool B, std::int32_t Format);

// The largest finite double.
inline constexpr double uc_MaxDouble = std::numeric_limits<double>::max();

// Zero-based dynamic arrays.
using TIntArray = std::vector<std::int32_t>;
using TDoubleArray = std::vector<double>;

// ---- numbers and arrays -------------------------------------------------------------------

// The value of the decimal digits that begin at the 1-based position Pos of S; Pos is left just
// after them. When no digit stands at Pos (or Pos lies outside S) the result is 1, the count that
// a formula leaves unwritten, and Pos is unchanged. A value beyond the 32-bit range gives
// 2147483647 (all its digits are still passed over).
std::int32_t ScanDecimal(const std::string& S, std::int32_t& Pos);

// Sorts Values in place (Flag true: ascending, false: descending; equal values keep their order)
// and sets Index to one entry per value: Index[p] is the 1-based position that the value now at
// p had before the sort.
void SortArray(bool Flag, TDoubleArray& Values, TIntArray& Index);

// Sorts Values in place: Flag true ascending, Flag false descending.
void SortArray(std::span<std::int32_t> Values, bool Flag);

// Inserts Value into the sorted array Values at its place, moving the later entries one place on
// and dropping the last. Ascending (the smallest first) when Ascending is true, descending
// otherwise. AfterEqual true puts Value after entries equal to it, false before them. Returns the
// 0-based index of the insertion, or -1 when Value does not go before any entry held (then
// nothing changes).
std::int32_t SortIntoArray(std::span<double> Values, double Value, bool Ascending,
                           bool AfterEqual);

// Stores Value at the 0-based index Pos, moving the later entries one place on and dropping the
// last. A Pos outside the array changes nothing.
void InsertIntoArray(std::span<std::int32_t> Values, std::int32_t Value, std::int32_t Pos);

// ---- matrix and principal components ------------------------------------------------------

// A matrix of doubles with 1-based columns and rows. Reading outside the matrix gives 0.0,
// writing there does nothing.
class TMatrix : public TComponent {
public:
    explicit TMatrix(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    // New size; values inside both the old and the new size are kept, new cells are 0.0.
    // Negative sizes count as 0.
    void Resize(std::int32_t NCols, std::int32_t NRows);
    std::int32_t NrOfColumns() const noexcept { return FCols; }
    std::int32_t NrOfRows() const noexcept { return FRows; }
    double GetVal(std::int32_t Col, std::int32_t Row) const noexcept;
    void SetVal(std::int32_t Col, std::int32_t Row, double Value) noexcept;

private:
    std::int32_t FCols = 0;
    std::int32_t FRows = 0;
    std::vector<double> FData;  // column by column
};

// Principal components of the columns FirstCol..LastCol over the rows FirstRow..LastRow.
//
// Scaling 1 (and any value but 2): each column is centred on its mean over those rows.
// Scaling 2: each column is centred and divided by its standard deviation (a column without
// spread is only centred).
//
// On success the cells of those columns and rows hold the centred (and scaled) data, so that
//   sum over m of GetVal(FirstCol + m - 1, row) * GetEigenResult(k, m)
// is the coordinate of that row along principal axis k. The axes are the eigenvectors of the
// covariance matrix, numbered by decreasing variance; each has unit length with its largest
// component positive, except that for three columns axis 3 is axis 1 x axis 2, so that projecting
// onto the axes is a proper rotation (no mirror image).
//
// Returns false (and changes nothing) when the ranges are empty or lie outside the matrix, when a
// value is not finite or when the decomposition fails.
bool CalcPrincComp(TMatrix& Matrix, std::int32_t FirstCol, std::int32_t LastCol,
                   std::int32_t FirstRow, std::int32_t LastRow, std::int32_t Scaling);

// The weight of input column M (1-based within the analysed columns) in principal axis K of the
// last successful CalcPrincComp on this thread; 0.0 for K or M out of range or before any.
double GetEigenResult(std::int32_t K, std::int32_t M) noexcept;

// The variance along principal axis K of the last successful CalcPrincComp; 0.0 out of range.
double GetEigenValue(std::int32_t K) noexcept;

}  // namespace qel
