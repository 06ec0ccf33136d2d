#pragma once
// One row per effect type: its name, its key letter, its parameter record (fields, size,
// defaults) and the factory of its processor. The library, the renderer and the player's effect
// switch all read this table, so a new effect is its record (EffectParams.h), its processor
// (fx/) and one row in EffectCatalogue.cpp. Plain C++; no Qt. Any thread (constant data).
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "audio/AudioTypes.h"
#include "audio/EffectParams.h"

namespace nebrik::audio {

class EffectProcessor;

struct EffectTypeRow {
    EffectType type;
    std::string_view name;  // lower case: "reverb", the renderer's --fx name
    char key;               // upper case: 'R', the player's shortcut and the renderer's alias
    std::span<const ParamField> fields;  // in record order
    std::size_t recordSize;
    void (*writeDefaults)(void* record);
    // A new processor with its default parameters; allocates, so never on the audio path.
    std::unique_ptr<EffectProcessor> (*create)();
};

// Every effect type, in the order the player offers them: reverb, chorus, compressor, echo,
// distortion, flanger, gargle.
std::span<const EffectTypeRow> effectCatalogue();
// The row of a type, or nullptr for a number that names no effect.
const EffectTypeRow* findEffectRow(EffectType type);
// The row whose key letter is `key` (either case), or nullptr.
const EffectTypeRow* findEffectByKey(char key);
// "reverb, chorus, ..., gargle" (for messages that list the choices).
std::string effectNameList();

}  // namespace nebrik::audio
