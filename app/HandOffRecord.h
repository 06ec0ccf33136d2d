// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record a second start sends to the running instance: a 32-bit little-endian byte length,
// then the path's bytes exactly as given. Reading it is a plain function on the bytes received
// so far, so a socket, a test and a fuzzer feed it alike. Any thread.
#include <QByteArray>
#include <QByteArrayView>

namespace nebrik {

inline constexpr quint32 kHandOffMaxPathBytes = 64 * 1024;
inline constexpr qsizetype kHandOffLengthBytes = 4;

struct HandOffRecord {
    enum class Status {
        Incomplete,  // more bytes are needed
        Invalid,     // the length is 0 or larger than kHandOffMaxPathBytes: drop the peer
        Complete,    // `path` holds the record's path
    };
    Status status = Status::Incomplete;
    QByteArray path;
    qsizetype recordBytes = 0;  // bytes the complete record takes from the front of the input
};

// Reads the record at the front of `received`; bytes after it are left alone.
HandOffRecord readHandOffRecord(QByteArrayView received);

// The record that hands `path` over.
QByteArray handOffRecordFor(const QByteArray& path);

}  // namespace nebrik
