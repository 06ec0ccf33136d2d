// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where tests find the fixture tunes, the built programs and the optional real sample tunes.
#include <filesystem>
#include <string>

namespace nebrik::test {

inline std::filesystem::path tunePath(const std::string& name) {
    return std::filesystem::path(NEBRIK_TUNES_DIR) / name;
}
inline std::filesystem::path binPath(const std::string& name) {
    return std::filesystem::path(NEBRIK_BIN_DIR) / name;
}
// Real tunes kept outside the project; tests that use them skip when the folder is absent.
inline std::filesystem::path samplesDir() { return std::filesystem::path(NEBRIK_SAMPLES_DIR); }
inline bool haveSamples() { return std::filesystem::is_directory(samplesDir()); }

}  // namespace nebrik::test
