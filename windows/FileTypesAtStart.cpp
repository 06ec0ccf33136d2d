// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FileTypesAtStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/AtomicFile.h"
#include "playback/ProfileFile.h"
#include "playback/Settings.h"

namespace nebrik {
namespace {

// Decides whether the player registers its file types when it starts, and reads and writes the
// user's setting for that. RegistersAtStart combines two answers: whether a system data folder
// already holds the registration, and what the settings file says. The search compares cleaned
// paths to skip the user's own data folder, even when XDG_DATA_DIRS lists it with a trailing
// slash, so a per-user registration does not pass for a system one.
bool holds(const QStringList& folders, const QString& dataHome, const QString& file) {
    const QString home = QDir::cleanPath(dataHome);
    for (const QString& folder : folders) {
        if (QDir::cleanPath(folder) == home) continue;
        if (QFileInfo(folder + QLatin1Char('/') + file).isFile()) return true;
    }
    return false;
}

// No value means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> readText(const std::string& path) {
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll().toStdString();
}

}  // namespace

// Both files must be present, though they may lie in different folders.
bool InstalledSystemWide(const QStringList& systemDataDirs, const QString& dataHome) {
    return holds(systemDataDirs, dataHome,
                 QStringLiteral("applications/") + QLatin1String(kDesktopFileName)) &&
           holds(systemDataDirs, dataHome, QStringLiteral("mime/packages/nebrik.xml"));
}

QStringList systemDataDirs() {
    const QString listed = qEnvironmentVariable("XDG_DATA_DIRS");
    QStringList folders = listed.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // An unset variable, an empty one and one of bare colons all fall back to the standard pair.
    if (folders.isEmpty())
        folders = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return folders;
}

// A system-wide installation wins even over an explicit yes; without one, no recorded choice
// counts as yes.
bool RegistersAtStart(bool installedSystemWide, std::optional<bool> userChoice) {
    return !installedSystemWide && userChoice.value_or(true);
}

std::optional<bool> ReadRegisterAtStart(const std::string& settingsPath) {
    const std::optional<std::string> text = readText(settingsPath);
    if (!text) return std::nullopt;
    const std::optional<std::string> value =
        ProfileFile(*text).readString(kFileTypesSection, kRegisterAtStartKey);
    // Only the exact texts "0" and "1" are a choice. A missing key or other text such as "yes"
    // reads as no choice.
    if (value == "0") return false;
    if (value == "1") return true;
    return std::nullopt;
}

FileTypesResult WriteRegisterAtStart(const std::string& settingsPath, bool on) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(settingsPath));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return {QStringLiteral("Cannot create the folder of ") + path};
    ProfileFile file(readText(settingsPath).value_or(std::string()));
    file.writeString(kFileTypesSection, kRegisterAtStartKey, on ? "1" : "0");
    const AtomicWriteResult written = replaceFileAtomically(settingsPath, file.bytes());
    if (!written) return {QString::fromStdString(written.error)};
    return {};
}

bool RegistersAtStart() {
    return RegistersAtStart(
        InstalledSystemWide(systemDataDirs(), FileTypeFolders::fromEnvironment().dataHome),
        ReadRegisterAtStart(settingsFilePath()));
}

}  // namespace nebrik
