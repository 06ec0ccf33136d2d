// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/HeaderInfo.h"

#include <QByteArray>
#include <QList>

#include "playback/HeaderText.h"

namespace nebrik {
namespace {

QList<QByteArray> splitHeaderLines(const char* text) {
    QList<QByteArray> lines;
    if (text == nullptr) return lines;
    const QByteArray all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i] != '\r' && all[i] != '\n') continue;
        lines.append(all.mid(start, i - start));
        if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < all.size()) lines.append(all.mid(start));
    return lines;
}

// The line without its first `cut` characters (and `trimEnd` from its end); empty when shorter.
// The line is decoded first, so a multi-byte character is never cut in half.
QString cutLine(const QString& line, qsizetype cut, qsizetype trimEnd = 0) {
    if (line.size() <= cut + trimEnd) return {};
    return line.mid(cut, line.size() - cut - trimEnd);
}

// One encoding for the whole header: a file is written in one.
QList<QString> decodedLines(const char* text) {
    const QList<QByteArray> raw = splitHeaderLines(text);
    const bool utf8 = text != nullptr && isValidUtf8(QByteArrayView(text));
    QList<QString> lines;
    for (const QByteArray& line : raw)
        lines.append(utf8 ? QString::fromUtf8(line) : fromWindows1250(line));
    return lines;
}

}  // namespace

void fillSongInfo(TsongInfo& info, const char* headerText, std::uint32_t stereo) {
    const QList<QString> lines = decodedLines(headerText);
    info = TsongInfo{};
    if (!lines.isEmpty()) {
        info.Author = cutLine(lines[0], 7);
        if (lines.size() >= 2) {
            info.Title = cutLine(lines[1], 5);
            info.Stereo = (stereo & 0xFFu) != 0;
        }
    }
    if (lines.size() >= 3) info.Date = cutLine(lines[2], 6, 1);
}

}  // namespace nebrik
