// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/PlaylistFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/AtomicFile.h"
#include "core/ProgramPaths.h"
#include "core/io/FileIo.h"
#include "playlist/PlaylistModel.h"

namespace nebrik {

namespace {

constexpr char kEndOfFile = 0x1A;
constexpr qsizetype kReadChunkBytes = 64 * 1024;

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "D:", "D:\x.sap", "D:/x.sap" or "\\server\share\x.sap": a Windows name no folder here can
// stand in front of.
bool isWindowsName(QByteArrayView name) {
    if (name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':') {
        return name.size() == 2 || name[2] == '\\' || name[2] == '/';
    }
    return name.startsWith("\\\\");
}

QByteArray currentDirectory() {
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    return error ? QByteArray("/") : QByteArray::fromStdString(cwd.native());
}

QByteArray absoluteName(const QByteArray& name) {
    if (name.startsWith('/')) return name;
    return currentDirectory() + '/' + name;
}

// Drops empty and "." components; ".." stays, since a symbolic link may stand before it.
QByteArray lexicallyCleaned(const QByteArray& absolute) {
    QByteArray cleaned;
    cleaned.reserve(absolute.size());
    for (const QByteArray& part : absolute.split('/')) {
        if (part.isEmpty() || part == ".") continue;
        cleaned += '/';
        cleaned += part;
    }
    return cleaned.isEmpty() ? QByteArray("/") : cleaned;
}

QByteArray folderPrefix(const QByteArray& folder) {
    return folder.endsWith('/') ? folder : folder + '/';
}

bool holdsLineBreaker(QByteArrayView field) {
    for (char c : field) {
        if (c == '|' || c == '\r' || c == '\n' || c == kEndOfFile) return true;
    }
    return false;
}

// Splits a playlist file's bytes into entries, fed in pieces of any size.
class PlaylistTextParser {
public:
    explicit PlaylistTextParser(QByteArray folder) : folder_(std::move(folder)) {}

    // Takes the next piece of the file. False once 0x1A has ended the list.
    bool feed(QByteArrayView bytes) {
        if (ended_) return false;
        const qsizetype stop = bytes.indexOf(kEndOfFile);
        if (stop >= 0) {
            bytes = bytes.first(stop);
            ended_ = true;
        }
        qsizetype lineStart = 0;
        for (qsizetype newline = bytes.indexOf('\n'); newline >= 0;
             newline = bytes.indexOf('\n', lineStart)) {
            pending_ += bytes.sliced(lineStart, newline - lineStart);
            takeLine();
            lineStart = newline + 1;
        }
        pending_ += bytes.sliced(lineStart);
        if (ended_) takeLine();
        return !ended_;
    }

    QList<QByteArray> finish() {
        if (!ended_) takeLine();
        ended_ = true;
        return std::move(entries_);
    }

private:
    void takeLine() {
        pending_.removeIf([](char c) { return c == '\r'; });
        const qsizetype bar = pending_.indexOf('|');
        const QByteArrayView field =
            QByteArrayView(pending_).first(bar >= 0 ? bar : pending_.size());
        QByteArray name = entryNameFromPathField(field, folder_);
        if (!name.isEmpty()) entries_.push_back(std::move(name));
        pending_.clear();
    }

    QByteArray folder_;
    QByteArray pending_;
    QList<QByteArray> entries_;
    bool ended_ = false;
};

QString systemError(const char* what, const QByteArray& name, int error) {
    return QStringLiteral("%1 %2: %3")
        .arg(QString::fromUtf8(what), QFile::decodeName(name),
             QString::fromLocal8Bit(std::strerror(error)));
}

// The playlist's text; entries that cannot be stored are left out and named in `leftOut`.
QByteArray playlistText(const PlaylistModel& model, const QByteArray& folder,
                        QList<QByteArray>& leftOut) {
    QByteArray text;
    text.reserve(model.Count() * 64);
    for (int row = 0; row < model.Count(); ++row) {
        const QByteArray fileName = model.FileNameAt(row);
        const QByteArray field = pathFieldFor(fileName, folder);
        if (field.isEmpty()) {
            leftOut.append(fileName);
            continue;
        }
        text += field;
        text += "|\r\n";  // the short-path field is always empty
    }
    return text;
}

}  // namespace

QByteArray playlistFolder(const QByteArray& playlistName) {
    const QByteArray absolute = lexicallyCleaned(absoluteName(playlistName));
    const qsizetype slash = absolute.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : absolute.left(slash);
}

QByteArray resolvedSaveName(const QByteArray& fileName) {
    if (!fileName.contains('/')) return QFile::encodeName(programDataDir()) + '/' + fileName;
    return lexicallyCleaned(absoluteName(fileName));
}

QByteArray entryNameFromPathField(QByteArrayView field, const QByteArray& folder) {
    if (field.isEmpty()) return {};
    if (isWindowsName(field)) return field.toByteArray();
    QByteArray name = field.toByteArray().replace('\\', '/');
    if (name.startsWith('/')) return name;
    return folderPrefix(folder) + name;
}

QByteArray pathFieldFor(const QByteArray& entryName, const QByteArray& folder) {
    if (entryName.isEmpty() || holdsLineBreaker(entryName)) return {};
    if (isWindowsName(entryName)) return entryName;
    const QByteArray absolute = absoluteName(entryName);
    const QByteArray prefix = folderPrefix(folder);
    // Prefer the relative form; either form must read back as exactly this entry (a '\' in a
    // name, for one, would read back as a separator).
    if (absolute.startsWith(prefix)) {
        const QByteArray relative = absolute.mid(prefix.size());
        if (entryNameFromPathField(relative, folder) == absolute) return relative;
    }
    return entryNameFromPathField(absolute, folder) == absolute ? absolute : QByteArray();
}

QList<QByteArray> parsePlaylistText(QByteArrayView text, const QByteArray& folder) {
    PlaylistTextParser parser(folder);
    parser.feed(text);
    return parser.finish();
}

PlaylistRead ReadPlaylist(const QByteArray& fileName) {
    PlaylistRead result;
    if (fileName.isEmpty()) {
        result.error = QStringLiteral("No playlist file name given");
        return result;
    }
    // A folder, a pipe or a device named *.pla is no playlist (and a device may never end).
    const int fd = openRegularFile(fileName.constData());
    if (fd < 0) {
        result.error =
            QStringLiteral("Cannot read the playlist %1: %2")
                .arg(QFile::decodeName(fileName), QString::fromLocal8Bit(fileErrorText(errno)));
        return result;
    }
    PlaylistTextParser parser(playlistFolder(fileName));
    QByteArray chunk(kReadChunkBytes, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = readRetrying(fd, chunk.data(), static_cast<std::size_t>(chunk.size()));
        if (got < 0) result.error = systemError("Cannot read the playlist", fileName, errno);
        if (got <= 0 || !parser.feed(QByteArrayView(chunk).first(got))) break;
    }
    ::close(fd);
    result.entries = parser.finish();
    return result;
}

PlaylistSave SavePlaylist(const PlaylistModel& model, const QByteArray& fileName) {
    PlaylistSave result;
    if (fileName.isEmpty()) {
        result.error = QStringLiteral("No playlist file name given");
        return result;
    }
    const QByteArray target = resolvedSaveName(fileName);
    const QByteArray text = playlistText(model, playlistFolder(target), result.leftOut);
    // A symbolic link stays a link: the file it points at is the one replaced.
    const AtomicWriteResult written = replaceFileAtomically(
        target.toStdString(), std::string_view(text.constData(), std::size_t(text.size())));
    if (!written) result.error = QString::fromStdString(written.error);
    return result;
}

QString LeftOutMessage(const QList<QByteArray>& leftOut) {
    QString text =
        leftOut.size() == 1
            ? QStringLiteral("1 entry was left out of the playlist")
            : QStringLiteral("%1 entries were left out of the playlist").arg(leftOut.size());
    text += QStringLiteral(
        ", since a playlist file cannot hold '|', '\\', line breaks or the "
        "byte 1A in a name:");
    for (const QByteArray& name : leftOut) {
        // Line breaks inside a name would hide where one name ends.
        QString shown = QFile::decodeName(name);
        shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"))
            .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        text += QLatin1Char('\n') + shown;
    }
    return text;
}

}  // namespace nebrik
