// SPDX-License-Identifier: GPL-3.0-or-later
// The effect catalogue: one row per type, in the player's order, with the key letters the
// player's keys and the renderer use; each row's record, defaults and processor agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/EffectCatalogue.h"
#include "audio/fx/EffectProcessor.h"

namespace nebrik::test::audio_lib {
namespace {

using audio::EffectType;
using audio::EffectTypeRow;

// Pins the catalogue down from three sides: the row order with names and keys, the lookups by type
// and by key, and what each row can build. The expected rows are written out by hand, so
// reordering the catalogue or changing a letter fails here. The last test follows a row the way a
// user of it would, from record size to defaults to a new processor that is given those defaults
// and a block of audio.
struct ExpectedRow {
    EffectType type;
    const char* name;
    char key;
};
constexpr ExpectedRow kPlayerOrder[] = {
    {EffectType::Reverb, "reverb", 'R'},         {EffectType::Chorus, "chorus", 'C'},
    {EffectType::Compressor, "compressor", 'M'}, {EffectType::Echo, "echo", 'E'},
    {EffectType::Distortion, "distortion", 'D'}, {EffectType::Flanger, "flanger", 'F'},
    {EffectType::Gargle, "gargle", 'G'},
};

TEST(EffectCatalogue, RowsComeInThePlayersOrderWithTheirNamesAndKeys) {
    const auto rows = audio::effectCatalogue();
    // The loop indexes kPlayerOrder by the catalogue's size, so a mismatch has to stop the test
    // here.
    ASSERT_EQ(rows.size(), std::size(kPlayerOrder));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(kPlayerOrder[i].name);
        EXPECT_EQ(rows[i].type, kPlayerOrder[i].type);
        EXPECT_EQ(rows[i].name, kPlayerOrder[i].name);
        EXPECT_EQ(rows[i].key, kPlayerOrder[i].key);
        // Comparing addresses demands that both lookups return the catalogue's own row, not an
        // equal copy.
        EXPECT_EQ(audio::findEffectRow(kPlayerOrder[i].type), &rows[i]);
        EXPECT_EQ(audio::findEffectByKey(kPlayerOrder[i].key), &rows[i]);
        // Lookup by key ignores case: 'R' - 'A' + 'a' gives 'r', which must find the reverb row
        // too.
        const char lower = char(kPlayerOrder[i].key - 'A' + 'a');
        EXPECT_EQ(audio::findEffectByKey(lower), &rows[i]);
    }
    EXPECT_EQ(audio::effectNameList(),
              "reverb, chorus, compressor, echo, distortion, flanger, gargle");
}

TEST(EffectCatalogue, UnknownKeysAndTypesFindNoRow) {
    for (char key : {'A', 'X', 's', '\0', '1'}) {
        EXPECT_EQ(audio::findEffectByKey(key), nullptr) << int(key);
    }
    // There are seven types, yet 6 is not one of them, so a type's number cannot serve as its row
    // index.
    for (int number : {-1, 6, 7, 9}) {
        EXPECT_EQ(audio::findEffectRow(static_cast<EffectType>(number)), nullptr) << number;
    }
}

// Each row's defaults are a record in range, and its processor takes them and runs.
TEST(EffectCatalogue, EachRowsDefaultsFitItsFieldsAndItsProcessorRunsThem) {
    for (const EffectTypeRow& row : audio::effectCatalogue()) {
        SCOPED_TRACE(std::string(row.name));
        ASSERT_EQ(row.recordSize, audio::paramRecordSize(row.type));
        // Four 0xFF bytes read as NaN in a float field and as -1 or the largest value in an
        // integer one, so a field that writeDefaults skips fails the range check below.
        std::vector<unsigned char> record(row.recordSize, 0xFF);
        row.writeDefaults(record.data());
        EXPECT_TRUE(audio::paramsInRange(row.type, record.data()));
        const auto last = row.fields.back();
        // The last field must end exactly where the record does: gargle's second field starts at
        // 4, and 4 + 4 is its size of 8.
        EXPECT_EQ(last.offset + 4, row.recordSize);
        auto processor = row.create();
        ASSERT_NE(processor, nullptr);
        processor->setParameters(record.data());
        // 256 stereo frames are 512 interleaved floats; process takes the count in frames.
        std::vector<float> frames(2 * 256, 0.25f);
        processor->process(frames.data(), 256);
        for (float s : frames) ASSERT_TRUE(std::isfinite(s));
    }
}

}  // namespace
}  // namespace nebrik::test::audio_lib
