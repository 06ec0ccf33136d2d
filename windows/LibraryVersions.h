// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The libraries the player runs on, with the versions they report at run time, and the text of
// the about box built from them. GUI thread only.
#include <QList>
#include <QString>

namespace nebrik {

struct LibraryVersion {
    QString name;     // as the about box names it
    QString version;  // "2.26.5"; "unknown" when the library does not say
    QString credit;   // who made it, or empty
};

// The SAP decoder (libgme), SDL, Qt and FFTW, in this order. libgme offers no call that tells
// its version, so its entry holds the version the player was built against.
QList<LibraryVersion> RuntimeLibraryVersions();

// "fftw-3.3.10-sse2-avx" -> "3.3.10": the first run of digits and dots.
QString VersionNumberIn(const QString& text);

// The about box's lines: "Used:", one line per library, an empty line, "Contact:" and the
// project's contact line.
QStringList AboutLines(const QList<LibraryVersion>& libraries);

}  // namespace nebrik
