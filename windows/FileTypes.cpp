// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FileTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <utility>

#include "core/AtomicFile.h"
#include "playback/ProfileFile.h"
#include "windows/FileTypesRemoval.h"

namespace nebrik {
namespace {

// Registers the player as the handler of its file types by copying resources built into the
// program to the user's data folder and editing the user's mimeapps.list. RegisterFileTypes runs
// the steps in order: keep the earlier state, write the MIME package, icons and desktop entry, set
// the defaults, then refresh the caches. Each step returns a FileTypesResult, and the first one
// with an error text ends the run. Cache tools run outside that chain: their failures are logged
// and leave the result a success.
constexpr char kDesktopSource[] = ":/nebrik/desktop/nebrik.desktop";
constexpr char kMimeSource[] = ":/nebrik/desktop/nebrik-mime.xml";
constexpr char kIconSource[] = ":/nebrik/icons";
constexpr int kToolTimeoutMs = 30000;

QString fromLatin1(const char* text) { return QLatin1String(text); }

// A result counts as failed only through its text, so the text must not be empty.
FileTypesResult failure(const QString& text) { return {text}; }

// A resource that cannot be opened comes back as empty bytes, which the callers report as missing
// from the program.
QByteArray resourceBytes(const char* name) {
    QFile file(fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

FileTypesResult writeFile(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failure(QStringLiteral("Cannot create the folder of ") + path);
    const AtomicWriteResult written =
        replaceFileAtomically(QFile::encodeName(path).toStdString(), bytes.toStdString());
    if (!written) return failure(QString::fromStdString(written.error));
    return {};
}

FileTypesResult installMimePackage(const FileTypeFolders& folders) {
    const QByteArray package = resourceBytes(kMimeSource);
    if (package.isEmpty())
        return failure(QStringLiteral("The MIME package is missing from the program"));
    return writeFile(folders.dataHome + QStringLiteral("/mime/packages/nebrik.xml"), package);
}

FileTypesResult installIcons(const FileTypeFolders& folders) {
    const QString source = fromLatin1(kIconSource);
    QDirIterator icons(source, QDir::Files, QDirIterator::Subdirectories);
    int copied = 0;
    while (icons.hasNext()) {
        const QString icon = icons.next();
        QFile file(icon);
        if (!file.open(QIODevice::ReadOnly))
            return failure(QStringLiteral("Cannot read the icon ") + icon);
        // The resource prefix is cut off and the rest keeps its leading slash:
        // ":/nebrik/icons/48x48/apps/nebrik.png" becomes "/48x48/apps/nebrik.png" below
        // icons/hicolor.
        const QString target =
            folders.dataHome + QStringLiteral("/icons/hicolor") + icon.mid(source.size());
        if (FileTypesResult written = writeFile(target, file.readAll()); !written.ok())
            return written;
        ++copied;
    }
    // Iterating over a missing resource folder just yields nothing, so the count is what tells
    // that case from success.
    if (copied == 0) return failure(QStringLiteral("The icons are missing from the program"));
    return {};
}

FileTypesResult installDesktopEntry(const QString& executable, const FileTypeFolders& folders) {
    const QString entry = desktopEntryFor(executable);
    if (entry.isEmpty())
        return failure(QStringLiteral("The desktop entry is missing from the program"));
    return writeFile(
        folders.dataHome + QStringLiteral("/applications/") + fromLatin1(kDesktopFileName),
        entry.toUtf8());
}

// The player becomes the default for both types and is listed first among the programs that
// open them; every other line of the user's file stays as it was.
FileTypesResult setDefaultApplication(const FileTypeFolders& folders) {
    const QString path = folders.configHome + QStringLiteral("/mimeapps.list");
    QFile existing(path);
    QByteArray bytes;
    // A missing file is fine and starts out empty. One that exists but cannot be opened must stop
    // here, or the write below would replace the user's settings with these entries alone.
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return failure(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") +
                           existing.errorString());
        bytes = existing.readAll();
    }
    ProfileFile file(bytes.toStdString());
    const std::string desktop = kDesktopFileName;
    for (const char* type : {kSapMimeType, kPlaylistMimeType}) {
        file.writeString("Default Applications", type, desktop);
        const std::string added = file.readString("Added Associations", type).value_or("");
        // The check keeps a repeated registration from adding the entry twice. "other.desktop;"
        // becomes "nebrik.desktop;other.desktop;", while a list that already has the entry keeps
        // its order.
        if (added.find(desktop + ";") == std::string::npos)
            file.writeString("Added Associations", type, desktop + ";" + added);
    }
    return writeFile(path, QByteArray::fromStdString(file.bytes()));
}

// The caches only speed lookups up (the MIME one also makes the new types known): a tool that
// is missing or fails leaves a working registration, so it is logged, not reported.
void warnUnclean(const QString& tool) {
    qWarning("nebrik: %s did not finish cleanly", qUtf8Printable(tool));
}

// Blocks the calling thread for up to 30 seconds per tool. A tool that is not installed is passed
// over without a log line.
void refreshCache(const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // waitForFinished is also false when the tool could not start. The exit code means something
    // only after a normal exit, hence the order of the tests.
    if (!process.waitForFinished(kToolTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        warnUnclean(tool);
        // A tool that timed out is still running; it is killed and given a second to end before
        // the QProcess is destroyed.
        process.kill();
        process.waitForFinished(1000);
    }
}

// The process belongs to the application and goes when it has finished (or at exit).
void refreshCacheInBackground(const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return;
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // Both handlers are connected before start, so an early failure is not missed. They use
    // deleteLater because they run inside a signal of the very process they dispose of.
    QObject::connect(process, &QProcess::finished, process,
                     [process, tool](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0) warnUnclean(tool);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, tool](QProcess::ProcessError error) {
                         // A process that fails to start never emits finished, so it is logged and
                         // released here. After a crash finished follows as well, and handling it
                         // here too would log it twice.
                         if (error != QProcess::FailedToStart) return;
                         warnUnclean(tool);
                         process->deleteLater();
                     });
    process->start(program, arguments);
}

}  // namespace

void RefreshFileTypeCaches(const FileTypeFolders& folders, CacheRefresh refresh, unsigned caches) {
    if (refresh == CacheRefresh::Skip) return;
    QList<std::pair<QString, QStringList>> tools;
    if (caches & kMimeDatabase)
        tools.append(
            {QStringLiteral("update-mime-database"), {folders.dataHome + QStringLiteral("/mime")}});
    if (caches & kDesktopDatabase)
        tools.append({QStringLiteral("update-desktop-database"),
                      {QStringLiteral("-q"), folders.dataHome + QStringLiteral("/applications")}});
    // -t accepts a theme folder without an index.theme, and -f rebuilds the cache even when it
    // looks up to date.
    if (caches & kIconCache)
        tools.append({QStringLiteral("gtk-update-icon-cache"),
                      {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("-f"),
                       folders.dataHome + QStringLiteral("/icons/hicolor")}});
    if (refresh == CacheRefresh::Wait) {
        for (const auto& [tool, arguments] : tools) refreshCache(tool, arguments);
        return;
    }
    // Needs a running event loop. The list is captured by copy because this call has returned, and
    // `folders` may be gone, by the time the timer fires. Unlike the waiting branch, the tools may
    // then run side by side.
    QTimer::singleShot(0, QCoreApplication::instance(), [tools] {
        for (const auto& [tool, arguments] : tools) refreshCacheInBackground(tool, arguments);
    });
}

namespace {

bool needsQuoting(const QString& text) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : text)
        if (reserved.contains(c)) return true;
    return false;
}

}  // namespace

FileTypeFolders FileTypeFolders::fromEnvironment() {
    return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
}

// Inside double quotes the entry rules escape " ` $ and \ with a backslash, and the string
// rules of the file then double every backslash once more.
QString desktopExecProgram(const QString& executable) {
    QString program = executable;
    // "%" starts a field code in an Exec line, quoted or not, so it is doubled before the early
    // return: "/opt/50%/nebrik" gives "/opt/50%%/nebrik".
    program.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (!needsQuoting(program)) return program;
    QString quoted;
    for (const QChar c : program) {
        // Two backslashes go before the character: the file's string rules reduce them to one, and
        // that one escapes the character inside the quotes.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QStringLiteral("\\\\");
        // Three more plus the character itself make four backslashes: the string rules leave two,
        // and the quoting rules leave one.
        if (c == QLatin1Char('\\')) quoted += QStringLiteral("\\\\\\");
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A missing resource yields an empty string, since splitting and joining empty text gives empty
// text again; installDesktopEntry relies on that.
QString desktopEntryFor(const QString& executable) {
    const QString source = QString::fromUtf8(resourceBytes(kDesktopSource));
    QStringList lines = source.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // TryExec holds a plain path, not a command line, so it gets neither quotes nor doubled
        // "%", only the backslash doubling of the string rules. "%f" makes the launcher pass a
        // single file.
        if (line.startsWith(QStringLiteral("Exec=")))
            line = QStringLiteral("Exec=") + desktopExecProgram(executable) + QStringLiteral(" %f");
        else if (line.startsWith(QStringLiteral("TryExec=")))
            line = QStringLiteral("TryExec=") +
                   QString(executable).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList registeredIconPaths() {
    const QString source = fromLatin1(kIconSource);
    QStringList paths;
    QDirIterator icons(source, QDir::Files, QDirIterator::Subdirectories);
    while (icons.hasNext()) paths.append(icons.next().mid(source.size() + 1));
    // The iterator promises no order, so sorting gives callers a stable list.
    paths.sort();
    return paths;
}

FileTypesResult RegisterFileTypes(const QString& executable, const FileTypeFolders& folders,
                                  CacheRefresh refresh) {
    // With an empty folder the paths would begin at the root, such as "/mime/packages/nebrik.xml".
    if (folders.dataHome.isEmpty() || folders.configHome.isEmpty())
        return failure(QStringLiteral("No folder for user data or settings is known"));
    // Must come before the first write, because the steps below overwrite the state it is meant to
    // keep.
    if (FileTypesResult kept = KeepStateBeforeRegistration(folders); !kept.ok()) return kept;
    for (const auto& step : {installMimePackage, installIcons}) {
        if (FileTypesResult done = step(folders); !done.ok()) return done;
    }
    if (FileTypesResult done = installDesktopEntry(executable, folders); !done.ok()) return done;
    // Comes after the desktop entry, so the defaults never name an entry that could not be
    // written.
    if (FileTypesResult done = setDefaultApplication(folders); !done.ok()) return done;
    RefreshFileTypeCaches(folders, refresh);
    return {};
}

FileTypesResult RegisterFileTypes() {
    return RegisterFileTypes(QCoreApplication::applicationFilePath(),
                             FileTypeFolders::fromEnvironment(), CacheRefresh::InBackground);
}

}  // namespace nebrik
