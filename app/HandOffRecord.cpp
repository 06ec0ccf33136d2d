// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HandOffRecord.h"

#include <QtEndian>

namespace nebrik {

// Frames a path behind its length and parses it back; the reader keeps no state, so a caller
// passes the whole accumulated buffer again after more bytes arrive.
HandOffRecord readHandOffRecord(QByteArrayView received) {
    HandOffRecord record;
    if (received.size() < kHandOffLengthBytes) return record;
    const quint32 length = qFromLittleEndian<quint32>(received.data());
    // Checked before the body is there, so four bytes are enough to refuse an oversized length.
    if (length == 0 || length > kHandOffMaxPathBytes) {
        record.status = HandOffRecord::Status::Invalid;
        return record;
    }
    const qsizetype total = kHandOffLengthBytes + qsizetype(length);
    // A 5-byte path needs 9 bytes; with 8 the status stays Incomplete.
    if (received.size() < total) return record;
    record.status = HandOffRecord::Status::Complete;
    record.path = received.sliced(kHandOffLengthBytes, qsizetype(length)).toByteArray();
    record.recordBytes = total;
    return record;
}

QByteArray handOffRecordFor(const QByteArray& path) {
    QByteArray record(kHandOffLengthBytes, '\0');
    qToLittleEndian<quint32>(quint32(path.size()), record.data());
    return record + path;
}

}  // namespace nebrik
