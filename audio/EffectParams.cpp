// SPDX-License-Identifier: GPL-3.0-or-later
// Range checks and defaults of the effect parameter records, read from the effect catalogue.
#include "audio/EffectParams.h"

#include <cstring>

#include "audio/EffectCatalogue.h"

namespace nebrik::audio {
namespace {

// Integer fields are 32 bits wide. The unsigned ones (dw...) accept only small positive values,
// so reading every integer as signed decides their range the same way.
bool fieldInRange(const void* record, const ParamField& field) {
    const auto* bytes = static_cast<const unsigned char*>(record) + field.offset;
    if (field.isInteger) {
        std::int32_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value >= field.min && value <= field.max;
    }
    float value;
    std::memcpy(&value, bytes, sizeof value);
    // Compared in single precision, so the float nearest a bound (0.01f lies just below 0.01)
    // is accepted; written so that NaN fails, as every comparison with NaN is false.
    return value >= static_cast<float>(field.min) && value <= static_cast<float>(field.max);
}

}  // namespace

std::span<const ParamField> paramFields(EffectType type) {
    const EffectTypeRow* row = findEffectRow(type);
    return row ? row->fields : std::span<const ParamField>{};
}

std::size_t paramRecordSize(EffectType type) {
    const EffectTypeRow* row = findEffectRow(type);
    return row ? row->recordSize : 0;
}

void defaultParams(EffectType type, void* record) {
    if (const EffectTypeRow* row = findEffectRow(type)) row->writeDefaults(record);
}

bool paramsInRange(EffectType type, const void* record) {
    const EffectTypeRow* row = findEffectRow(type);
    if (!row || !record) return false;
    for (const ParamField& field : row->fields) {
        if (!fieldInRange(record, field)) return false;
    }
    return true;
}

std::string_view effectName(EffectType type) {
    const EffectTypeRow* row = findEffectRow(type);
    return row ? row->name : std::string_view{};
}

bool effectFromName(std::string_view name, EffectType& out) {
    for (const EffectTypeRow& row : effectCatalogue()) {
        if (row.name == name) {
            out = row.type;
            return true;
        }
    }
    return false;
}

}  // namespace nebrik::audio
