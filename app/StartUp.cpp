// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartUp.h"

#include <QMessageBox>
#include <cstdio>
#include <cstring>

#include "app/SingleInstance.h"
#include "core/ApplicationTitle.h"
#include "playback/Settings.h"

namespace nebrik {

CommandLine readCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (options && std::strcmp(argument, "--") == 0) {
            options = false;
        } else if (options &&
                   (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)) {
            line.request = CommandLine::Request::Help;  // help wins over --version
        } else if (options && std::strcmp(argument, "--version") == 0) {
            if (line.request == CommandLine::Request::Play)
                line.request = CommandLine::Request::Version;
        } else {
            line.files.append(QByteArray(argument));
        }
    }
    return line;
}

QByteArray usageText() {
    return "Usage: nebrik [FILE]\n"
           "       nebrik --help | --version\n"
           "A player for SAP files, the music of Atari 8-bit computers.\n"
           "\n"
           "  FILE       a SAP file, played at once, or a playlist (.pla), opened;\n"
           "             without one the default playlist is opened\n"
           "  -h, --help print this help and end\n"
           "  --version  print the version and end\n"
           "  --         what follows is a file, even when it starts with a dash\n"
           "\n"
           "When the player is already running, FILE goes to it instead: a SAP file\n"
           "replaces its playlist and plays, a playlist replaces its list. Only one\n"
           "file can be handed over, and it must exist.\n"
           "\n"
           "Settings: $XDG_CONFIG_HOME/nebrik/nebrik.ini (usually ~/.config/nebrik/);\n"
           "its section [Decoder] may choose the decoding engine: Engine=nebrik (our own,\n"
           "the default) or Engine=libgme.\n";
}

QByteArray versionText() { return QByteArray("nebrik ") + NEBRIK_VERSION + "\n"; }

int answerCommandLine(const CommandLine& commandLine) {
    const QByteArray text =
        commandLine.request == CommandLine::Request::Help ? usageText() : versionText();
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

void listenForSecondStarts(SingleInstance& instance) {
    if (!instance.hasSafeFolder())
        qWarning("nebrik: running on its own, without handing over or receiving files: %s",
                 qUtf8Printable(instance.folderError()));
    else if (!instance.listen())
        qWarning("nebrik: files from a second start cannot be received: %s",
                 qUtf8Printable(instance.errorString()));
}

bool addsOpenedFiles() {
    return ReadSettings(settingsFilePath()).settings.memory.addOpenedFiles.value_or(false);
}

std::optional<Player::Setup> readPlayerSetup() {
    const SettingsReadResult settings = ReadSettings(settingsFilePath());
    if (!settings.ok()) {
        QMessageBox::critical(nullptr, kAppTitle, QString::fromStdString(settings.error));
        return std::nullopt;
    }
    if (!settings.warning.empty()) qWarning("nebrik: %s", settings.warning.c_str());
    return Player::programSetup(settings.settings);
}

}  // namespace nebrik
