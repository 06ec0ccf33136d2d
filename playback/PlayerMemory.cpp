// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/PlayerMemory.h"

#include <charconv>
#include <string_view>

#include "playback/ProfileFile.h"

namespace nebrik {
namespace {

// Converts the remembered player state to and from text values in one section of the settings
// file. Reading parses each key on its own through the small helpers, which return nothing for
// text that is malformed or out of range, so one bad value leaves its field unset without
// affecting the others. Writing mirrors this with the same keys and formats, so a change to either
// side needs its match in the other.
constexpr char kVolumeKey[] = "Volume";
constexpr char kEffectsKey[] = "Effects";
constexpr char kEffectSlidersKey[] = "EffectSliders";
constexpr char kWindowKeyPrefix[] = "Window.";
constexpr char kLastFileKey[] = "LastFile";
constexpr char kLastEntryKey[] = "LastEntry";
constexpr char kLastSubsongKey[] = "LastSubsong";
constexpr char kAddOpenedFilesKey[] = "AddOpenedFiles";
// Reading looks up only these names, while writing stores whatever names the map holds: a new
// window must be listed here to be read back.
constexpr const char* kWindowNames[] = {"Main", "Playlist", "Info", "Effects"};
constexpr int kMaxListItems = 64;

// The whole text must be a number: "12a" stops before the end and is refused, as are an empty
// text, a leading blank or plus sign, and a value too large for int.
std::optional<int> toInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end) return std::nullopt;
    return value;
}

// Whole numbers separated by commas; nothing when any of them is not one.
std::optional<std::vector<int>> toInts(std::string_view text) {
    std::vector<int> values;
    // At 64 values the loop ends and the remaining text is ignored unread.
    while (!text.empty() && values.size() < kMaxListItems) {
        const std::size_t comma = text.find(',');
        // Without a comma the length is npos, so substr takes all that is left.
        const std::optional<int> value = toInt(text.substr(0, comma));
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos) return values;
        text.remove_prefix(comma + 1);
    }
    return values.empty() ? std::nullopt : std::optional(values);
}

// The reverse of toInts, except that an empty list becomes an empty text, which toInts reads back
// as nothing.
std::string joined(const std::vector<int>& values) {
    std::string text;
    for (const int value : values) {
        if (!text.empty()) text += ',';
        text += std::to_string(value);
    }
    return text;
}

// Both limits are included. A value outside them is dropped, not clamped: a volume of 101 counts
// as unknown, not as 100.
std::optional<int> readInt(const ProfileFile& file, const char* key, int min, int max) {
    const std::optional<std::string> text = file.readString(kMemorySection, key);
    if (!text) return std::nullopt;
    const std::optional<int> value = toInt(*text);
    if (!value || *value < min || *value > max) return std::nullopt;
    return value;
}

// One character per effect, so "101" gives on, off, on. A single other character, or more than 64
// of them, discards the whole set.
std::optional<std::vector<bool>> readFlags(const ProfileFile& file) {
    const std::optional<std::string> text = file.readString(kMemorySection, kEffectsKey);
    if (!text || text->empty() || text->size() > kMaxListItems) return std::nullopt;
    std::vector<bool> flags;
    for (const char c : *text) {
        if (c != '0' && c != '1') return std::nullopt;
        flags.push_back(c == '1');
    }
    return flags;
}

// x,y,width,height,open with a size of at least one pixel and open 0 or 1.
std::optional<WindowPlace> readWindow(const ProfileFile& file, const std::string& key) {
    const std::optional<std::string> text = file.readString(kMemorySection, key);
    if (!text) return std::nullopt;
    const std::optional<std::vector<int>> v = toInts(*text);
    // The size test comes first, so the indexing after it stays in bounds. x and y are not limited
    // and may be negative.
    if (!v || v->size() != 5 || (*v)[2] <= 0 || (*v)[3] <= 0 || (*v)[4] < 0 || (*v)[4] > 1)
        return std::nullopt;
    return WindowPlace{(*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4] == 1};
}

}  // namespace

PlayerMemory ReadPlayerMemory(const ProfileFile& file) {
    PlayerMemory memory;
    memory.volume = readInt(file, kVolumeKey, 0, 100);
    memory.effects = readFlags(file);
    if (const auto sliders = file.readString(kMemorySection, kEffectSlidersKey))
        memory.effectSliders = toInts(*sliders);
    // A window whose value is missing or refused gets no map entry at all, rather than one with
    // zero size.
    for (const char* name : kWindowNames) {
        if (const auto place = readWindow(file, std::string(kWindowKeyPrefix) + name))
            memory.windows[name] = *place;
    }
    if (auto lastFile = file.readString(kMemorySection, kLastFileKey);
        lastFile && !lastFile->empty())
        memory.lastFile = std::move(*lastFile);
    memory.lastEntry = readInt(file, kLastEntryKey, 0, 1 << 30);
    memory.lastSubsong = readInt(file, kLastSubsongKey, 0, 255);
    if (const std::optional<int> add = readInt(file, kAddOpenedFilesKey, 0, 1))
        memory.addOpenedFiles = *add == 1;
    return memory;
}

// Unset fields are skipped, so a key already in the file is not overwritten with a default.
void WritePlayerMemory(const PlayerMemory& memory, ProfileFile& file) {
    const auto write = [&file](const std::string& key, const std::string& value) {
        file.writeString(kMemorySection, key, value);
    };
    if (memory.volume) write(kVolumeKey, std::to_string(*memory.volume));
    if (memory.effects) {
        std::string flags;
        for (const bool on : *memory.effects) flags += on ? '1' : '0';
        write(kEffectsKey, flags);
    }
    if (memory.effectSliders) write(kEffectSlidersKey, joined(*memory.effectSliders));
    // The order must match readWindow: a window at 10,20 sized 300 by 200 and open is written as
    // "10,20,300,200,1".
    for (const auto& [name, place] : memory.windows)
        write(kWindowKeyPrefix + name,
              joined({place.x, place.y, place.width, place.height, place.open ? 1 : 0}));
    // A path with a line end cannot be kept in a profile line: it is left out.
    if (memory.lastFile && memory.lastFile->find_first_of("\r\n") == std::string::npos)
        write(kLastFileKey, '"' + *memory.lastFile + '"');  // quoted: blanks at its ends stay
    if (memory.lastEntry) write(kLastEntryKey, std::to_string(*memory.lastEntry));
    if (memory.lastSubsong) write(kLastSubsongKey, std::to_string(*memory.lastSubsong));
    if (memory.addOpenedFiles) write(kAddOpenedFilesKey, *memory.addOpenedFiles ? "1" : "0");
}

}  // namespace nebrik
