// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FileTypesRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <string>

#include "core/AtomicFile.h"
#include "playback/ProfileFile.h"

namespace nebrik {
namespace {

constexpr char kFoundSection[] = "Found";
constexpr char kDefaultsSection[] = "Default Applications";
constexpr char kAddedSection[] = "Added Associations";
// Keys of the found section: what was there before the first registration.
constexpr char kFoundMimeappsList[] = "MimeappsList";
constexpr char kFoundDefaults[] = "DefaultApplications";
constexpr char kFoundAdded[] = "AddedAssociations";
constexpr char kFoundMimeDatabase[] = "MimeDatabase";
constexpr char kFoundDesktopDatabase[] = "DesktopDatabase";
constexpr char kFoundIconCache[] = "IconCache";

FileTypesResult failure(const QString& text) { return {text}; }

QString mimeappsPath(const FileTypeFolders& f) {
    return f.configHome + QStringLiteral("/mimeapps.list");
}
QString mimeFolder(const FileTypeFolders& f) { return f.dataHome + QStringLiteral("/mime"); }
QString applicationsFolder(const FileTypeFolders& f) {
    return f.dataHome + QStringLiteral("/applications");
}
QString iconThemeFolder(const FileTypeFolders& f) {
    return f.dataHome + QStringLiteral("/icons/hicolor");
}
QString mimeDatabasePath(const FileTypeFolders& f) {
    return mimeFolder(f) + QStringLiteral("/mime.cache");
}
QString desktopDatabasePath(const FileTypeFolders& f) {
    return applicationsFolder(f) + QStringLiteral("/mimeinfo.cache");
}
QString iconCachePath(const FileTypeFolders& f) {
    return iconThemeFolder(f) + QStringLiteral("/icon-theme.cache");
}

// The files a registration writes, the deepest first.
QStringList registeredFiles(const FileTypeFolders& f) {
    QStringList files;
    for (const QString& icon : registeredIconPaths())
        files.append(iconThemeFolder(f) + QLatin1Char('/') + icon);
    files.append(applicationsFolder(f) + QLatin1Char('/') + QLatin1String(kDesktopFileName));
    files.append(mimeFolder(f) + QStringLiteral("/packages/nebrik.xml"));
    return files;
}

struct FileBytes {
    bool exists = false;
    std::string bytes;
    QString error;
};

FileBytes readIfPresent(const QString& path) {
    QFile file(path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly))
        return {true,
                {},
                QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString()};
    return {true, file.readAll().toStdString(), {}};
}

FileTypesResult writeFile(const QString& path, const std::string& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failure(QStringLiteral("Cannot create the folder of ") + path);
    const AtomicWriteResult written =
        replaceFileAtomically(QFile::encodeName(path).toStdString(), bytes);
    if (!written) return failure(QString::fromStdString(written.error));
    return {};
}

FileTypesResult removeFile(const QString& path) {
    QFile file(path);
    if (!file.exists() || file.remove()) return {};
    return failure(QStringLiteral("Cannot remove ") + path + QStringLiteral(": ") +
                   file.errorString());
}

// Removes `folder` and then its parents up to (not including) `top`, each only while empty.
void removeEmptyFolders(QString folder, const QString& top) {
    while (folder.startsWith(top + QLatin1Char('/')) && QDir().rmdir(folder))
        folder = QFileInfo(folder).absolutePath();
}

// "nebrik.desktop;" taken out of a list of desktop entries, where it is one of its items.
std::string withoutPlayer(std::string list) {
    const std::string item = std::string(kDesktopFileName) + ";";
    for (std::size_t at = list.find(item); at != std::string::npos; at = list.find(item, at)) {
        if (at == 0 || list[at - 1] == ';') {
            list.erase(at, item.size());
        } else {
            at += item.size();
        }
    }
    return list;
}

bool listsPlayer(const std::optional<std::string>& list) {
    return list && withoutPlayer(*list) != *list;
}

class Record {
public:
    Record(std::string_view bytes, bool exists) : file_(bytes), exists_(exists) {}
    // What the registration found; without a record, that everything was there already, so
    // nothing the user may have had is deleted.
    bool found(const char* key) const {
        if (!exists_) return true;
        return file_.readString(kFoundSection, key).value_or("1") == "1";
    }
    std::optional<std::string> before(const char* section, const char* type) const {
        return file_.readString(section, type);
    }

private:
    ProfileFile file_;
    bool exists_;
};

// Our types' defaults back to what they were, unless the user chose another program since.
void restoreDefault(ProfileFile& list, const Record& record, const char* type) {
    if (list.readString(kDefaultsSection, type) != std::string(kDesktopFileName)) return;
    if (const auto before = record.before(kDefaultsSection, type)) {
        list.writeString(kDefaultsSection, type, *before);
    } else {
        list.removeKey(kDefaultsSection, type);
    }
}

void restoreAssociation(ProfileFile& list, const Record& record, const char* type) {
    const std::optional<std::string> added = list.readString(kAddedSection, type);
    const std::optional<std::string> before = record.before(kAddedSection, type);
    if (!added || listsPlayer(before)) return;  // the player was listed before it registered
    const std::string rest = withoutPlayer(*added);
    if (rest == *added) return;
    if (rest.empty() && !before) {
        list.removeKey(kAddedSection, type);
    } else {
        list.writeString(kAddedSection, type, rest);
    }
}

FileTypesResult restoreMimeapps(const FileTypeFolders& folders, const Record& record) {
    const QString path = mimeappsPath(folders);
    const FileBytes now = readIfPresent(path);
    if (!now.error.isEmpty()) return failure(now.error);
    if (!now.exists) return {};
    ProfileFile list(now.bytes);
    for (const char* type : {kSapMimeType, kPlaylistMimeType}) {
        restoreDefault(list, record, type);
        restoreAssociation(list, record, type);
    }
    if (!record.found(kFoundDefaults)) list.removeSectionWhenBare(kDefaultsSection);
    if (!record.found(kFoundAdded)) list.removeSectionWhenBare(kAddedSection);
    const std::string bytes = list.bytes();
    if (bytes.empty() && !record.found(kFoundMimeappsList)) return removeFile(path);
    if (bytes == now.bytes) return {};
    return writeFile(path, bytes);
}

// The caches the registration made go; the ones that were there are made again without our
// files. A MIME database is made whole from the packages: with none left it goes altogether.
unsigned settleCaches(const FileTypeFolders& folders, const Record& record) {
    unsigned refresh = 0;
    const QDir packages(mimeFolder(folders) + QStringLiteral("/packages"));
    const bool otherPackages = !packages.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (!record.found(kFoundMimeDatabase) && !otherPackages) {
        QDir(mimeFolder(folders)).removeRecursively();
    } else if (QFileInfo::exists(mimeFolder(folders))) {
        // The tool rewrites the database without our types but leaves their folder behind.
        for (const char* type : {kSapMimeType, kPlaylistMimeType})
            QFile::remove(mimeFolder(folders) + QLatin1Char('/') + QLatin1String(type) +
                          QStringLiteral(".xml"));
        QDir().rmdir(mimeFolder(folders) + QStringLiteral("/audio"));
        refresh |= kMimeDatabase;
    }
    const struct {
        const char* key;
        QString cache;
        FileTypeCache flag;
    } others[] = {{kFoundDesktopDatabase, desktopDatabasePath(folders), kDesktopDatabase},
                  {kFoundIconCache, iconCachePath(folders), kIconCache}};
    for (const auto& other : others) {
        if (!record.found(other.key)) {
            QFile::remove(other.cache);
        } else if (QFileInfo::exists(other.cache)) {
            refresh |= other.flag;
        }
    }
    return refresh;
}

void flag(ProfileFile& file, const char* key, bool on) {
    file.writeString(kFoundSection, key, on ? "1" : "0");
}

}  // namespace

QString fileTypesRecordPath(const FileTypeFolders& folders) {
    return folders.configHome + QStringLiteral("/nebrik/file-types-before.ini");
}

FileTypesResult KeepStateBeforeRegistration(const FileTypeFolders& folders) {
    const QString path = fileTypesRecordPath(folders);
    if (QFileInfo::exists(path)) return {};
    const FileBytes mimeapps = readIfPresent(mimeappsPath(folders));
    if (!mimeapps.error.isEmpty()) return failure(mimeapps.error);
    const ProfileFile list(mimeapps.bytes);
    ProfileFile record;
    flag(record, kFoundMimeappsList, mimeapps.exists);
    flag(record, kFoundDefaults, list.hasKeys(kDefaultsSection));
    flag(record, kFoundAdded, list.hasKeys(kAddedSection));
    flag(record, kFoundMimeDatabase, QFileInfo::exists(mimeDatabasePath(folders)));
    flag(record, kFoundDesktopDatabase, QFileInfo::exists(desktopDatabasePath(folders)));
    flag(record, kFoundIconCache, QFileInfo::exists(iconCachePath(folders)));
    for (const char* section : {kDefaultsSection, kAddedSection}) {
        for (const char* type : {kSapMimeType, kPlaylistMimeType}) {
            if (const auto value = list.readString(section, type))
                record.writeString(section, type, *value);
        }
    }
    return writeFile(path, record.bytes());
}

FileTypesResult UnregisterFileTypes(const FileTypeFolders& folders, CacheRefresh refresh) {
    if (folders.dataHome.isEmpty() || folders.configHome.isEmpty())
        return failure(QStringLiteral("No folder for user data or settings is known"));
    const QString recordPath = fileTypesRecordPath(folders);
    const FileBytes kept = readIfPresent(recordPath);
    if (!kept.error.isEmpty()) return failure(kept.error);
    const Record record(kept.bytes, kept.exists);
    const QStringList files = registeredFiles(folders);
    for (const QString& file : files) {
        if (FileTypesResult removed = removeFile(file); !removed.ok()) return removed;
    }
    if (FileTypesResult restored = restoreMimeapps(folders, record); !restored.ok())
        return restored;
    const unsigned stale = settleCaches(folders, record);
    for (const QString& file : files)
        removeEmptyFolders(QFileInfo(file).absolutePath(), folders.dataHome);
    if (FileTypesResult removed = removeFile(recordPath); !removed.ok()) return removed;
    removeEmptyFolders(QFileInfo(recordPath).absolutePath(), folders.configHome);
    RefreshFileTypeCaches(folders, refresh, stale);
    return {};
}

FileTypesResult UnregisterFileTypes() {
    return UnregisterFileTypes(FileTypeFolders::fromEnvironment(), CacheRefresh::InBackground);
}

}  // namespace nebrik
