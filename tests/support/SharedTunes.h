// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real tunes beside the project: the sample folder and the archive sample, sorted; empty
// when neither is there.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "support/TestPaths.h"

namespace nebrik::test {

inline std::vector<std::filesystem::path> sharedTunes() {
    namespace fs = std::filesystem;
    std::vector<fs::path> tunes;
    for (const fs::path& folder : {samplesDir(), samplesDir().parent_path() / "sap-archive"}) {
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".sap") tunes.push_back(entry.path());
        }
    }
    std::sort(tunes.begin(), tunes.end());
    return tunes;
}

}  // namespace nebrik::test
