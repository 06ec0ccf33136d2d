// SPDX-License-Identifier: GPL-3.0-or-later
// The .pla reader with its path mapping: the entries of any text, read for a playlist kept in a
// folder, and every entry mapped back to a path field and read again.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <cstdlib>

#include "fuzz/ScratchFile.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistModel.h"

namespace {

const QByteArray kFolder = QByteArrayLiteral("/music/lists");

// An entry written into a playlist in the same folder must read back as itself.
void checkRoundTrip(const QByteArray& entry) {
    const QByteArray field = nebrik::pathFieldFor(entry, kFolder);
    if (field.isEmpty()) return;
    if (nebrik::entryNameFromPathField(field, kFolder) != entry) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> entries = nebrik::parsePlaylistText(text, kFolder);
    for (const QByteArray& entry : entries) {
        if (entry.isEmpty()) std::abort();
        checkRoundTrip(entry);
    }
    // The whole reader, from a file, into the model.
    static const nebrik::ScratchFile file(".pla");
    if (!file.write(data, size)) return 0;
    nebrik::PlaylistRead read = nebrik::ReadPlaylist(QByteArray::fromStdString(file.path()));
    if (!read) std::abort();
    nebrik::PlaylistModel model;
    model.AddEntries(std::move(read.entries));
    return 0;
}
