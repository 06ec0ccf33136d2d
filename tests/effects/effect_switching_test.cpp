// SPDX-License-Identifier: GPL-3.0-or-later
// Switching effects on the real audio library: new streams get every wanted effect in table
// order, a toggle adds or removes one, and the parameter window's values follow the effects.
#include <gtest/gtest.h>

#include "effects/EffectParameters.h"
#include "effects/EffectSwitcher.h"
#include "effects_support.h"

namespace nebrik::test {
namespace {

using audio::EffectType;

// Joins a switcher and the parameter object the way a run does. A toggle or a start goes to the
// switcher, which adds or removes effects through the port and keeps their handles. It then runs
// the callback, which counts the run and lets the parameters read or write the effects behind
// those same handles. The tests look at the calls the port recorded, the library's own usage count
// and the values shown.
class Switching : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        switcher.setApplyParameters([this] {
            ++applyCalls;
            parameters.ApplyParameters();
        });
    }
    // What the playback controller does at Start.
    void start() {
        // The stream has to exist before the switch, because the switcher asks for the current
        // stream when it adds effects. Calling SwitchEffects with 0 is the start case, which puts
        // on everything wanted.
        newStream();
        switcher.SwitchEffects(0);
    }
    // Keeps the order of the calls and does not look at their results, so a refused SetFX would be
    // listed too. Clear port.calls first to see a single step.
    std::vector<EffectType> typesAdded() const {
        std::vector<EffectType> types;
        for (const PortCall& c : port.calls)
            if (c.kind == PortCall::SetFX) types.push_back(c.type);
        return types;
    }

    // The order of these members matters. The parameters are built from the switcher's handles, so
    // the switcher must be declared first. The lambda returns the fixture's stream at the time of
    // each call, so a stream made later is picked up without telling the switcher.
    EffectSwitcher switcher{port, [this] { return stream; }};
    EffectParameters parameters{port, switcher.handles()};
    int applyCalls = 0;
};

TEST_F(Switching, StartAppliesTheWantedEffectsInTableOrderAndLeavesTheOthersAtZero) {
    // Wanted before anything plays: the keys go down, nothing can go on yet.
    switcher.toggle(Effect::Gargle);
    // Gargle is toggled before Reverb on purpose: the expected result is Reverb first, which shows
    // that the table sets the order and not the sequence of key presses.
    switcher.toggle(Effect::Reverb);
    EXPECT_TRUE(switcher.wanted(Effect::Gargle) && switcher.wanted(Effect::Reverb));
    EXPECT_EQ(switcher.handles()[Effect::Reverb], 0u);
    EXPECT_EQ(switcher.handles()[Effect::Gargle], 0u);
    // Drops whatever the two toggles recorded, so that typesAdded and the RemoveFX count below
    // cover the start alone.
    port.calls.clear();

    start();
    EXPECT_EQ(typesAdded(), (std::vector{EffectType::Reverb, EffectType::Gargle}));
    for (int k = 0; k < kEffectCount; ++k) {
        const auto effect = static_cast<Effect>(k);
        const bool on = effect == Effect::Reverb || effect == Effect::Gargle;
        EXPECT_EQ(switcher.handles()[effect] != 0, on) << k;
    }
    EXPECT_EQ(port.count(PortCall::RemoveFX), 0) << "a new stream has nothing to remove";
    EXPECT_EQ(library.usage().effects, 2u);
    // Two toggles and one start, with one run of the callback for each, even for the toggles that
    // could not put anything on.
    EXPECT_EQ(applyCalls, 3);
}

// The three cases of SwitchEffects and what each asks of the library.
TEST_F(Switching, EachToggleAddsOrRemovesOneEffectAndAlwaysAppliesParameters) {
    start();
    // The steps build on each other and must stay in this order. The call counts are per step,
    // since the record is cleared each time, but effectsOnStream is a running total: Flanger and
    // Chorus together make 2, and taking Flanger off leaves 1.
    struct Step {
        Effect effect;
        bool wantedAfter;
        int setCalls, removeCalls;
        std::size_t effectsOnStream;
    } steps[] = {
        {Effect::Echo, true, 1, 0, 1},      // E
        {Effect::Echo, false, 0, 1, 0},     // E again
        {Effect::Flanger, true, 1, 0, 1},   // F
        {Effect::Chorus, true, 1, 0, 2},    // C
        {Effect::Flanger, false, 0, 1, 1},  // F again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(effectRow(s.effect).name));
        port.calls.clear();
        const int appliesBefore = applyCalls;
        switcher.toggle(s.effect);
        EXPECT_EQ(switcher.wanted(s.effect), s.wantedAfter);
        EXPECT_EQ(switcher.handles()[s.effect] != 0, s.wantedAfter);
        EXPECT_EQ(port.count(PortCall::SetFX), s.setCalls);
        EXPECT_EQ(port.count(PortCall::RemoveFX), s.removeCalls);
        EXPECT_EQ(library.usage().effects, s.effectsOnStream);
        EXPECT_EQ(applyCalls, appliesBefore + 1);
    }
    // A number that is no effect switches nothing but still applies the parameters.
    port.calls.clear();
    const int appliesBefore = applyCalls;
    switcher.SwitchEffects(8);
    EXPECT_EQ(port.count(PortCall::SetFX) + port.count(PortCall::RemoveFX), 0);
    EXPECT_EQ(applyCalls, appliesBefore + 1);
}

// With a zero handle there is nothing to remove, so turning the effect off only clears the wanted
// state. The empty call list also shows that the parameters neither read nor write an effect that
// is not on.
TEST_F(Switching, TurningOffAnEffectThatNeverWentOnMakesNoLibraryCall) {
    // No stream yet: the library refuses, the key stays down with a zero handle.
    switcher.toggle(Effect::Chorus);
    EXPECT_TRUE(switcher.wanted(Effect::Chorus));
    EXPECT_EQ(switcher.handles()[Effect::Chorus], 0u);
    port.calls.clear();
    switcher.toggle(Effect::Chorus);
    EXPECT_FALSE(switcher.wanted(Effect::Chorus));
    EXPECT_EQ(switcher.handles()[Effect::Chorus], 0u);
    EXPECT_TRUE(port.calls.empty()) << port.calls.size() << " calls";
}

// The first toggle leaves the chorus wanted with no effect behind it. The start must act on that
// remembered wish without a second toggle, which would turn it off again.
TEST_F(Switching, ChorusWantedBeforeAnySongIsOnFromTheNextStart) {
    switcher.toggle(Effect::Chorus);
    start();
    EXPECT_NE(switcher.handles()[Effect::Chorus], 0u);
    EXPECT_TRUE(switcher.wanted(Effect::Chorus));
}

// Switched while stopped: the effect goes on or off the stopped stream.
TEST_F(Switching, TogglesActOnTheStoppedStream) {
    start();
    library.stop();
    switcher.toggle(Effect::Distortion);
    EXPECT_NE(switcher.handles()[Effect::Distortion], 0u);
    EXPECT_EQ(library.usage().effects, 1u);
    switcher.toggle(Effect::Distortion);
    EXPECT_EQ(library.usage().effects, 0u);
}

// keyClicked is given the new state, while toggle flips the current one, so the second call turns
// Echo off. Comparing the whole list also catches a signal sent twice for one change.
TEST_F(Switching, KeyClicksAndActionsReportTheWantedStateOnce) {
    const auto spy = countSignal(&switcher, &EffectSwitcher::wantedChanged);
    switcher.keyClicked(Effect::Echo, true);
    switcher.toggle(Effect::Echo);
    EXPECT_EQ(spy->flags, (std::vector<bool>{true, false}));
}

// ---- the parameter phases, driven through switching --------------------------------------

TEST_F(Switching, FirstReverbReadFillsSlidersAndLabelsWithoutWritingAnything) {
    start();
    // Both counters are connected before the toggle, because the read happens inside it, when the
    // switcher runs the callback.
    const auto sliders = countSignal(&parameters, &EffectParameters::sliderChanged);
    const auto labels = countSignal(&parameters, &EffectParameters::labelChanged);
    EXPECT_FALSE(parameters.pageEnabled(Effect::Reverb));
    port.calls.clear();
    switcher.toggle(Effect::Reverb);

    EXPECT_EQ(port.count(PortCall::GetParameters), 1);
    EXPECT_EQ(port.count(PortCall::SetParameters), 0)
        << "change handlers during a read write nothing";
    EXPECT_TRUE(parameters.isLoaded(Effect::Reverb));
    // The read is over once toggle returns. The zero SetParameters count above shows that filling
    // the window did not send the values back to the effect.
    EXPECT_FALSE(parameters.Loading());
    EXPECT_TRUE(parameters.pageEnabled(Effect::Reverb));
    // Library defaults: gain 0, mix 0, time 1000, ratio 0.001: the window's own start values, so
    // no slider moves and no handler runs, yet the read itself writes all four labels.
    EXPECT_EQ(sliders->count, 0);
    EXPECT_EQ(parameters.sliderValue(SliderId::rev_Time), 1000);
    // The slider holds thousandths, so 1 stands for the ratio 0.001.
    EXPECT_EQ(parameters.sliderValue(SliderId::rev_Freq), 1);
    const struct {
        SliderId id;
        const char* text;
    } shown[] = {{SliderId::rev_Gain, "00 dB"},
                 {SliderId::rev_Mix, "00 dB"},
                 {SliderId::rev_Time, "1000 ms"},
                 {SliderId::rev_Freq, "0.001 ms"}};
    for (const auto& s : shown) EXPECT_EQ(parameters.labelText(s.id), QString::fromLatin1(s.text));
    // Exactly four signals means one for each reverb label, with none written twice.
    EXPECT_EQ(labels->count, 4);
}

// These defaults differ from the window's start values, so sliders do move during the read. The
// frequency of 1.1 shows as 1 on its whole-number slider. As nothing is written, that rounding
// stays in the window and the effect keeps 1.1.
TEST_F(Switching, ReadRaisesChangeHandlersForMovedSlidersButNoWrite) {
    start();
    switcher.toggle(Effect::Chorus);  // library defaults 50, 10, 25, 1.1, 1, 16, 3
    const auto sliders = countSignal(&parameters, &EffectParameters::sliderChanged);
    EXPECT_TRUE(parameters.isLoaded(Effect::Chorus));
    EXPECT_EQ(port.count(PortCall::SetParameters), 0);
    const struct {
        SliderId id;
        int value;
        const char* label;
    } read[] = {{SliderId::chor_WetDryMix, 50, "050"}, {SliderId::chor_Depth, 10, "010 "},
                {SliderId::chor_Feedback, 25, "25 "},  {SliderId::chor_Frequency, 1, "01"},
                {SliderId::chor_Delay, 16, "16 ms"},   {SliderId::chor_WaveForm, 1, nullptr},
                {SliderId::chor_Phase, 3, nullptr}};
    for (const auto& r : read) {
        EXPECT_EQ(parameters.sliderValue(r.id), r.value) << sliderSpec(r.id).name;
        // Wave form and phase have no value label, so only their slider positions are compared.
        if (r.label) {
            EXPECT_EQ(parameters.labelText(r.id), QString::fromLatin1(r.label));
        }
    }
    // A later page change re-reads the running chorus, again without writing.
    port.calls.clear();
    parameters.efPageChange(Effect::Chorus);
    EXPECT_EQ(port.count(PortCall::GetParameters), 1);
    EXPECT_EQ(port.count(PortCall::SetParameters), 0);
    parameters.efPageChange(Effect::Compressor);
    // The record was not cleared after the chorus page, so a count still at 1 means that this page
    // change added no read.
    EXPECT_EQ(port.count(PortCall::GetParameters), 1) << "the compressor page reads nothing";
}

// The gain label has two forms. The read writes the bare number "00", and moving the slider writes
// the same kind of number with its unit, "05 dB". The attack slider counts thousandths, so 10000
// is shown as "10.000 ms".
TEST_F(Switching, CompressorReadShowsTheBareGainAndAMovedGainShowsDecibels) {
    start();
    switcher.toggle(Effect::Compressor);
    EXPECT_EQ(parameters.labelText(SliderId::comp_Gain), QStringLiteral("00"));
    EXPECT_EQ(parameters.sliderValue(SliderId::comp_Attack), 10000);
    EXPECT_EQ(parameters.labelText(SliderId::comp_Attack), QStringLiteral("10.000 ms"));
    EXPECT_EQ(parameters.labelText(SliderId::comp_Release), QStringLiteral("200 ms"));
    parameters.setSliderValue(SliderId::comp_Gain, 5);
    EXPECT_EQ(parameters.labelText(SliderId::comp_Gain), QStringLiteral("05 dB"));
    // Asks the effect itself for its parameters, which shows that the moved slider reached the
    // library and not just the window.
    EXPECT_EQ(parametersOf<audio::CompressorParams>(switcher.handles()[Effect::Compressor]).fGain,
              5.0f);
}

TEST_F(Switching, RefusedAttackLeavesTheEffectAsItWasAndTheSliderWhereItWasPut) {
    start();
    switcher.toggle(Effect::Compressor);
    const audio::EffectHandle fx = switcher.handles()[Effect::Compressor];
    // A copy from the effect itself, taken before the edit. Comparing all its bytes afterwards
    // shows that a refused write changed none of the fields, not only that the attack stayed.
    const auto before = parametersOf<audio::CompressorParams>(fx);
    port.calls.clear();
    parameters.setSliderValue(SliderId::comp_Attack, 1);  // 0.001 ms, below the library's 0.01

    // This has to be an ASSERT, because taking the last element of an empty call list on the next
    // line would be undefined.
    ASSERT_EQ(port.count(PortCall::SetParameters), 1);
    EXPECT_FALSE(port.calls.back().result);
    const auto after = parametersOf<audio::CompressorParams>(fx);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(parameters.sliderValue(SliderId::comp_Attack), 1);
    EXPECT_EQ(parameters.labelText(SliderId::comp_Attack), QStringLiteral("0.001 ms"));
    // After a refusal the two sides differ: the effect keeps its old attack, while the slider, its
    // label and this record hold the new one, 1 on the slider being 0.001f here.
    EXPECT_EQ(parameters.compressorParams().fAttack, 0.001f) << "what was sent";
}

// Once the chorus has been read, its values belong to the window. Each new instance gets them
// written to it, where a first instance would be read. This is checked after the edit, after off
// and on, and after a start on a new stream.
TEST_F(Switching, EditedChorusSurvivesOffOnAndANewSong) {
    start();
    switcher.toggle(Effect::Chorus);
    parameters.setSliderValue(SliderId::chor_Depth, 40);
    parameters.setSliderValue(SliderId::chor_Feedback, -5);
    parameters.setSliderValue(SliderId::chor_WaveForm, 0);
    auto expectEdited = [this](const char* when) {
        SCOPED_TRACE(when);
        // The handle is fetched on each call, because turning the effect off and on or starting a
        // new stream replaces the instance.
        const audio::EffectHandle fx = switcher.handles()[Effect::Chorus];
        ASSERT_NE(fx, 0u);
        const auto p = parametersOf<audio::ChorusParams>(fx);
        EXPECT_EQ(p.fDepth, 40.0f);
        EXPECT_EQ(p.fFeedback, -5.0f);
        EXPECT_EQ(p.lWaveform, 0);
        // The mix was never edited. The 50 read from the first instance must travel along with the
        // edits to every later one.
        EXPECT_EQ(p.fWetDryMix, 50.0f);
        EXPECT_EQ(parameters.sliderValue(SliderId::chor_Depth), 40);
    };
    expectEdited("edited");
    switcher.toggle(Effect::Chorus);
    EXPECT_FALSE(parameters.pageEnabled(Effect::Chorus));
    EXPECT_EQ(parameters.sliderValue(SliderId::chor_Depth), 40)
        << "a disabled page keeps its values";
    switcher.toggle(Effect::Chorus);
    expectEdited("off and on");
    // The chorus is still wanted here, so the start alone puts it on the new stream, with no
    // toggle.
    start();
    expectEdited("new song");
}

// A chorus edited in one run comes back in the next from the remembered state: its first
// instance gets the edited values instead of the library's defaults; an effect never taken stays
// to be read, and a state of the wrong length changes nothing.
TEST_F(Switching, ARememberedChorusComesBackOnItsFirstInstance) {
    start();
    switcher.toggle(Effect::Chorus);
    parameters.setSliderValue(SliderId::chor_Depth, 40);
    const std::vector<int> remembered = parameters.rememberedState();
    // The state begins with three flags that tell which effects have been read, the middle one
    // being the chorus, followed by one number for each slider. ASSERT stops the test before the
    // iterators below could run past a shorter list.
    ASSERT_EQ(remembered.size(), 3u + kSliderCount);
    EXPECT_EQ(std::vector<int>(remembered.begin(), remembered.begin() + 3),
              (std::vector<int>{0, 1, 0}));

    // The next run: a switch and parameters of its own.
    EffectSwitcher nextSwitcher{port, [this] { return stream; }};
    EffectParameters next{port, nextSwitcher.handles()};
    nextSwitcher.setApplyParameters([&next] { next.ApplyParameters(); });
    // One element short. The list must be turned down as a whole, even though its leading flags
    // are complete and mark the chorus as taken.
    next.restoreState(std::vector<int>(remembered.begin(), remembered.end() - 1));
    EXPECT_FALSE(next.isLoaded(Effect::Chorus)) << "a state of another length";
    next.restoreState(remembered);
    EXPECT_TRUE(next.isLoaded(Effect::Chorus));
    EXPECT_FALSE(next.isLoaded(Effect::Reverb));
    newStream();
    nextSwitcher.SwitchEffects(0);
    nextSwitcher.toggle(Effect::Chorus);
    const audio::EffectHandle fx = nextSwitcher.handles()[Effect::Chorus];
    ASSERT_NE(fx, 0u);
    // The restored flag makes the first apply write to the effect. Had it read instead, the depth
    // would be the library's 10 and not 40.
    EXPECT_EQ(parametersOf<audio::ChorusParams>(fx).fDepth, 40.0f);
}

// Only the read fails; the chorus itself goes on and stays wanted. The slider therefore keeps its
// start value of 25 and the label stays empty. The second start applies the parameters again, and
// as the chorus is still not loaded it is read then, which brings the library's 10.
TEST_F(Switching, RefusedReadChangesNothingAndTheNextApplyTriesAgain) {
    start();
    port.refuseReads = true;
    const auto sliders = countSignal(&parameters, &EffectParameters::sliderChanged);
    const auto labels = countSignal(&parameters, &EffectParameters::labelChanged);
    switcher.toggle(Effect::Chorus);
    EXPECT_FALSE(parameters.isLoaded(Effect::Chorus));
    EXPECT_EQ(sliders->count + labels->count, 0);
    EXPECT_EQ(parameters.labelText(SliderId::chor_Depth), QString());
    EXPECT_EQ(parameters.sliderValue(SliderId::chor_Depth), 25);
    port.refuseReads = false;
    start();
    EXPECT_TRUE(parameters.isLoaded(Effect::Chorus));
    EXPECT_EQ(parameters.sliderValue(SliderId::chor_Depth), 10);
}

// Only the reverb, chorus and compressor pages depend on a running effect. They open when the
// handle becomes non-zero and close when it returns to zero, each on its own. The other four count
// as enabled even before any stream exists.
TEST_F(Switching, PagesFollowTheHandlesAndStartDisabled) {
    for (Effect page : {Effect::Reverb, Effect::Chorus, Effect::Compressor})
        EXPECT_FALSE(parameters.pageEnabled(page));
    for (Effect page : {Effect::Echo, Effect::Distortion, Effect::Flanger, Effect::Gargle})
        EXPECT_TRUE(parameters.pageEnabled(page));
    start();
    switcher.toggle(Effect::Compressor);
    EXPECT_TRUE(parameters.pageEnabled(Effect::Compressor));
    EXPECT_FALSE(parameters.pageEnabled(Effect::Reverb));
    switcher.toggle(Effect::Compressor);
    EXPECT_FALSE(parameters.pageEnabled(Effect::Compressor));
}

}  // namespace
}  // namespace nebrik::test
