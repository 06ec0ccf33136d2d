// SPDX-License-Identifier: GPL-3.0-or-later
// Slider <-> record conversions and value label texts of every parameter slider, at both ends of
// its range and a middle value.
#include <gtest/gtest.h>

#include <QLocale>
#include <cstdint>
#include <cstring>

#include "audio/EffectParams.h"
#include "effects/EffectSliders.h"

namespace nebrik::test {
namespace {

// Each row is checked in both directions. Its value must lie inside the slider's range, give the
// label text, and go into a raw record as the field. Reading the record must then give the same
// value back. One row thus pins the text, the stored number and the round trip together.
struct SliderCase {
    SliderId id;
    int value;
    const char* label;  // nullptr: the slider has no value label
    // A double can hold either kind of field exactly, a 32-bit integer or a float. Fractions are
    // written as float literals such as 0.001f, so the row carries the float's own value and not
    // the nearest double to 0.001.
    double field;       // what the record holds after writing the value
};

// Every slider needs a row at its exact minimum and one at its exact maximum, because
// CoversEverySliderAtBothEnds looks them up here. A slider and value pair may appear only once,
// since caseName builds the test name from the two. In the texts the minus sign is not counted as
// a digit (-5 gives "-05 dB"), and trailing spaces as in "025 " are part of what is compared.
const SliderCase kCases[] = {
    {SliderId::rev_Gain, -96, "-96 dB", -96},
    {SliderId::rev_Gain, -5, "-05 dB", -5},
    {SliderId::rev_Gain, 0, "00 dB", 0},
    {SliderId::rev_Mix, -96, "-96 dB", -96},
    {SliderId::rev_Mix, -40, "-40 dB", -40},
    {SliderId::rev_Mix, 0, "00 dB", 0},
    {SliderId::rev_Time, 1, "0001 ms", 1},
    {SliderId::rev_Time, 5, "0005 ms", 5},
    {SliderId::rev_Time, 3000, "3000 ms", 3000},
    {SliderId::rev_Freq, 1, "0.001 ms", 0.001f},
    {SliderId::rev_Freq, 500, "0.500 ms", 0.5f},
    {SliderId::rev_Freq, 999, "0.999 ms", 0.999f},
    {SliderId::chor_WetDryMix, 0, "000", 0},
    {SliderId::chor_WetDryMix, 7, "007", 7},
    {SliderId::chor_WetDryMix, 100, "100", 100},
    {SliderId::chor_Depth, 0, "000 ", 0},
    {SliderId::chor_Depth, 25, "025 ", 25},
    {SliderId::chor_Depth, 100, "100 ", 100},
    {SliderId::chor_Feedback, -99, "-99 ", -99},
    {SliderId::chor_Feedback, -5, "-05 ", -5},
    {SliderId::chor_Feedback, 99, "99 ", 99},
    {SliderId::chor_Frequency, 0, "00", 0},
    {SliderId::chor_Frequency, 4, "04", 4},
    {SliderId::chor_Frequency, 10, "10", 10},
    {SliderId::chor_Delay, 0, "00 ms", 0},
    {SliderId::chor_Delay, 9, "09 ms", 9},
    {SliderId::chor_Delay, 20, "20 ms", 20},
    {SliderId::chor_WaveForm, 0, nullptr, 0},
    {SliderId::chor_WaveForm, 1, nullptr, 1},
    {SliderId::chor_Phase, 0, nullptr, 0},
    {SliderId::chor_Phase, 2, nullptr, 2},
    {SliderId::chor_Phase, 4, nullptr, 4},
    {SliderId::comp_Gain, -60, "-60 dB", -60},
    {SliderId::comp_Gain, 5, "05 dB", 5},
    {SliderId::comp_Gain, 60, "60 dB", 60},
    {SliderId::comp_Attack, 1, "0.001 ms", 0.001f},
    {SliderId::comp_Attack, 12345, "12.345 ms", 12.345f},
    {SliderId::comp_Attack, 500000, "500.000 ms", 500},
    {SliderId::comp_Release, 50, "050 ms", 50},
    {SliderId::comp_Release, 200, "200 ms", 200},
    {SliderId::comp_Release, 3000, "3000 ms", 3000},
    {SliderId::comp_Treshold, -60, nullptr, -60},
    {SliderId::comp_Treshold, -20, nullptr, -20},
    {SliderId::comp_Treshold, 0, nullptr, 0},
    {SliderId::comp_Ratio, 1, nullptr, 1},
    {SliderId::comp_Ratio, 50, nullptr, 50},
    {SliderId::comp_Ratio, 100, nullptr, 100},
    {SliderId::comp_Predelay, 0, nullptr, 0},
    {SliderId::comp_Predelay, 2, nullptr, 2},
    {SliderId::comp_Predelay, 4, nullptr, 4},
};

// Reads the field without going through readField, so an error shared by writeField and readField
// cannot hide itself in the round trip. The record is plain bytes, and memcpy takes the value out
// at any offset without alignment or aliasing trouble.
double fieldValue(const SliderSpec& spec, const unsigned char* record) {
    if (spec.integerField) {
        std::int32_t v;
        std::memcpy(&v, record + spec.fieldOffset, sizeof v);
        return v;
    }
    float v;
    std::memcpy(&v, record + spec.fieldOffset, sizeof v);
    return v;
}

class SliderTable : public ::testing::TestWithParam<SliderCase> {
protected:
    // The default locale belongs to the whole process and the German label test changes it, so
    // every case sets it again. The expected texts need a decimal point, as in "12.345 ms".
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

TEST_P(SliderTable, ValueGivesItsLabelAndFieldAndComesBackFromTheField) {
    const SliderCase c = GetParam();
    const SliderSpec& spec = sliderSpec(c.id);
    EXPECT_GE(c.value, spec.minValue);
    EXPECT_LE(c.value, spec.maxValue);
    if (c.label) {
        // ASSERT ends the case here when the label name is missing, so labelText is not asked for
        // a slider that has no label.
        ASSERT_NE(spec.labelName, nullptr);
        EXPECT_EQ(labelText(c.id, c.value), QString::fromLatin1(c.label));
    } else {
        EXPECT_EQ(spec.labelName, nullptr);
    }
    unsigned char record[32];
    // The fill makes a write that misses the field visible. In a zeroed record the rows that
    // expect 0 would pass even if nothing had been written.
    std::memset(record, 0xAB, sizeof record);
    writeField(spec, c.value, record);
    // Float fields hold exactly float(value) / 1000 (or float(value)): compared as float32.
    if (spec.integerField)
        EXPECT_EQ(fieldValue(spec, record), c.field);
    else
        EXPECT_EQ(static_cast<float>(fieldValue(spec, record)), static_cast<float>(c.field));
    // The way back needs rounding, because most thousandths have no exact float: 12345 is stored
    // as 12.345f, and 1000 times that must still come back as 12345.
    EXPECT_EQ(readField(spec, record), c.value);
}

// GoogleTest accepts only letters, digits and underscores in these names, so the sign is spelled
// out: -96 ends the name with "_minus96".
std::string caseName(const ::testing::TestParamInfo<SliderCase>& info) {
    const int v = info.param.value;
    return std::string(sliderSpec(info.param.id).name) + "_" + (v < 0 ? "minus" : "") +
           std::to_string(v < 0 ? -v : v);
}

INSTANTIATE_TEST_SUITE_P(EverySlider, SliderTable, ::testing::ValuesIn(kCases), caseName);

// The outer loop runs over the slider specs and not over the rows, so a slider with no rows at all
// fails too. The two ends sit in different rows, which is why both flags are gathered across the
// whole table before they are checked.
TEST(SliderTable, CoversEverySliderAtBothEnds) {
    for (const SliderSpec& spec : sliderSpecs()) {
        bool low = false, high = false;
        for (const SliderCase& c : kCases) {
            low = low || (c.id == spec.id && c.value == spec.minValue);
            high = high || (c.id == spec.id && c.value == spec.maxValue);
        }
        EXPECT_TRUE(low && high) << spec.name;
    }
}

// Effect to window: x 1000 where the slider holds thousandths, nearest integer with halves to
// even, then held within the slider's range.
TEST(SliderConversion, RoundsHalvesToEvenAndHoldsTheRange) {
    // Rounding comes before the range check. For rev_Time 2.5 gives 2 and 3.5 gives 4, while 0.001
    // rounds to 0 and is then raised to the minimum of 1. For rev_Freq 0.0625 becomes 62.5
    // thousandths and so 62. For comp_Release 4000 is cut to 3000.
    struct Case {
        SliderId id;
        float field;
        int slider;
    } cases[] = {
        {SliderId::rev_Time, 2.5f, 2},       {SliderId::rev_Time, 3.5f, 4},
        {SliderId::rev_Time, 0.001f, 1},     {SliderId::rev_Gain, -0.5f, 0},
        {SliderId::rev_Gain, -1.5f, -2},     {SliderId::rev_Gain, -2.5f, -2},
        {SliderId::rev_Freq, 0.0005f, 1},    {SliderId::rev_Freq, 0.0625f, 62},
        {SliderId::chor_Frequency, 1.1f, 1}, {SliderId::chor_Delay, 16.0f, 16},
        {SliderId::comp_Attack, 0.01f, 10},  {SliderId::comp_Attack, 10.0f, 10000},
        {SliderId::comp_Ratio, 0.5f, 1},     {SliderId::comp_Release, 4000.0f, 3000},
    };
    for (const Case& c : cases) {
        const SliderSpec& spec = sliderSpec(c.id);
        unsigned char record[32] = {};
        // The float goes into the record directly, because a value such as 2.5 cannot come from
        // writeField, which takes whole slider positions. Rows may therefore name only sliders
        // with a float field; in an integer field the same bits would read as another number.
        std::memcpy(record + spec.fieldOffset, &c.field, sizeof c.field);
        EXPECT_EQ(readField(spec, record), c.slider) << spec.name << " " << c.field;
    }
}

// The same value must give a comma or a point depending on the default locale at the time of the
// call. The English locale is set again before the test ends, so that later tests do not inherit
// the German one.
TEST(SliderLabels, DecimalsFollowTheLocaleAndStartTextsAreTheFixedOnes) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(labelText(SliderId::rev_Freq, 500), QStringLiteral("0,500 ms"));
    EXPECT_EQ(labelText(SliderId::comp_Attack, 500000), QStringLiteral("500,000 ms"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(labelText(SliderId::comp_Attack, 1), QStringLiteral("0.001 ms"));

    EXPECT_EQ(initialLabelText(SliderId::rev_Time), QStringLiteral(" "));
    // Qt compares a null and an empty QString as equal, so either passes here. The single space
    // expected for rev_Time is a different text.
    EXPECT_EQ(initialLabelText(SliderId::chor_Depth), QString());
    EXPECT_EQ(initialLabelText(SliderId::comp_Attack), QStringLiteral("Gain"));
}

// The numbers are in slider units, so an initial 1 for comp_Attack means 0.001 ms. They are
// written out here because the other tests take the ends from the spec itself and would follow a
// changed range. The loop covers only these rows, so a new slider needs its own.
TEST(SliderTable, RangesAndStartValuesAreTheWindowsOwn) {
    struct Range {
        SliderId id;
        int min, max, initial;
    } ranges[] = {
        {SliderId::rev_Gain, -96, 0, 0},       {SliderId::rev_Mix, -96, 0, 0},
        {SliderId::rev_Time, 1, 3000, 1000},   {SliderId::rev_Freq, 1, 999, 1},
        {SliderId::chor_WetDryMix, 0, 100, 0}, {SliderId::chor_Depth, 0, 100, 25},
        {SliderId::chor_Feedback, -99, 99, 0}, {SliderId::chor_Frequency, 0, 10, 0},
        {SliderId::chor_Delay, 0, 20, 0},      {SliderId::chor_WaveForm, 0, 1, 0},
        {SliderId::chor_Phase, 0, 4, 0},       {SliderId::comp_Gain, -60, 60, 0},
        {SliderId::comp_Attack, 1, 500000, 1}, {SliderId::comp_Release, 50, 3000, 50},
        {SliderId::comp_Treshold, -60, 0, 0},  {SliderId::comp_Ratio, 1, 100, 1},
        {SliderId::comp_Predelay, 0, 4, 0},
    };
    for (const Range& r : ranges) {
        const SliderSpec& spec = sliderSpec(r.id);
        EXPECT_EQ(spec.minValue, r.min) << spec.name;
        EXPECT_EQ(spec.maxValue, r.max) << spec.name;
        EXPECT_EQ(spec.initial, r.initial) << spec.name;
    }
}

}  // namespace
}  // namespace nebrik::test
