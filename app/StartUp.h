// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps of start-up that come before the player exists: reading the command line, listening
// for a second start's file and reading the settings the player is built from. GUI thread only.
#include <QByteArray>
#include <QList>
#include <optional>

#include "app/player/Player.h"

namespace nebrik {

class SingleInstance;

// What the command line asks for. The only options are -h/--help and --version, wherever they
// stand before "--"; every other argument, and everything after "--", is a file, as given.
struct CommandLine {
    enum class Request { Play, Help, Version };
    Request request = Request::Play;
    QList<QByteArray> files;  // raw bytes, in their order
};
[[nodiscard]] CommandLine readCommandLine(int argc, const char* const* argv);

// What --help and --version print.
QByteArray usageText();
QByteArray versionText();
// Prints the answer to --help or --version on standard output, before anything else of the
// program runs (no window, no hand-off, no claim on the running instance); returns the exit code.
int answerCommandLine(const CommandLine& commandLine);

// Listens at once for the files of a second start (they wait in the instance until the windows
// exist); without a private folder or an endpoint the player runs on its own, and says so.
void listenForSecondStarts(SingleInstance& instance);

// The player's setup from the settings file. A malformed song time is said in an error box and
// gives nothing: start-up ends before any window exists, so nothing is saved over the settings or
// the default playlist of this run. A file that cannot be read is said on standard error and the
// defaults apply.
[[nodiscard]] std::optional<Player::Setup> readPlayerSetup();
// Whether the settings file says that files opened from outside join the running player's list
// (a second start then hands all of its files over). Read quietly: the running player has
// already said what is wrong with the file.
bool addsOpenedFiles();

}  // namespace nebrik
