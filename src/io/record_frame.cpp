// Where SD records end in a block of bytes, and the one form of a message about a record.
#include <qel/io.h>

#include <string>
#include <string_view>

namespace qel {

std::size_t FindSDRecordBoundary(std::string_view Text, std::size_t From, bool StartsLine,
                                 bool Complete) noexcept {
    const auto lineEnd = [](char c) { return c == '\n' || c == '\r'; };
    // A boundary at or after From ends a "$$$$" line that starts 6 bytes before it at most.
    std::size_t p = From > 6 ? From - 6 : 0;
    if (p > Text.size()) return std::string_view::npos;
    const bool atLineStart = p == 0 ? StartsLine : lineEnd(Text[p - 1]);
    if (!atLineStart)
        while (p < Text.size() && !lineEnd(Text[p])) ++p;
    for (;;) {
        while (p < Text.size() && lineEnd(Text[p])) ++p;  // blank lines hold no "$$$$"
        if (p >= Text.size()) return std::string_view::npos;
        std::size_t e = p;
        while (e < Text.size() && !lineEnd(Text[e])) ++e;
        if (e == Text.size() && !Complete) return std::string_view::npos;  // line not whole
        if (IsSDRecordEnd(Text.substr(p, e - p))) {
            std::size_t q = e;
            if (q < Text.size()) {
                if (Text[q] == '\r' && q + 1 == Text.size() && !Complete)
                    return std::string_view::npos;  // an LF may follow
                q += Text[q] == '\r' && q + 1 < Text.size() && Text[q + 1] == '\n' ? 2 : 1;
            }
            if (q >= From) return q;
        }
        p = e;
    }
}

std::string RecordMessage(std::string_view Source, std::int64_t Record, std::int64_t Line,
                          std::string_view Reason) {
    std::string m;
    if (!Source.empty()) m.append(Source).append(": ");
    m += "record " + std::to_string(Record);
    if (Line > 0) m += " (line " + std::to_string(Line) + ")";
    m.append(": ").append(Reason);
    return m;
}

std::string RecordMessage(std::string_view Source, const ReadIssue& Issue) {
    return RecordMessage(Source, Issue.Record, Issue.Line, Issue.Message);
}

std::string RecordMessage(std::string_view Source, const SDRecord& Rec) {
    return RecordMessage(Source, Rec.Index, Rec.ProblemLine, Rec.Problem);
}

}  // namespace qel
