// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file: the song time limit and the option check boxes kept between runs, in a
// profile file whose other lines are never touched. Plain functions; GUI thread.
#include <optional>
#include <string>
#include <string_view>

#include "playback/PlayerMemory.h"
#include "playback/PlayerOptions.h"

namespace nebrik {

inline constexpr char kOptionsSection[] = "OPTIONS";
// The section of our own that names the decoder engine: "Engine=libgme" (decoderEngineNames()).
inline constexpr char kDecoderSection[] = "Decoder";
inline constexpr char kEngineKey[] = "Engine";
// The section of our own for the playlist window: "ShowAuthorAndTitle=1".
inline constexpr char kPlaylistSection[] = "Playlist";
inline constexpr char kShowAuthorAndTitleKey[] = "ShowAuthorAndTitle";
inline constexpr double kSecondsPerDay = 86400.0;
// The song time limit when the file gives none: 5:00, in days.
inline constexpr double kDefaultSongTimeLimit = 300.0 / kSecondsPerDay;

// $XDG_CONFIG_HOME/nebrik/nebrik.ini (by default ~/.config/nebrik/nebrik.ini).
std::string settingsFilePath();

// An integer as profile files give them: decimal, or hexadecimal after "0x"/"0X" when the text
// is longer than two characters. Nothing when the text is not such a number.
std::optional<long long> ProfileInteger(std::string_view text);

struct SongTimeResult {
    double days = 0.0;
    std::string error;  // empty when the text is a valid song time
    bool ok() const { return error.empty(); }
};

// "m:ss" as minutes, a colon and at most two digits of seconds (more characters are ignored),
// both below 60; the result in days.
[[nodiscard]] SongTimeResult ParseSongTime(std::string_view text);

// The song time as the file and the preferences write it: minutes, a colon and two digits of
// seconds, rounded to the nearest second ("5:00").
std::string FormatSongTime(double days);

// What the file says. An option without a readable number is left as the check box has it.
struct StoredSettings {
    double songTimeLimit = kDefaultSongTimeLimit;
    std::optional<bool> silenceDetection;
    std::optional<bool> jumpToNextSong;
    std::optional<bool> useSongLength;
    // The decoder engine of section Decoder, spelt as decoderEngineNames() spells it; nothing
    // when the file names none (or one that does not exist): the default engine plays.
    std::optional<std::string> engine;
    // What the player remembers of the last run (section Nebrik), read whatever OPTIONS says.
    PlayerMemory memory;
    // Section Playlist, read whether OPTIONS is there or not.
    std::optional<bool> showAuthorAndTitle;
};

struct SettingsReadResult {
    StoredSettings settings;
    std::string error;  // a malformed song time: the program must not start
    // The file exists but cannot be read (the defaults apply), or it names a decoder engine that
    // does not exist (the default engine plays); empty when there is nothing to say.
    std::string warning;
    bool ok() const { return error.empty(); }
};

// Reads the file at `path`. A missing file or a section OPTIONS without keys gives the defaults
// for the options; the engine is read from section Decoder whether OPTIONS is there or not, and
// its name is matched without regard to case. The engine is only ever read, never written.
[[nodiscard]] SettingsReadResult ReadSettings(const std::string& path);

// Puts what the file says into the check boxes; options it does not give keep their state.
void ApplySettings(const StoredSettings& settings, PlayerOptions& options);

struct SettingsWriteResult {
    std::string error;   // "Unable to write to <path>", or empty
    std::string reason;  // why, for the log
    bool ok() const { return error.empty(); }
};

// Writes the three options into the file (and "show author and title" into section Playlist
// when it is on or the file has it already, so a file that never had it stays as it was) at `path`
// (created with its folder when missing), atomically, leaving every other line as it is. A file
// that exists but cannot be read is left alone rather than replaced by one holding only the
// options. The song time is written only when given: the user set it in the preferences; otherwise
// its line stays as it was, or absent.
// What the player remembers is written into its own section when given.
[[nodiscard]] SettingsWriteResult SaveSettings(const std::string& path,
                                               const PlayerOptions& options,
                                               std::optional<double> songTimeLimit = {},
                                               const PlayerMemory* memory = nullptr);

}  // namespace nebrik
