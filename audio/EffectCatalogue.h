// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One row per effect type: its name, its key letter, its parameter record (fields, size,
// defaults) and the factory of its processor. The library, the renderer and the player's effect
// switch all read this table, so a new effect is its record (EffectParams.h), its processor
// (fx/) and one row in EffectCatalogue.cpp. Plain C++; no Qt. Any thread (constant data).
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "audio/AudioTypes.h"
#include "audio/EffectParams.h"

namespace nebrik::audio {

class EffectProcessor;

// Who each effect is: its number, its name (lower case: "reverb", the renderer's --fx name) and
// its key letter (upper case: 'R', the player's shortcut and the renderer's alias), in the order
// the player offers them. The catalogue's rows take their names and letters from here, one row per
// entry in this order (checked as EffectCatalogue.cpp compiles), so the count is this list's.
struct EffectIdentity {
    EffectType type;
    std::string_view name;
    char key;
};
inline constexpr std::array kEffectIdentities{
    EffectIdentity{EffectType::Reverb, "reverb", 'R'},
    EffectIdentity{EffectType::Chorus, "chorus", 'C'},
    EffectIdentity{EffectType::Compressor, "compressor", 'M'},
    EffectIdentity{EffectType::Echo, "echo", 'E'},
    EffectIdentity{EffectType::Distortion, "distortion", 'D'},
    EffectIdentity{EffectType::Flanger, "flanger", 'F'},
    EffectIdentity{EffectType::Gargle, "gargle", 'G'},
};
inline constexpr int kEffectCount = static_cast<int>(kEffectIdentities.size());

struct EffectTypeRow {
    EffectType type;
    std::string_view name;               // as in kEffectIdentities
    char key;                            // as in kEffectIdentities
    std::span<const ParamField> fields;  // in record order
    std::size_t recordSize;
    void (*writeDefaults)(void* record);
    // A new processor with its default parameters; allocates, so never on the audio path.
    std::unique_ptr<EffectProcessor> (*create)();
};

// Every effect type, in the order of kEffectIdentities.
std::span<const EffectTypeRow> effectCatalogue();
// The row of a type, or nullptr for a number that names no effect.
[[nodiscard]] const EffectTypeRow* findEffectRow(EffectType type);
// The row whose key letter is `key` (either case), or nullptr.
[[nodiscard]] const EffectTypeRow* findEffectByKey(char key);
// "reverb, chorus, ..., gargle" (for messages that list the choices).
std::string effectNameList();

}  // namespace nebrik::audio
