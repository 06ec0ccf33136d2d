// Field tables of the effect parameter records: names, layout and the ranges each field accepts.
#include "audio/EffectParams.h"

#include <array>
#include <cstring>

namespace nebrik::audio {
namespace {

#define NEBRIK_FLOAT_FIELD(Record, field, lo, hi) \
    ParamField { #field, offsetof(Record, field), false, lo, hi }
#define NEBRIK_INT_FIELD(Record, field, lo, hi) \
    ParamField { #field, offsetof(Record, field), true, lo, hi }

constexpr std::array kReverbFields{
    NEBRIK_FLOAT_FIELD(ReverbParams, fInGain, -96.0, 0.0),
    NEBRIK_FLOAT_FIELD(ReverbParams, fReverbMix, -96.0, 0.0),
    NEBRIK_FLOAT_FIELD(ReverbParams, fReverbTime, 0.001, 3000.0),
    NEBRIK_FLOAT_FIELD(ReverbParams, fHighFreqRTRatio, 0.001, 0.999),
};
constexpr std::array kChorusFields{
    NEBRIK_FLOAT_FIELD(ChorusParams, fWetDryMix, 0.0, 100.0),
    NEBRIK_FLOAT_FIELD(ChorusParams, fDepth, 0.0, 100.0),
    NEBRIK_FLOAT_FIELD(ChorusParams, fFeedback, -99.0, 99.0),
    NEBRIK_FLOAT_FIELD(ChorusParams, fFrequency, 0.0, 10.0),
    NEBRIK_INT_FIELD(ChorusParams, lWaveform, 0, 1),
    NEBRIK_FLOAT_FIELD(ChorusParams, fDelay, 0.0, 20.0),
    NEBRIK_INT_FIELD(ChorusParams, lPhase, 0, 4),
};
constexpr std::array kCompressorFields{
    NEBRIK_FLOAT_FIELD(CompressorParams, fGain, -60.0, 60.0),
    NEBRIK_FLOAT_FIELD(CompressorParams, fAttack, 0.01, 500.0),
    NEBRIK_FLOAT_FIELD(CompressorParams, fRelease, 50.0, 3000.0),
    NEBRIK_FLOAT_FIELD(CompressorParams, fThreshold, -60.0, 0.0),
    NEBRIK_FLOAT_FIELD(CompressorParams, fRatio, 1.0, 100.0),
    NEBRIK_FLOAT_FIELD(CompressorParams, fPredelay, 0.0, 4.0),
};
constexpr std::array kEchoFields{
    NEBRIK_FLOAT_FIELD(EchoParams, fWetDryMix, 0.0, 100.0),
    NEBRIK_FLOAT_FIELD(EchoParams, fFeedback, 0.0, 100.0),
    NEBRIK_FLOAT_FIELD(EchoParams, fLeftDelay, 1.0, 2000.0),
    NEBRIK_FLOAT_FIELD(EchoParams, fRightDelay, 1.0, 2000.0),
    NEBRIK_INT_FIELD(EchoParams, lPanDelay, 0, 1),
};
constexpr std::array kDistortionFields{
    NEBRIK_FLOAT_FIELD(DistortionParams, fGain, -60.0, 0.0),
    NEBRIK_FLOAT_FIELD(DistortionParams, fEdge, 0.0, 100.0),
    NEBRIK_FLOAT_FIELD(DistortionParams, fPostEQCenterFrequency, 100.0, 8000.0),
    NEBRIK_FLOAT_FIELD(DistortionParams, fPostEQBandwidth, 100.0, 8000.0),
    NEBRIK_FLOAT_FIELD(DistortionParams, fPreLowpassCutoff, 100.0, 8000.0),
};
constexpr std::array kFlangerFields{
    NEBRIK_FLOAT_FIELD(FlangerParams, fWetDryMix, 0.0, 100.0),
    NEBRIK_FLOAT_FIELD(FlangerParams, fDepth, 0.0, 100.0),
    NEBRIK_FLOAT_FIELD(FlangerParams, fFeedback, -99.0, 99.0),
    NEBRIK_FLOAT_FIELD(FlangerParams, fFrequency, 0.0, 10.0),
    NEBRIK_INT_FIELD(FlangerParams, lWaveform, 0, 1),
    NEBRIK_FLOAT_FIELD(FlangerParams, fDelay, 0.0, 4.0),
    NEBRIK_INT_FIELD(FlangerParams, lPhase, 0, 4),
};
constexpr std::array kGargleFields{
    NEBRIK_INT_FIELD(GargleParams, dwRateHz, 1, 1000),
    NEBRIK_INT_FIELD(GargleParams, dwWaveShape, 0, 1),
};

#undef NEBRIK_FLOAT_FIELD
#undef NEBRIK_INT_FIELD

struct EffectInfo {
    EffectType type;
    std::string_view name;
    std::span<const ParamField> fields;
    std::size_t recordSize;
};

constexpr std::array kEffects{
    EffectInfo{EffectType::Reverb, "reverb", kReverbFields, sizeof(ReverbParams)},
    EffectInfo{EffectType::Chorus, "chorus", kChorusFields, sizeof(ChorusParams)},
    EffectInfo{EffectType::Compressor, "compressor", kCompressorFields, sizeof(CompressorParams)},
    EffectInfo{EffectType::Echo, "echo", kEchoFields, sizeof(EchoParams)},
    EffectInfo{EffectType::Distortion, "distortion", kDistortionFields, sizeof(DistortionParams)},
    EffectInfo{EffectType::Flanger, "flanger", kFlangerFields, sizeof(FlangerParams)},
    EffectInfo{EffectType::Gargle, "gargle", kGargleFields, sizeof(GargleParams)},
};

const EffectInfo* findEffect(EffectType type) {
    for (const EffectInfo& info : kEffects) {
        if (info.type == type) return &info;
    }
    return nullptr;
}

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

template <typename Record>
void writeDefault(void* record) {
    const Record defaults{};
    std::memcpy(record, &defaults, sizeof defaults);
}

}  // namespace

std::span<const ParamField> paramFields(EffectType type) {
    const EffectInfo* info = findEffect(type);
    return info ? info->fields : std::span<const ParamField>{};
}

std::size_t paramRecordSize(EffectType type) {
    const EffectInfo* info = findEffect(type);
    return info ? info->recordSize : 0;
}

void defaultParams(EffectType type, void* record) {
    switch (type) {
        case EffectType::Reverb:
            return writeDefault<ReverbParams>(record);
        case EffectType::Chorus:
            return writeDefault<ChorusParams>(record);
        case EffectType::Compressor:
            return writeDefault<CompressorParams>(record);
        case EffectType::Echo:
            return writeDefault<EchoParams>(record);
        case EffectType::Distortion:
            return writeDefault<DistortionParams>(record);
        case EffectType::Flanger:
            return writeDefault<FlangerParams>(record);
        case EffectType::Gargle:
            return writeDefault<GargleParams>(record);
    }
}

bool paramsInRange(EffectType type, const void* record) {
    const EffectInfo* info = findEffect(type);
    if (!info || !record) return false;
    for (const ParamField& field : info->fields) {
        if (!fieldInRange(record, field)) return false;
    }
    return true;
}

std::string_view effectName(EffectType type) {
    const EffectInfo* info = findEffect(type);
    return info ? info->name : std::string_view{};
}

bool effectFromName(std::string_view name, EffectType& out) {
    for (const EffectInfo& info : kEffects) {
        if (info.name == name) {
            out = info.type;
            return true;
        }
    }
    return false;
}

}  // namespace nebrik::audio
