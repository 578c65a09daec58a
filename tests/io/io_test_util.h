// Helpers for the structure-file tests: tables read from inline text, notification counters.
#pragma once

#include <qel/ctab.h>
#include <qel/io.h>
#include <qel/streams.h>
#include <qel/textfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qel::testing_io {

// Counts the change notifications of a table.
struct Counter {
    int n = 0;
    void Attach(TCTab& t) {
        t.OnChange = [this](TObject*) { ++n; };
    }
};

// A molfile atom line with the fields at their fixed columns.
inline std::string AtomLine(double x, double y, double z, const char* sym, int massDiff = 0,
                            int chargeCode = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf,
                  "%10.4f%10.4f%10.4f %-3s%2d%3d  0  0  0  0  0  0  0  0  0  0\n", x, y, z, sym,
                  massDiff, chargeCode);
    return buf;
}

inline std::string BondLine(int a, int b, int t, int stereo = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%3d%3d%3d%3d\n", a, b, t, stereo);
    return buf;
}

inline std::string CountsLine(int atoms, int bonds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", atoms, bonds);
    return buf;
}

inline std::string Header(const std::string& name) {
    return name + "\n  test    \n\n";
}

// A file of the shared data beside the repository; a worktree one level further down finds it
// two levels up from its own tests/data.
inline std::string SharedPath(const char* name) {
    const std::string primary = std::string(QEL_SHARED_DATA_DIR) + "/" + name;
    if (std::filesystem::exists(primary)) return primary;
    return std::string(QEL_TEST_DATA_DIR) + "/../../../../shared/data/" + name;
}

inline std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A text file over a string that it owns (TextFile::FromText reads its text in place).
struct OwnedText {
    std::string text;
    TextFile file;
    explicit OwnedText(std::string t) : text(std::move(t)), file(TextFile::FromText(text)) {}
};

inline bool ReadMol(TCTab& t, const std::string& text) {
    TextFile f = TextFile::FromText(text);
    return t.ReadFromMDLMolFile(f);
}

}  // namespace qel::testing_io
