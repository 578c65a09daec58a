// Library version.
#pragma once

namespace qel {

inline constexpr int VersionMajor = 0;
inline constexpr int VersionMinor = 1;
inline constexpr int VersionPatch = 0;
// Kept by hand; change it together with the three numbers above.
inline constexpr const char* VersionString = "0.1.0";

}  // namespace qel
