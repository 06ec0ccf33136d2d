// SPDX-License-Identifier: GPL-3.0-or-later
// The effect types: field tables of their records (names, layout, accepted ranges) and one row
// per type tying the record to its name, key letter and processor.
#include "audio/EffectCatalogue.h"

#include <array>
#include <cstring>
#include <string>

#include "audio/fx/Compressor.h"
#include "audio/fx/Distortion.h"
#include "audio/fx/Echo.h"
#include "audio/fx/EffectProcessor.h"
#include "audio/fx/Gargle.h"
#include "audio/fx/ModulationEffect.h"
#include "audio/fx/Reverb.h"

namespace nebrik::audio {
namespace {

// Builds one ParamField from a member: the preprocessor turns the member's token into the
// published name and into its offsetof, so renaming a member of the record also renames the
// parameter. A function could not do this, as it never sees the token.
#define NEBRIK_FLOAT_FIELD(Record, field, lo, hi) \
    ParamField { #field, offsetof(Record, field), false, lo, hi }
// For the 32-bit integer members only. The true flag makes the range check read the four bytes as
// a signed integer, so a float member listed here would be judged by its bit pattern: 1.0f would
// read as 1065353216.
#define NEBRIK_INT_FIELD(Record, field, lo, hi) \
    ParamField { #field, offsetof(Record, field), true, lo, hi }

// The array length is deduced, so a new member needs just its line. The range check walks these
// entries and nothing else, so a member left out would be accepted with any value. The default
// fHighFreqRTRatio lies on its lower bound and passes because bounds are inclusive.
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
// The default fPredelay of 4 ms is also its upper bound, so narrowing that range would make the
// default record fail its own check.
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
// Same members as the chorus record, but the delay ends at 4 ms instead of 20: a record with the
// chorus default of 16 ms is out of range here.
constexpr std::array kFlangerFields{
    NEBRIK_FLOAT_FIELD(FlangerParams, fWetDryMix, 0.0, 100.0),
    NEBRIK_FLOAT_FIELD(FlangerParams, fDepth, 0.0, 100.0),
    NEBRIK_FLOAT_FIELD(FlangerParams, fFeedback, -99.0, 99.0),
    NEBRIK_FLOAT_FIELD(FlangerParams, fFrequency, 0.0, 10.0),
    NEBRIK_INT_FIELD(FlangerParams, lWaveform, 0, 1),
    NEBRIK_FLOAT_FIELD(FlangerParams, fDelay, 0.0, 4.0),
    NEBRIK_INT_FIELD(FlangerParams, lPhase, 0, 4),
};
// Both members are unsigned but are checked as signed: 0xFFFFFFFF reads as -1 and falls below the
// minimum.
constexpr std::array kGargleFields{
    NEBRIK_INT_FIELD(GargleParams, dwRateHz, 1, 1000),
    NEBRIK_INT_FIELD(GargleParams, dwWaveShape, 0, 1),
};

#undef NEBRIK_FLOAT_FIELD
#undef NEBRIK_INT_FIELD

// The row keeps a pointer to this instantiation, so callers need not know the record type. The
// caller's buffer must hold at least sizeof(Record) bytes; copying bytewise puts no alignment
// demand on it.
template <typename Record>
void writeDefaultRecord(void* record) {
    const Record defaults{};
    std::memcpy(record, &defaults, sizeof defaults);
}

// Gives every processor class a factory of one common signature, which the row can store as a
// plain function pointer. The caller owns the result.
template <typename Processor>
std::unique_ptr<EffectProcessor> makeProcessor() {
    return std::make_unique<Processor>();
}

// A type without an identity gets no name, which the check below the table refuses.
constexpr EffectIdentity identityOf(EffectType type) {
    for (const EffectIdentity& identity : kEffectIdentities) {
        if (identity.type == type) return identity;
    }
    return {type, {}, '\0'};
}

// The record and the processor of a row come from the same two type arguments, so they cannot
// disagree about the record's size or defaults; its name and key come from its identity.
template <typename Record, typename Processor, std::size_t N>
constexpr EffectTypeRow row(EffectType type, const std::array<ParamField, N>& fields) {
    // The row holds a span over the field array, not a copy, so the array passed in must have
    // static storage, as the tables above do.
    return {type,           identityOf(type).name,       identityOf(type).key,     fields,
            sizeof(Record), &writeDefaultRecord<Record>, &makeProcessor<Processor>};
}

constexpr std::array kCatalogue{
    row<ReverbParams, fx::Reverb>(EffectType::Reverb, kReverbFields),
    row<ChorusParams, fx::Chorus>(EffectType::Chorus, kChorusFields),
    row<CompressorParams, fx::Compressor>(EffectType::Compressor, kCompressorFields),
    row<EchoParams, fx::Echo>(EffectType::Echo, kEchoFields),
    row<DistortionParams, fx::Distortion>(EffectType::Distortion, kDistortionFields),
    row<FlangerParams, fx::Flanger>(EffectType::Flanger, kFlangerFields),
    row<GargleParams, fx::Gargle>(EffectType::Gargle, kGargleFields),
};

// Runs at compile time. The sizes are compared first, so one index is valid in both arrays
// afterwards.
constexpr bool rowsFollowTheIdentities() {
    if (kCatalogue.size() != kEffectIdentities.size()) return false;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        if (kCatalogue[i].type != kEffectIdentities[i].type || kCatalogue[i].name.empty())
            return false;
    }
    return true;
}
static_assert(rowsFollowTheIdentities(), "one catalogue row per effect identity, in their order");

// Compares each pair once, as the inner index starts after the outer one: 21 pairs for seven rows.
// The lookups below return the first match, so a duplicate would make the later row unreachable by
// that number, name or key.
constexpr bool namesAndKeysUnique() {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        for (std::size_t j = i + 1; j < kCatalogue.size(); ++j) {
            if (kCatalogue[i].type == kCatalogue[j].type) return false;
            if (kCatalogue[i].name == kCatalogue[j].name) return false;
            if (kCatalogue[i].key == kCatalogue[j].key) return false;
        }
    }
    return true;
}
static_assert(namesAndKeysUnique(), "each effect type needs its own number, name and key");

// Handles a to z only and ignores the locale; 'r' becomes 'R', while digits and other characters
// pass through unchanged.
constexpr char upperCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

// The span views constant static data, so it stays valid for the whole run.
std::span<const EffectTypeRow> effectCatalogue() { return kCatalogue; }

// Searches by value because the type numbers are not row indices: Reverb is 8 but stands in row 0.
// The returned pointer refers to static data and must not be freed.
const EffectTypeRow* findEffectRow(EffectType type) {
    for (const EffectTypeRow& r : kCatalogue) {
        if (r.type == type) return &r;
    }
    return nullptr;
}

// Just the argument is folded to upper case, so a row's key has to be upper case itself or it
// would never match.
const EffectTypeRow* findEffectByKey(char key) {
    for (const EffectTypeRow& r : kCatalogue) {
        if (r.key == upperCase(key)) return &r;
    }
    return nullptr;
}

std::string effectNameList() {
    std::string names;
    for (const EffectTypeRow& r : kCatalogue) {
        if (!names.empty()) names += ", ";
        names += r.name;
    }
    return names;
}

// An unknown type number gives a null pointer, so callers must test the result before using it.
std::unique_ptr<EffectProcessor> createEffectProcessor(EffectType type) {
    const EffectTypeRow* r = findEffectRow(type);
    return r ? r->create() : nullptr;
}

}  // namespace nebrik::audio
