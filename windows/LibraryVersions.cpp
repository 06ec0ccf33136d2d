// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/LibraryVersions.h"

#include <SDL_version.h>
#include <fftw3.h>

#include <QRegularExpression>
#include <QtGlobal>

#ifndef NEBRIK_GME_VERSION
#define NEBRIK_GME_VERSION ""
#endif

namespace nebrik {

QString VersionNumberIn(const QString& text) {
    static const QRegularExpression number(QStringLiteral("\\d+(\\.\\d+)+"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

namespace {

QString orUnknown(const QString& version) {
    return version.isEmpty() ? QStringLiteral("unknown") : version;
}

QString sdlVersion() {
    SDL_version linked{};
    SDL_GetVersion(&linked);
    return QStringLiteral("%1.%2.%3").arg(linked.major).arg(linked.minor).arg(linked.patch);
}

}  // namespace

QList<LibraryVersion> RuntimeLibraryVersions() {
    return {
        {QStringLiteral("libgme"), orUnknown(QLatin1String(NEBRIK_GME_VERSION)), {}},
        {QStringLiteral("SDL"), sdlVersion(), {}},
        {QStringLiteral("Qt"), orUnknown(QLatin1String(qVersion())), {}},
        {QStringLiteral("FFTW"), orUnknown(VersionNumberIn(QLatin1String(fftwf_version))), {}},
    };
}

QStringList AboutLines(const QList<LibraryVersion>& libraries) {
    QStringList lines{QStringLiteral("Used:")};
    for (const LibraryVersion& library : libraries) {
        QString line =
            QStringLiteral("  - ") + library.name + QStringLiteral(" v ") + library.version;
        if (!library.credit.isEmpty()) line += QStringLiteral(" by ") + library.credit;
        lines.append(line);
    }
    lines.append(QString());
    lines.append(QStringLiteral("Contact:"));
    lines.append(QStringLiteral("   the Nebrik project's issue tracker"));
    return lines;
}

}  // namespace nebrik
