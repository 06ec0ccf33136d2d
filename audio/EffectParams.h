// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parameter records of the seven standard effects, laid out as the DirectX 8 structures
// (DSFXWavesReverb, DSFXChorus, DSFXCompressor, DSFXEcho, DSFXDistortion, DSFXFlanger, DSFXGargle),
// with their documented defaults and ranges. Plain C++; no Qt.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "audio/AudioTypes.h"

namespace nebrik::audio {

struct ReverbParams {
    float fInGain = 0.0f;             // dB, -96..0
    float fReverbMix = 0.0f;          // dB, -96..0
    float fReverbTime = 1000.0f;      // ms, 0.001..3000
    float fHighFreqRTRatio = 0.001f;  // 0.001..0.999
};
struct ChorusParams {
    float fWetDryMix = 50.0f;    // % wet, 0..100
    float fDepth = 10.0f;        // %, 0..100
    float fFeedback = 25.0f;     // %, -99..99
    float fFrequency = 1.1f;     // Hz, 0..10
    std::int32_t lWaveform = 1;  // 0 triangle, 1 sine
    float fDelay = 16.0f;        // ms, 0..20
    std::int32_t lPhase = 3;     // 0..4: -180, -90, 0, +90, +180 degrees
};
struct CompressorParams {
    float fGain = 0.0f;         // dB, -60..60
    float fAttack = 10.0f;      // ms, 0.01..500
    float fRelease = 200.0f;    // ms, 50..3000
    float fThreshold = -20.0f;  // dB, -60..0
    float fRatio = 3.0f;        // 1..100
    float fPredelay = 4.0f;     // ms, 0..4
};
struct EchoParams {
    float fWetDryMix = 50.0f;    // % wet, 0..100
    float fFeedback = 50.0f;     // %, 0..100
    float fLeftDelay = 500.0f;   // ms, 1..2000
    float fRightDelay = 500.0f;  // ms, 1..2000
    std::int32_t lPanDelay = 0;  // 0/1: swap the delays on each echo
};
struct DistortionParams {
    float fGain = -18.0f;                    // dB, -60..0
    float fEdge = 15.0f;                     // %, 0..100
    float fPostEQCenterFrequency = 2400.0f;  // Hz, 100..8000
    float fPostEQBandwidth = 2400.0f;        // Hz, 100..8000
    float fPreLowpassCutoff = 8000.0f;       // Hz, 100..8000
};
struct FlangerParams {
    float fWetDryMix = 50.0f;    // % wet, 0..100
    float fDepth = 100.0f;       // %, 0..100
    float fFeedback = -50.0f;    // %, -99..99
    float fFrequency = 0.25f;    // Hz, 0..10
    std::int32_t lWaveform = 1;  // 0 triangle, 1 sine
    float fDelay = 2.0f;         // ms, 0..4
    std::int32_t lPhase = 2;     // 0..4
};
struct GargleParams {
    std::uint32_t dwRateHz = 20;    // 1..1000
    std::uint32_t dwWaveShape = 0;  // 0 triangle, 1 square
};

static_assert(sizeof(ReverbParams) == 16);
static_assert(sizeof(ChorusParams) == 28);
static_assert(sizeof(CompressorParams) == 24);
static_assert(sizeof(EchoParams) == 20);
static_assert(sizeof(DistortionParams) == 20);
static_assert(sizeof(FlangerParams) == 28);
static_assert(sizeof(GargleParams) == 8);
static_assert(offsetof(ChorusParams, lPhase) == 24 && offsetof(CompressorParams, fPredelay) == 20);

// One field of a record: name, byte offset, whether it is an integer, and its range.
struct ParamField {
    std::string_view name;
    std::size_t offset;
    bool isInteger;
    double min;
    double max;
};

// The fields of each effect type's record, in record order.
std::span<const ParamField> paramFields(EffectType type);
// Size in bytes of the record of an effect type (0 for an unknown type).
std::size_t paramRecordSize(EffectType type);
// Writes the default record of the type into `record` (paramRecordSize bytes).
void defaultParams(EffectType type, void* record);
// True when every field of the record lies within its range (NaN is out of range).
bool paramsInRange(EffectType type, const void* record);
// Lower-case effect name ("reverb", "chorus", ...) and back; false for an unknown name.
std::string_view effectName(EffectType type);
[[nodiscard]] bool effectFromName(std::string_view name, EffectType& out);

}  // namespace nebrik::audio
