// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing ".pla" playlist files. GUI thread only.
//
// A playlist file is 8-bit text, one entry per line, every line written as
//   path-field "|" short-path-field CR LF
// with an empty short-path field (no short names here). The path field is relative to the
// playlist's folder when the entry lies in it or below it ("song.sap", "Demo/song.sap"), and from
// the root otherwise ("/Music/Old/song.sap"). Names with a Windows drive ("D:\x.sap") or a
// network share ("\\server\share\x.sap") are kept unchanged. Readers accept '/' and '\' as
// separators, lines without the bar, LF-only line ends, and stop at the byte 0x1A.
//
// All file names here are raw bytes, never re-encoded, so names that are not valid UTF-8 survive.
// Callers holding a QString convert with QFile::encodeName.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace nebrik {

class PlaylistModel;

struct PlaylistRead {
    QList<QByteArray> entries;  // what was read, also up to a read error
    QString error;              // empty when the whole file was read; otherwise why, naming it

    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }
};

// Reads a playlist file without touching any list, so a caller can replace its list only once
// the read succeeded, or append what was read and say why the rest is missing. Lines with an
// empty path field are skipped.
[[nodiscard]] PlaylistRead ReadPlaylist(const QByteArray& fileName);

struct PlaylistSave {
    QString error;  // empty when the file was written; otherwise why, naming it
    // Entries the format cannot hold (a name containing '|', CR, LF, 0x1A or '\'): they would
    // read back as another file or cut the list short, so they are not written. The caller tells
    // the user (LeftOutMessage).
    QList<QByteArray> leftOut;

    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }
};

// Writes every entry of the model to a playlist file. A name without a directory part (such as
// "Nebrik.pla") is saved in programDataDir(). The file is replaced atomically: if anything fails,
// the previous file stays as it was.
[[nodiscard]] PlaylistSave SavePlaylist(const PlaylistModel& model, const QByteArray& fileName);
// Words naming the entries a save left out, one per line after the reason.
QString LeftOutMessage(const QList<QByteArray>& leftOut);

// The pieces of the mapping, exposed for tests and for code that wants to check a name first.

// The absolute, lexically cleaned folder of a playlist file (relative names count from the
// current directory); "/" for the root folder.
QByteArray playlistFolder(const QByteArray& playlistName);
// Where SavePlaylist writes a given name.
QByteArray resolvedSaveName(const QByteArray& fileName);
// The path field of an entry in a playlist kept in `folder`; empty when the entry cannot be
// stored so that it reads back unchanged.
QByteArray pathFieldFor(const QByteArray& entryName, const QByteArray& folder);
// The entry a path field names for a playlist kept in `folder`; empty for an empty field.
QByteArray entryNameFromPathField(QByteArrayView field, const QByteArray& folder);
// All entries of a playlist file's contents.
QList<QByteArray> parsePlaylistText(QByteArrayView text, const QByteArray& folder);

}  // namespace nebrik
