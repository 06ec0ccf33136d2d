// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Header texts of SAP files come in two encodings: UTF-8 from today's tools, and Windows-1250
// from the Polish scene of the 1990s. Plain logic; any thread.
#include <QByteArrayView>
#include <QString>

namespace nebrik {

// Valid UTF-8 is taken as UTF-8; anything else as Windows-1250 (every byte then means a
// character; the five bytes that code page leaves unassigned become U+FFFD).
QString decodeHeaderText(QByteArrayView bytes);

// Every byte as Windows-1250.
QString fromWindows1250(QByteArrayView bytes);

// True when `bytes` is valid UTF-8 (plain ASCII included).
bool isValidUtf8(QByteArrayView bytes);

}  // namespace nebrik
