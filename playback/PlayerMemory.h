// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the player remembers between runs beyond the options: the volume, the effects and their
// sliders, where each window stood and whether it was open, and the playlist entry and subsong
// that played last. Kept in a section of our own of the settings file, so the other sections'
// keys keep their meaning. Plain value and functions; GUI thread.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nebrik {

class ProfileFile;

inline constexpr char kMemorySection[] = "Nebrik";

struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool open = false;
    bool operator==(const WindowPlace&) const = default;
};

struct PlayerMemory {
    std::optional<int> volume;                      // 0..100
    std::optional<std::vector<bool>> effects;       // on or off, in the effect keys' order
    std::optional<std::vector<int>> effectSliders;  // the parameter window's sliders, in order
    std::map<std::string, WindowPlace> windows;     // by window name ("Main", "Playlist", ...)
    std::optional<std::string> lastFile;            // the entry that played last
    std::optional<int> lastEntry;                   // its 0-based playlist position
    std::optional<int> lastSubsong;                 // 0-based
    // Files opened from outside (a second start) join the playlist instead of replacing it.
    std::optional<bool> addOpenedFiles;
    bool operator==(const PlayerMemory&) const = default;
};

// Reads what the section gives; a key that is missing or unreadable stays unknown, so the
// player keeps its own default for it.
PlayerMemory ReadPlayerMemory(const ProfileFile& file);
// Writes every known value into the section; the file's other lines stay as they are.
void WritePlayerMemory(const PlayerMemory& memory, ProfileFile& file);

}  // namespace nebrik
