// SPDX-License-Identifier: GPL-3.0-or-later
// The settings reader on any file: the profile file keeps every byte it does not change, a value
// written reads back, and the settings read from it are within their ranges.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/ScratchFile.h"
#include "playback/ProfileFile.h"
#include "playback/Settings.h"

namespace {

constexpr std::string_view kKeys[] = {"SongTime", "SilenceDetection", "JumpToNextSong",
                                      "UseSongLength"};

void checkProfile(std::string_view bytes) {
    nebrik::ProfileFile file(bytes);
    if (file.bytes() != bytes) std::abort();
    for (const std::string_view key : kKeys) {
        const std::optional<std::string> value = file.readString(nebrik::kOptionsSection, key);
        if (value) {
            (void)nebrik::ProfileInteger(*value);
            (void)nebrik::ParseSongTime(*value);
        }
    }
    for (const std::string_view key : kKeys) {
        file.writeString(nebrik::kOptionsSection, key, "1");
        if (file.readString(nebrik::kOptionsSection, key) != std::optional<std::string>("1"))
            std::abort();
    }
    const nebrik::ProfileFile reread(file.bytes());
    if (!reread.hasKeys(nebrik::kOptionsSection)) std::abort();
}

void checkSettings(const std::string& path) {
    const nebrik::SettingsReadResult read = nebrik::ReadSettings(path);
    if (!read.ok()) return;
    const double limit = read.settings.songTimeLimit;
    if (!(limit >= 0.0 && limit < 3600.0 / nebrik::kSecondsPerDay)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkProfile({reinterpret_cast<const char*>(data), size});
    static const nebrik::ScratchFile file(".ini");
    if (file.write(data, size)) checkSettings(file.path());
    return 0;
}
