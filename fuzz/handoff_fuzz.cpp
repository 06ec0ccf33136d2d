// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-off record reader on any bytes a peer may send: a record it accepts is exactly the
// one a second start writes for that path, and it never asks for more than a record can hold.
#include <cstdint>
#include <cstdlib>

#include "app/HandOffRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView received(reinterpret_cast<const char*>(data), qsizetype(size));
    const nebrik::HandOffRecord record = nebrik::readHandOffRecord(received);
    switch (record.status) {
        case nebrik::HandOffRecord::Status::Complete:
            if (record.path.isEmpty() ||
                record.path.size() > qsizetype(nebrik::kHandOffMaxPathBytes) ||
                record.recordBytes > received.size() ||
                received.first(record.recordBytes) != nebrik::handOffRecordFor(record.path))
                std::abort();
            break;
        case nebrik::HandOffRecord::Status::Incomplete:
            if (size >= std::size_t(nebrik::kHandOffLengthBytes + nebrik::kHandOffMaxPathBytes))
                std::abort();
            break;
        case nebrik::HandOffRecord::Status::Invalid:
            break;
    }
    return 0;
}
