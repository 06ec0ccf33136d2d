// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter tables against the documented DirectX 8 records: names, layout, defaults and
// ranges; every field at both ends and just beyond, by itself and through the library.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "audio/EffectParams.h"
#include "audio/audio_support.h"

namespace nebrik::test::audio_lib {
namespace {

using audio::ParamField;

// Checks the library's parameter tables against a second table typed in here by hand. Each
// documented effect becomes one parameter of the EffectTable suite, which first compares names,
// offsets, limits and defaults, then pushes single-field changes through a live effect handle.
// Records are handled as raw bytes, with readField and withField translating one field at a time
// by the offset and type that the library reports. Because those helpers trust the library's own
// field list, the layout test is what ties that list to the documentation.
struct DocumentedField {
    std::string name;
    double min;
    double max;
    double defaultValue;
};
// recordBytes is four times the number of fields, since each field takes 32 bits: chorus has 7
// fields and 28 bytes. The order of the fields is the order in the record.
struct DocumentedEffect {
    EffectType type;
    std::string name;
    std::size_t recordBytes;
    std::vector<DocumentedField> fields;
};

// The list is built on the first call, so it is ready whenever the suite's instantiation asks for
// it, whatever else has been initialised by then.
const std::vector<DocumentedEffect>& documentedEffects() {
    static const std::vector<DocumentedEffect> effects{
        {EffectType::Reverb,
         "reverb",
         16,
         {{"fInGain", -96, 0, 0},
          {"fReverbMix", -96, 0, 0},
          {"fReverbTime", 0.001, 3000, 1000},
          {"fHighFreqRTRatio", 0.001, 0.999, 0.001}}},
        {EffectType::Chorus,
         "chorus",
         28,
         {{"fWetDryMix", 0, 100, 50},
          {"fDepth", 0, 100, 10},
          {"fFeedback", -99, 99, 25},
          {"fFrequency", 0, 10, 1.1},
          {"lWaveform", 0, 1, 1},
          {"fDelay", 0, 20, 16},
          {"lPhase", 0, 4, 3}}},
        {EffectType::Compressor,
         "compressor",
         24,
         {{"fGain", -60, 60, 0},
          {"fAttack", 0.01, 500, 10},
          {"fRelease", 50, 3000, 200},
          {"fThreshold", -60, 0, -20},
          {"fRatio", 1, 100, 3},
          {"fPredelay", 0, 4, 4}}},
        {EffectType::Echo,
         "echo",
         20,
         {{"fWetDryMix", 0, 100, 50},
          {"fFeedback", 0, 100, 50},
          {"fLeftDelay", 1, 2000, 500},
          {"fRightDelay", 1, 2000, 500},
          {"lPanDelay", 0, 1, 0}}},
        {EffectType::Distortion,
         "distortion",
         20,
         {{"fGain", -60, 0, -18},
          {"fEdge", 0, 100, 15},
          {"fPostEQCenterFrequency", 100, 8000, 2400},
          {"fPostEQBandwidth", 100, 8000, 2400},
          {"fPreLowpassCutoff", 100, 8000, 8000}}},
        {EffectType::Flanger,
         "flanger",
         28,
         {{"fWetDryMix", 0, 100, 50},
          {"fDepth", 0, 100, 100},
          {"fFeedback", -99, 99, -50},
          {"fFrequency", 0, 10, 0.25},
          {"lWaveform", 0, 1, 1},
          {"fDelay", 0, 4, 2},
          {"lPhase", 0, 4, 2}}},
        {EffectType::Gargle, "gargle", 8, {{"dwRateHz", 1, 1000, 20}, {"dwWaveShape", 0, 1, 0}}},
    };
    return effects;
}

using Record = std::vector<unsigned char>;

// The buffer gets its size from the library before the defaults are written, so it is exactly as
// long as the type's record.
Record defaultRecord(EffectType type) {
    Record record(audio::paramRecordSize(type));
    audio::defaultParams(type, record.data());
    return record;
}

// Copies the four bytes out instead of casting the pointer, as the buffer holds plain bytes. A
// double represents both a 32-bit integer and a float exactly, so callers can compare the result
// with ==.
double readField(const Record& record, const ParamField& field) {
    if (field.isInteger) {
        std::int32_t v;
        std::memcpy(&v, record.data() + field.offset, 4);
        return v;
    }
    float v;
    std::memcpy(&v, record.data() + field.offset, 4);
    return v;
}

// Works on its own copy of the record, so the caller's defaults stay intact for the next value.
Record withField(Record record, const ParamField& field, double value) {
    if (field.isInteger) {
        // A value of -1 written to an unsigned field leaves the bytes of 0xFFFFFFFF, which is how
        // the lower side of dwWaveShape gets tested.
        const auto v = static_cast<std::int32_t>(value);
        std::memcpy(record.data() + field.offset, &v, 4);
    } else {
        const auto v = static_cast<float>(value);
        std::memcpy(record.data() + field.offset, &v, 4);
    }
    return record;
}

// The nearest values outside each bound that the field's type can hold.
std::vector<double> justOutside(const ParamField& field) {
    // For lPhase, with limits 0 and 4, this gives -1 and 5.
    if (field.isInteger) return {field.min - 1, field.max + 1};
    const float inf = std::numeric_limits<float>::infinity();
    // The step is taken in float, because the next double beyond a bound would round back onto it
    // when stored. NaN is included since every ordered comparison with it is false, so a check
    // written as "below min or above max" would let it through.
    return {std::nextafter(static_cast<float>(field.min), -inf),
            std::nextafter(static_cast<float>(field.max), inf),
            std::numeric_limits<float>::quiet_NaN(), inf, -inf};
}

class EffectTable : public ::testing::TestWithParam<DocumentedEffect> {};

TEST_P(EffectTable, DescribesTheDocumentedRecord) {
    const DocumentedEffect& doc = GetParam();
    EXPECT_EQ(audio::effectName(doc.type), doc.name);
    EffectType parsed{};
    ASSERT_TRUE(audio::effectFromName(doc.name, parsed));
    EXPECT_EQ(parsed, doc.type);
    EXPECT_EQ(audio::paramRecordSize(doc.type), doc.recordBytes);

    const auto fields = audio::paramFields(doc.type);
    ASSERT_EQ(fields.size(), doc.fields.size());
    const Record defaults = defaultRecord(doc.type);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(doc.fields[i].name);
        EXPECT_EQ(fields[i].name, doc.fields[i].name);
        EXPECT_EQ(fields[i].offset, 4 * i) << "records are packed 32-bit fields";
        // The name's prefix tells the type: f marks a float, while l and dw mark integers.
        EXPECT_EQ(fields[i].isInteger, doc.fields[i].name[0] != 'f');
        EXPECT_DOUBLE_EQ(fields[i].min, doc.fields[i].min);
        EXPECT_DOUBLE_EQ(fields[i].max, doc.fields[i].max);
        // The documented default is narrowed first, because 1.1 has no exact float and the record
        // can hold only the rounded value.
        EXPECT_EQ(readField(defaults, fields[i]), static_cast<float>(doc.fields[i].defaultValue));
    }
    EXPECT_TRUE(audio::paramsInRange(doc.type, defaults.data()));
}

TEST_P(EffectTable, EveryFieldTakesBothBoundsAndRefusesJustBeyond) {
    const DocumentedEffect& doc = GetParam();
    AudioLibrary library;
    ASSERT_TRUE(library.init(deviceFree()));
    Source source(rampFrame);
    const StreamHandle stream = library.streamCreate(&Source::proc, &source);
    const EffectHandle fx = library.channelSetFX(stream, doc.type);
    // A zero handle means that the effect was not attached.
    ASSERT_NE(fx, 0u) << library.lastError();
    Record readBack(audio::paramRecordSize(doc.type));

    for (const ParamField& field : audio::paramFields(doc.type)) {
        SCOPED_TRACE(std::string(field.name));
        // Each field is varied against fresh defaults, so a refusal can be blamed on that field
        // alone.
        const Record defaults = defaultRecord(doc.type);
        // The minimum goes first and the maximum last; lastAccepted below relies on that order.
        for (double bound : {field.min, field.max}) {
            const Record record = withField(defaults, field, bound);
            // The bound is rounded to float on its way into the record. The compressor's fAttack
            // minimum of 0.01 becomes about 0.0099999998, slightly below the double limit, and
            // must still be accepted.
            EXPECT_TRUE(audio::paramsInRange(doc.type, record.data())) << bound;
            ASSERT_TRUE(library.fxSetParameters(fx, record.data())) << bound;
            ASSERT_TRUE(library.fxGetParameters(fx, readBack.data()));
            EXPECT_EQ(readBack, record) << bound;
        }
        // The record that the final pass of the loop above left in force, which each refused
        // record must leave untouched.
        const Record lastAccepted = withField(defaults, field, field.max);
        for (double outside : justOutside(field)) {
            const Record record = withField(defaults, field, outside);
            EXPECT_FALSE(audio::paramsInRange(doc.type, record.data())) << outside;
            EXPECT_FALSE(library.fxSetParameters(fx, record.data())) << outside;
            ASSERT_TRUE(library.fxGetParameters(fx, readBack.data()));
            EXPECT_EQ(readBack, lastAccepted) << "a refused record leaves the last one in force";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Documented, EffectTable, ::testing::ValuesIn(documentedEffects()),
                         [](const auto& testInfo) { return testInfo.param.name; });

TEST(EffectTableLookup, UnknownNamesAndTypesFindNothing) {
    EffectType type = EffectType::Echo;
    // The match is on the whole name and is exact: a capital, a trailing space or an extra digit
    // is enough to fail.
    for (const char* name : {"", "Echo", "phaser", "echo ", "reverb2"}) {
        EXPECT_FALSE(audio::effectFromName(name, type)) << name;
    }
    const auto unknown = static_cast<EffectType>(6);
    EXPECT_TRUE(audio::paramFields(unknown).empty());
    EXPECT_EQ(audio::paramRecordSize(unknown), 0u);
    EXPECT_TRUE(audio::effectName(unknown).empty());
    // 32 bytes exceed the longest record, 28, so a check that did read the buffer would stay
    // inside it.
    const unsigned char record[32] = {};
    EXPECT_FALSE(audio::paramsInRange(unknown, record));
}

TEST(EffectTableLookup, UnsignedFieldsRefuseValuesThatWouldBeNegativeAsSigned) {
    audio::GargleParams gargle;
    // As a signed value this is -1, and the 3,000,000,000 below is -1,294,967,296. A signed check
    // of the upper limit alone would pass both, though as unsigned they are far above 1000.
    gargle.dwRateHz = 0xFFFFFFFFu;
    EXPECT_FALSE(audio::paramsInRange(EffectType::Gargle, &gargle));
    gargle.dwRateHz = 3'000'000'000u;
    EXPECT_FALSE(audio::paramsInRange(EffectType::Gargle, &gargle));
}

}  // namespace
}  // namespace nebrik::test::audio_lib
