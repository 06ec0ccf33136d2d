// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/FolderScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "playlist/FileMasks.h"

namespace nebrik {
namespace {

// Deeper than any real collection; a bound keeps a pathological tree from exhausting the stack.
constexpr int kMaxDepth = 256;

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray withoutTrailingSlashes(QByteArray path) {
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    return path;
}

QByteArray canonical(const QByteArray& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.constData(), resolved) == nullptr) return {};
    return QByteArray(resolved);
}

}  // namespace

struct FolderScan::Entry {
    QByteArray name;
    QString sortKey;  // decoded name, "/" appended for folders
    bool isFolder = false;
    bool isFile = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
};

FolderScan::FolderScan(BatchSink sink, std::size_t batchSize, const std::atomic<bool>* cancel)
    : sink_(std::move(sink)), batchSize_(std::max<std::size_t>(1, batchSize)), cancel_(cancel) {}

bool FolderScan::run(const QByteArray& root) {
    const QByteArray folder = withoutTrailingSlashes(root);
    struct stat info {};
    if (::stat(folder.constData(), &info) != 0) {
        problems_.push_back({folder, errnoText(errno)});
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        problems_.push_back({folder, QStringLiteral("not a folder")});
        return false;
    }
    realRoot_ = canonical(folder);
    firstVisit(info.st_dev, info.st_ino);
    const std::size_t problemsBefore = problems_.size();
    visit(folder, 0);
    flush();
    // The root itself unreadable is a failure of the whole scan, not a note.
    return !(foldersVisited_ == 0 && problems_.size() > problemsBefore);
}

void FolderScan::visit(const QByteArray& folder, int depth) {
    if (cancelled()) return;
    if (depth > kMaxDepth) {
        problems_.push_back({folder, QStringLiteral("folders nested too deeply")});
        return;
    }
    std::vector<Entry> entries;
    if (!readEntries(folder, entries)) return;
    ++foldersVisited_;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int folded = a.sortKey.compare(b.sortKey, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    const QByteArray prefix = folder == "/" ? folder : folder + '/';
    for (Entry& entry : entries) {
        if (entry.isFile) {
            addTune(prefix + entry.name);
        } else if (entry.isFolder && firstVisit(entry.device, entry.inode)) {
            visit(prefix + entry.name, depth + 1);
        }
    }
}

// Reads the folder's entries and keeps the tunes and the folders worth entering.
bool FolderScan::readEntries(const QByteArray& folder, std::vector<Entry>& entries) {
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        problems_.push_back({folder, errnoText(errno)});
        return false;
    }
    const int dirFd = ::dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (item == nullptr) {
            if (errno != 0) problems_.push_back({folder, errnoText(errno)});
            break;
        }
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
        Entry entry;
        entry.name = QByteArray(item->d_name);
        // Only names that could be tunes, and folders, are worth a stat.
        const bool maybeTune = isSapName(QByteArrayView(entry.name));
        if (item->d_type == DT_REG && !maybeTune) continue;
        if (item->d_type != DT_REG && item->d_type != DT_DIR && item->d_type != DT_LNK &&
            item->d_type != DT_UNKNOWN)
            continue;
        if (!classify(folder, dirFd, entry)) continue;
        if (entry.isFile && !maybeTune) continue;
        entry.sortKey = QFile::decodeName(entry.name);
        if (entry.isFolder) entry.sortKey += u'/';
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return true;
}

// What an entry is, links followed only when they stay inside the tree. False: skip it.
bool FolderScan::classify(const QByteArray& folder, int dirFd, Entry& entry) const {
    struct stat info {};
    if (::fstatat(dirFd, entry.name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(info.st_mode)) {
        const QByteArray path = (folder == "/" ? folder : folder + '/') + entry.name;
        if (!insideTree(path)) return false;
        if (::stat(path.constData(), &info) != 0) return false;
    }
    entry.isFolder = S_ISDIR(info.st_mode);
    entry.isFile = S_ISREG(info.st_mode);
    entry.device = info.st_dev;
    entry.inode = info.st_ino;
    return entry.isFolder || entry.isFile;
}

// A dangling link or a loop of links resolves to nothing and so lies outside.
bool FolderScan::insideTree(const QByteArray& path) const {
    const QByteArray target = canonical(path);
    if (target.isEmpty() || realRoot_.isEmpty()) return false;
    if (realRoot_ == "/") return true;
    return target == realRoot_ || target.startsWith(QByteArray(realRoot_ + '/'));
}

bool FolderScan::firstVisit(unsigned long long device, unsigned long long inode) {
    return visited_.emplace(device, inode).second;
}

void FolderScan::addTune(QByteArray name) {
    batch_.append(std::move(name));
    ++tunesFound_;
    if (static_cast<std::size_t>(batch_.size()) >= batchSize_) flush();
}

void FolderScan::flush() {
    if (batch_.isEmpty()) return;
    QList<QByteArray> full;
    full.swap(batch_);
    sink_(std::move(full));
}

}  // namespace nebrik
