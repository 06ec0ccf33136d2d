// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up before the player exists: what the command line asks for, and the player's setup read
// from the settings file (the decoder engine included).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "app/StartUp.h"
#include "playback/Settings.h"

namespace nebrik {
namespace {

// Runs tables of argument lists through readCommandLine and of settings files through
// readPlayerSetup, comparing the results with the expected ones. Qt's message handler is a plain
// function and cannot carry state, so it gathers warnings in this file-wide list, which each
// settings case empties first. A setup that was read is also turned into a live player, so the
// engine is checked on the decoder itself.
QStringList warnings;

void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) warnings.append(message);
}

CommandLine read(const std::vector<const char*>& arguments) {
    // Slot 0 is the program name, which leaves room for at most seven arguments in a case;
    // {"tune.sap", "--help"} gives an argc of 3.
    const char* argv[8] = {"nebrik"};
    std::size_t argc = 1;
    for (const char* argument : arguments) argv[argc++] = argument;
    return readCommandLine(int(argc), argv);
}

TEST(CommandLineTest, HelpAndVersionAreTheOnlyOptionsAndAllElseIsAFile) {
    using Request = CommandLine::Request;
    // Help wins over an earlier `--version`, and files named beside an option are still kept. The
    // first `--` ends the options and is dropped, so `-- --` yields one file called `--`. An
    // unknown name with a leading dash is a file too.
    const struct {
        std::vector<const char*> arguments;
        Request request;
        QList<QByteArray> files;
    } cases[] = {
        {{}, Request::Play, {}},
        {{"tune.sap"}, Request::Play, {"tune.sap"}},
        {{"a.sap", "b.sap"}, Request::Play, {"a.sap", "b.sap"}},
        {{"--help"}, Request::Help, {}},
        {{"-h"}, Request::Help, {}},
        {{"--version"}, Request::Version, {}},
        {{"tune.sap", "--help"}, Request::Help, {"tune.sap"}},
        {{"--version", "--help"}, Request::Help, {}},
        {{"--", "--help"}, Request::Play, {"--help"}},
        {{"--", "--"}, Request::Play, {"--"}},
        {{"-x.sap"}, Request::Play, {"-x.sap"}},
        {{"caf\xe9.sap"}, Request::Play, {"caf\xe9.sap"}},  // bytes as given
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        const CommandLine line = read(c.arguments);
        EXPECT_EQ(line.request, c.request);
        EXPECT_EQ(line.files, c.files);
    }
}

TEST(CommandLineTest, UsageAndVersionSayWhatTheyShould) {
    EXPECT_TRUE(usageText().startsWith("Usage: nebrik [FILE]\n"));
    EXPECT_TRUE(usageText().contains("--version"));
    EXPECT_EQ(versionText(), QByteArray("nebrik " NEBRIK_VERSION "\n"));
}

// The setup main() builds the player from: section Decoder of the settings file chooses the
// engine of the player's decoding library; without it ours plays.
TEST(PlayerSetupTest, TheSettingsFileChoosesTheDecoderEngine) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(config.filePath(QStringLiteral("data"))));
    // Asked for only after the variables are set, so the path follows the temporary folders and
    // not the user's own settings.
    const QString file = QString::fromStdString(settingsFilePath());
    const struct {
        const char* what;
        QByteArray settings;  // empty: no file
        const char* engine;
        bool warned;  // on standard error, naming the engine
    } cases[] = {
        {"no settings file", {}, "nebrik", false},
        {"Engine=libgme", "[OPTIONS]\nSongTime=1:00\n[Decoder]\nEngine=libgme\n", "libgme", false},
        {"an unknown engine", "[Decoder]\nEngine=sidplay\n", "nebrik", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case wrote, so that empty `settings` really means no file.
        QFile::remove(file);
        if (!c.settings.isEmpty()) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            // Leaving this block closes the file, which flushes it before readPlayerSetup reads
            // it.
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.settings);
        }
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
        const std::optional<Player::Setup> setup = readPlayerSetup();
        // Restored at once, so messages from building the player below are not counted.
        qInstallMessageHandler(previous);
        ASSERT_TRUE(setup.has_value());
        EXPECT_EQ(warnings.size(), c.warned ? 1 : 0) << warnings.join(u'|').toStdString();
        if (c.warned) {
            // value(0) gives an empty string for an empty list, so a missing warning fails the
            // check instead of indexing past the end.
            EXPECT_TRUE(warnings.value(0).contains(QStringLiteral("\"sidplay\"")));
        }
        Player::Setup quiet = *setup;
        quiet.audio.openDevice = false;
        Player player(quiet);
        EXPECT_EQ(player.decoder().engineName(), c.engine);
        player.shutDown();
    }
    qputenv("XDG_CONFIG_HOME", savedConfig);
    qputenv("XDG_DATA_HOME", savedData);
}

}  // namespace
}  // namespace nebrik
