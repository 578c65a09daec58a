#include "query_input.h"

#include <qel/smiles.h>

#include <filesystem>

#include "command.h"
#include "common.h"
#include "structure_input.h"

namespace qel::tool {

bool ReadQueryStructure(const std::string& Text, TCTab& Query, int& Code) {
    std::error_code ec;
    if (Text == "-" || std::filesystem::exists(Text, ec)) {
        Code = ExitBadInput;
        return ReadFirstStructure(Text, Query);
    }
    SmilesError err;
    if (ReadSmiles(Text, Query, &err)) return true;
    Error("the query '" + Text + "' is no file, nor SMILES (column " +
          std::to_string(err.Position + 1) + ": " + err.Message + ")");
    Code = ExitUsage;
    return false;
}

}  // namespace qel::tool
