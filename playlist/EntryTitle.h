// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an entry's file says of itself in its header: author, title and the first subsong's
// length, read off the GUI thread (the title reader) and kept with the entry. Plain values.
#include <QByteArray>
#include <QString>

namespace nebrik {

struct EntryTitle {
    QString author;
    QString title;
    int lengthMs = -1;  // the first subsong's TIME; -1 when the header gives none

    bool operator==(const EntryTitle&) const = default;
};

struct TitledFile {
    QByteArray fileName;
    EntryTitle title;
};

}  // namespace nebrik
