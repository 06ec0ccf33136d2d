// SPDX-License-Identifier: GPL-3.0-or-later
// The real player under X with SDL's disk audio driver: what it writes is what the decoder
// renders for the subsong, and the transport buttons and the volume act on it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>

#include "display/FaceLayout.h"
#include "e2e/AudioMatch.h"
#include "e2e/Waiting.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

constexpr std::size_t kRate = 44100;
// Centres of the transport buttons and the volume bar in the main window.

bool haveDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

class PlayerE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    }
    // Frames written once the player has had `seconds` more to play.
    std::size_t playFor(PlayerProcess& player, double seconds) {
        const std::size_t now = player.audio().size() / 2;
        EXPECT_TRUE(player.waitForAudio(now, std::size_t(seconds * kRate)));
        return player.audio().size() / 2;
    }
};

TEST_F(PlayerE2E, PlaysTheDecodedSubsongAndFollowsTransportAndVolume) {
    const Pcm song1 = renderReference("mono3.sap", 1, 20);
    const Pcm song2 = renderReference("mono3.sap", 2, 20);
    ASSERT_FALSE(song1.empty());
    PlayerEnvironment env;
    PlayerProcess player(env);
    ASSERT_TRUE(player.start({QString::fromStdString(tunePath("mono3.sap").string())}));
    ASSERT_FALSE(player.waitForWindow().isEmpty());

    // The default subsong, sample for sample from its first sound on.
    playFor(player, 1.5);
    Pcm heard = player.audio();
    const auto start = firstSoundFrame(heard);
    const auto refStart = firstSoundFrame(song1);
    ASSERT_TRUE(start && refStart);
    std::size_t gaps = 0;
    EXPECT_TRUE(followsWithGaps(heard, *start, song1, *refStart, kRate / 2, 2, &gaps));
    RecordProperty("underrun_frames_at_start", int(gaps));

    // Next: the next subsong's sound, carrying on in the same stream.
    player.click(face::middleOf(face::kNextButton));
    playFor(player, 1.5);
    heard = player.audio();
    const std::size_t tail = heard.size() / 2 - 4096;
    Pcm tailPcm(heard.begin() + std::ptrdiff_t(tail * 2), heard.end());
    EXPECT_TRUE(findFrames(song2, tailPcm, 0, 1024).has_value()) << "not the next subsong";
    EXPECT_FALSE(findFrames(song1, tailPcm, 0, 1024).has_value());

    // Stop: silence.
    player.click(face::middleOf(face::kStopButton));
    const std::size_t stopped = playFor(player, 0.6);
    playFor(player, 0.6);
    heard = player.audio();
    EXPECT_TRUE(isSilent(heard, stopped, heard.size() / 2));

    // Start: the same subsong again from its beginning.
    player.click(face::middleOf(face::kStartButton));
    playFor(player, 1.5);
    heard = player.audio();
    const auto restart = firstSoundFrame(heard, stopped);
    const auto ref2Start = firstSoundFrame(song2);
    ASSERT_TRUE(restart && ref2Start);
    EXPECT_TRUE(followsWithGaps(heard, *restart, song2, *ref2Start, kRate / 2, 2, &gaps));
    RecordProperty("underrun_frames_at_restart", int(gaps));

    // Volume: the bar scales the sound by its value.
    player.click(face::middleOf(face::kVolumeBar));
    playFor(player, 1.5);
    heard = player.audio();
    const std::size_t from = heard.size() / 2 - kRate / 2;
    const std::size_t offset = from - *restart;
    ASSERT_LT(*ref2Start + offset + kRate / 2, song2.size() / 2);
    const GainFit fit = bestGainFit(heard, from, song2, *ref2Start + offset, 2048, kRate / 2);
    EXPECT_GT(fit.gain, 0.05);
    EXPECT_LT(fit.gain, 0.95);
    EXPECT_LT(fit.residual, 0.02) << "gain " << fit.gain;
}

TEST_F(PlayerE2E, SecondStartHandsItsFileOverAndNeverOpensAWindow) {
    PlayerEnvironment env;
    PlayerProcess first(env);
    ASSERT_TRUE(first.start({QString::fromStdString(tunePath("mono3.sap").string())}));
    ASSERT_FALSE(first.waitForWindow().isEmpty());
    playFor(first, 0.5);

    auto secondStart = [&env](const QStringList& args) {
        QProcess second;
        QProcessEnvironment noDisplay = env.environment();
        noDisplay.remove(QStringLiteral("DISPLAY"));  // any window would fail to open
        second.setProcessEnvironment(noDisplay);
        second.start(QString::fromStdString(binPath("nebrik").string()), args);
        const bool finished = second.waitForFinished(kWaitMs);
        return finished && second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    };
    EXPECT_EQ(secondStart({}), 0);
    // Nothing to hand over: said on standard error, and the exit code says so too.
    EXPECT_EQ(secondStart({QStringLiteral("a.sap"), QStringLiteral("b.sap")}), 2);
    EXPECT_EQ(secondStart({QStringLiteral("/no/such/file.sap")}), 1);
    QElapsedTimer handOff;
    handOff.start();
    EXPECT_EQ(secondStart({QString::fromStdString(tunePath("stereo.sap").string())}), 0);
    RecordProperty("hand_off_ms", int(handOff.elapsed()));

    // The running instance now plays the handed-over file.
    const Pcm stereo = renderReference("stereo.sap", 0, 20);
    auto playsStereo = [&] {
        playFor(first, 1.5);
        const Pcm heard = first.audio();
        const Pcm tail(heard.end() - 4096 * 2, heard.end());
        return findFrames(stereo, tail, 0, 1024).has_value();
    };
    EXPECT_TRUE(playsStereo());

    // A playlist handed over replaces the list, and the music goes on.
    const QByteArray mono3 = QByteArray::fromStdString(tunePath("mono3.sap").string());
    const QByteArray nodate = QByteArray::fromStdString(tunePath("nodate.sap").string());
    QFile pla(env.path(QStringLiteral("handed.pla")));
    ASSERT_TRUE(pla.open(QIODevice::WriteOnly));
    pla.write(mono3 + "|\r\n" + nodate + "|\r\n");
    pla.close();
    EXPECT_EQ(secondStart({pla.fileName()}), 0);
    EXPECT_TRUE(playsStereo());
    first.process().terminate();
    ASSERT_TRUE(first.process().waitForFinished(kWaitMs));
    QFile saved(env.path(QStringLiteral("data/nebrik/Nebrik.pla")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), mono3 + "|\r\n" + nodate + "|\r\n");
}

TEST_F(PlayerE2E, StartAfterAKilledInstanceComesUp) {
    PlayerEnvironment env;
    {
        PlayerProcess killed(env);
        ASSERT_TRUE(killed.start({}));
        ASSERT_FALSE(killed.waitForWindow().isEmpty());
        ::kill(pid_t(killed.pid()), SIGKILL);
        killed.process().waitForFinished(kWaitMs);
    }
    PlayerProcess next(env);
    ASSERT_TRUE(next.start({QString::fromStdString(tunePath("mono3.sap").string())}));
    EXPECT_FALSE(next.waitForWindow().isEmpty());
    playFor(next, 1.0);
    EXPECT_TRUE(firstSoundFrame(next.audio()).has_value());
}

TEST_F(PlayerE2E, TerminationClosesThePlayerCleanly) {
    PlayerEnvironment env;
    PlayerProcess player(env);
    ASSERT_TRUE(player.start({QString::fromStdString(tunePath("mono3.sap").string())}));
    ASSERT_FALSE(player.waitForWindow().isEmpty());
    player.process().terminate();
    ASSERT_TRUE(player.process().waitForFinished(kWaitMs));
    EXPECT_EQ(player.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.process().exitCode(), 0);
}

}  // namespace
}  // namespace nebrik::test
