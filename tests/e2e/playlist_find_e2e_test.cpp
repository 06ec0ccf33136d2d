// SPDX-License-Identifier: GPL-3.0-or-later
// Find as you type in the real player over the sample of the public archive: the authors come
// from the tunes' headers (read in the background and kept in the title cache), so a pseudonym
// that only the AUTHOR lines carry finds its tunes, and Enter plays the first of them.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <filesystem>

#include "e2e/AudioMatch.h"
#include "e2e/PlayerProcess.h"
#include "e2e/Waiting.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

constexpr std::size_t kRate = 44100;

std::vector<std::filesystem::path> archiveTunes() {
    std::vector<std::filesystem::path> tunes;
    const std::filesystem::path folder = samplesDir().parent_path() / "sap-archive";
    if (!std::filesystem::is_directory(folder)) return tunes;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".sap") tunes.push_back(entry.path());
    std::sort(tunes.begin(), tunes.end());
    return tunes;
}

TEST(PlaylistFindE2E, AnAuthorsPseudonymNarrowsTheListAndEnterPlaysTheFirstOfHisTunes) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (xvfb-run)";
    const std::vector<std::filesystem::path> tunes = archiveTunes();
    if (tunes.empty()) GTEST_SKIP() << "the archive sample is not there";
    // "Morgoth" is in the AUTHOR lines of three tunes of Michal Cierkonski, not in any file name;
    // in the list's order the first of them is this one.
    const auto first = std::find_if(tunes.begin(), tunes.end(), [](const auto& path) {
        return path.filename().string().find("Cierkonski_Michal__Alcoholics_Delirium") !=
               std::string::npos;
    });
    ASSERT_NE(first, tunes.end());
    const Pcm reference = renderReference(first->string(), 0, 5);
    ASSERT_FALSE(reference.empty());

    PlayerEnvironment env;
    const QString list = env.path(QStringLiteral("archive.pla"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const auto& tune : tunes)
            file.write(QByteArray::fromStdString(tune.string()) + "|\r\n");
    }
    PlayerProcess player(env);
    ASSERT_TRUE(player.start({list}));
    const QString main = player.waitForWindow();
    ASSERT_FALSE(main.isEmpty());
    // The titles are read once the list is in; the cache is written when they all are.
    const QString cache = env.path(QStringLiteral("cache/nebrik/titles"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(cache); })) << "no title cache written";

    player.waitForAudio(0, kRate / 4);
    const std::size_t before = player.audio().size() / 2;
    ASSERT_TRUE(isSilent(player.audio(), 0, before)) << "something played before Enter";

    // Ctrl+F on the main window opens the playlist window with its find box.
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), main});
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+f")});
    QString playlist;
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& id : visibleTopLevelWindows(player.pid()))
            if (runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id})
                    .contains(QStringLiteral("play list")))
                playlist = id;
        return !playlist.isEmpty();
    })) << "Ctrl+F did not open the playlist window";
    // Without a window manager the keyboard follows the focus given by hand.
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), playlist});
    runTool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                        QStringLiteral("40"), QStringLiteral("morgoth")});
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(player.waitForAudio(before, kRate * 3));
    const Pcm heard = player.audio();
    const auto start = firstSoundFrame(heard, before);
    const auto refStart = firstSoundFrame(reference);
    ASSERT_TRUE(refStart) << "the reference is silent";
    ASSERT_TRUE(start) << "Enter played nothing";
    EXPECT_TRUE(followsWithGaps(heard, *start, reference, *refStart, kRate / 2, 2))
        << "not the first tune of the author found";
    player.process().terminate();
    EXPECT_TRUE(player.process().waitForFinished(kWaitMs));
}

}  // namespace
}  // namespace nebrik::test
