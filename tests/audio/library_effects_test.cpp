// SPDX-License-Identifier: GPL-3.0-or-later
// Effects on a stream: run in order of addition, parameter changes and removals take hold at the
// next block pulled, and the result matches the same processors run outside the library.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "audio/Mixer.h"
#include "audio/audio_support.h"
#include "audio/fx/EffectProcessor.h"

namespace nebrik::test::audio_lib {
namespace {

constexpr std::size_t kBlockFrames = audio::Mixer::kBlockFrames;

// The frame depends on its index alone, so the source and the reference chain can each produce it
// without sharing state, and any heard frame can be checked directly. The shift leaves 15 bits and
// the remainder gives 0 to 7999, about a quarter of full scale, which leaves headroom for the
// effects.
Frame noiseFrame(std::uint64_t n) {
    auto hash = [](std::uint64_t x) {
        x = (x ^ (x >> 31)) * 0x7fb5d329728ea185ull;
        x = (x ^ (x >> 27)) * 0x81dadef4bc2dd44dull;
        return static_cast<std::int16_t>(static_cast<std::int64_t>(x >> 49) % 8000);
    };
    return {hash(2 * n), hash(2 * n + 1)};
}

// The same processors outside the library. Changes are keyed by the stream frame before which
// they apply: the library applies them at the next block it pulls.
class ReferenceChain {
public:
    using Change = std::function<void(ReferenceChain&)>;

    void add(int id, EffectType type, const void* record) {
        auto processor = audio::createEffectProcessor(type);
        // A failed ASSERT only leaves this function; the chain then goes on without the effect.
        ASSERT_NE(processor, nullptr);
        processor->setParameters(record);
        order_.push_back(id);
        processors_[id] = std::move(processor);
    }
    void set(int id, const void* record) { processors_.at(id)->setParameters(record); }
    void remove(int id) {
        std::erase(order_, id);
        processors_.erase(id);
    }
    // Changes stored for the same frame run in the order they were added.
    void at(std::uint64_t frame, Change change) { changes_.emplace(frame, std::move(change)); }

    // Renders frames [0, frames) of noiseFrame through the chain, as 16-bit output.
    Pcm render(std::size_t frames) {
        Pcm out(2 * frames);
        std::vector<float> block(2 * kBlockFrames);
        for (std::size_t first = 0; first < frames; first += kBlockFrames) {
            // Only changes keyed exactly at a block's first frame are found. A key that is not a
            // multiple of kBlockFrames would be passed over silently.
            for (auto [it, end] = changes_.equal_range(first); it != end; ++it) it->second(*this);
            // A whole block is processed even when fewer frames are wanted; the copy loop below
            // drops the surplus.
            for (std::size_t i = 0; i < kBlockFrames; ++i) {
                const Frame f = noiseFrame(first + i);
                block[2 * i] = f.first / 32768.0f;
                block[2 * i + 1] = f.second / 32768.0f;
            }
            for (int id : order_) processors_[id]->process(block.data(), kBlockFrames);
            for (std::size_t i = 0; i < 2 * kBlockFrames && 2 * first + i < out.size(); ++i) {
                // Clamping comes before the conversion, as +32768 does not fit in 16 bits.
                out[2 * first + i] = static_cast<std::int16_t>(
                    std::lround(std::clamp(block[i] * 32768.0f, -32768.0f, 32767.0f)));
            }
        }
        return out;
    }

private:
    // The running order is kept apart because the map sorts by id: the reversed chain below adds
    // 3, 2, 1 and must run that way.
    std::vector<int> order_;
    std::map<int, std::unique_ptr<audio::EffectProcessor>> processors_;
    std::multimap<std::uint64_t, Change> changes_;
};

int largestDifference(const Pcm& a, const Pcm& b) {
    int largest = 0;
    // Only the common length is compared, so a difference in size goes unnoticed here. The
    // subtraction is done in int and cannot overflow.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
}

using EffectChainMix = DeviceFreeLibrary;

TEST_F(EffectChainMix, RunsInOrderOfAdditionAndTakesChangesAtTheNextBlockPulled) {
    audio::GargleParams gargle;
    gargle.dwRateHz = 50;
    gargle.dwWaveShape = 1;
    audio::EchoParams echo;
    // Delays of 10 and 15 ms (441 and about 661 frames) are short enough for repeats to be heard
    // within the first 3000 frames, about 68 ms.
    echo.fLeftDelay = 10.0f;
    echo.fRightDelay = 15.0f;
    echo.fFeedback = 30.0f;
    audio::EchoParams echoLater = echo;
    echoLater.fLeftDelay = 40.0f;
    echoLater.fWetDryMix = 80.0f;
    // The library's flanger never gets a record, so this default one also checks that a new effect
    // starts with the default parameters.
    const audio::FlangerParams flanger;

    Source source(noiseFrame);
    const StreamHandle stream = library.streamCreate(&Source::proc, &source);
    const EffectHandle gargleFx = library.channelSetFX(stream, EffectType::Gargle);
    const EffectHandle echoFx = library.channelSetFX(stream, EffectType::Echo);
    const EffectHandle flangerFx = library.channelSetFX(stream, EffectType::Flanger);
    ASSERT_TRUE(gargleFx && echoFx && flangerFx) << library.lastError();
    ASSERT_TRUE(library.fxSetParameters(gargleFx, &gargle));
    ASSERT_TRUE(library.fxSetParameters(echoFx, &echo));
    ASSERT_TRUE(library.streamPlay(stream, false));

    ReferenceChain reference;
    // The closures hold references to the records and run only when reference.render is called
    // near the end, so the records must live until then.
    reference.at(0, [&](ReferenceChain& r) {
        r.add(1, EffectType::Gargle, &gargle);
        r.add(2, EffectType::Echo, &echo);
        r.add(3, EffectType::Flanger, &flanger);
    });
    Pcm heard = render(library, 3000);
    auto append = [&heard](const Pcm& more) {
        heard.insert(heard.end(), more.begin(), more.end());
    };

    // The source may have been pulled further than what was heard. Blocks already pulled keep the
    // old setting, so the change is keyed to the next frame to be pulled, not to the length of
    // heard.
    reference.at(source.framesPulled, [&](ReferenceChain& r) { r.set(2, &echoLater); });
    ASSERT_TRUE(library.fxSetParameters(echoFx, &echoLater));
    append(render(library, 3000));

    reference.at(source.framesPulled, [](ReferenceChain& r) { r.remove(2); });
    ASSERT_TRUE(library.channelRemoveFX(stream, echoFx));
    append(render(library, 3000));

    reference.at(source.framesPulled, [](ReferenceChain& r) { r.remove(1), r.remove(3); });
    // From this frame on no effect is left. The last 4000 frames rendered must reach past it, or
    // the bit-exact loop below would have nothing to check.
    const std::uint64_t dryFrom = source.framesPulled;
    ASSERT_TRUE(library.channelRemoveFX(stream, gargleFx));
    ASSERT_TRUE(library.channelRemoveFX(stream, flangerFx));
    append(render(library, 4000));

    // The reference replays all 13,000 frames from frame 0 in one go, so delay lines and phases
    // carry over each change as they do in the library.
    const Pcm expected = reference.render(heard.size() / 2);
    // One 16-bit step is allowed for rounding.
    EXPECT_LE(largestDifference(heard, expected), 1);
    // Without effects the stream is heard bit for bit again.
    for (std::size_t i = dryFrom; i < heard.size() / 2; ++i) {
        ASSERT_EQ(heard[2 * i], noiseFrame(i).first) << "frame " << i;
        ASSERT_EQ(heard[2 * i + 1], noiseFrame(i).second) << "frame " << i;
    }

    // The order matters for these three, so the comparison above could tell.
    ReferenceChain reversed;
    reversed.at(0, [&](ReferenceChain& r) {
        r.add(3, EffectType::Flanger, &flanger);
        r.add(2, EffectType::Echo, &echo);
        r.add(1, EffectType::Gargle, &gargle);
    });
    // The first 6000 samples are the 3000 frames heard before any change. A gap above 500, against
    // the tolerance of 1, shows that a wrong order could not slip through.
    EXPECT_GT(largestDifference(Pcm(heard.begin(), heard.begin() + 6000), reversed.render(3000)),
              500);
}

TEST_F(EffectChainMix, ParametersReadBackAsSetAndARefusedRecordChangesNothing) {
    Source source(noiseFrame);
    const StreamHandle stream = library.streamCreate(&Source::proc, &source);
    const EffectHandle fx = library.channelSetFX(stream, EffectType::Compressor);
    ASSERT_NE(fx, 0u);

    audio::CompressorParams read;
    ASSERT_TRUE(library.fxGetParameters(fx, &read));
    const audio::CompressorParams defaults;
    // A byte comparison is stricter than comparing values: it would even tell 0.0 from -0.0.
    EXPECT_EQ(std::memcmp(&read, &defaults, sizeof read), 0) << "defaults";

    audio::CompressorParams wanted;
    wanted.fThreshold = -30.0f;
    wanted.fRatio = 8.0f;
    ASSERT_TRUE(library.fxSetParameters(fx, &wanted));
    // One field is refused, a ratio below 1, while the new threshold is acceptable by itself.
    // Reading back -30 and 8 then proves that a refused record is not applied in part.
    audio::CompressorParams bad = wanted;
    bad.fRatio = 0.5f;
    bad.fThreshold = -10.0f;
    EXPECT_FALSE(library.fxSetParameters(fx, &bad));
    EXPECT_FALSE(library.lastError().empty());
    ASSERT_TRUE(library.fxGetParameters(fx, &read));
    EXPECT_EQ(std::memcmp(&read, &wanted, sizeof read), 0);
}

}  // namespace
}  // namespace nebrik::test::audio_lib
