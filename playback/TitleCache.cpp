// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/TitleCache.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/AtomicFile.h"
#include "core/io/FileIo.h"

namespace nebrik {
namespace {

// A first line a person can read, with the format's version in it.
constexpr char kMagic[] = "nebrik titles 1\n";
// Bounds a sound file never comes near: beyond them the file is taken as damaged.
constexpr quint32 kMaxPathBytes = 4096;
constexpr quint32 kMaxTextBytes = 4096;
constexpr std::size_t kMaxCacheBytes = std::size_t{512} << 20;

// Lowest byte first, whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void putU32(QByteArray& out, quint32 value) {
    for (int shift = 0; shift < 32; shift += 8) out.append(char((value >> shift) & 0xFF));
}
void putI64(QByteArray& out, qint64 value) {
    const auto bits = static_cast<quint64>(value);
    for (int shift = 0; shift < 64; shift += 8) out.append(char((bits >> shift) & 0xFF));
}
// The length goes first, so paths and texts need no terminator and may hold any byte.
void putBytes(QByteArray& out, const QByteArray& bytes) {
    putU32(out, static_cast<quint32>(bytes.size()));
    out.append(bytes);
}

// Reads the fields in order; the first one that does not fit stops it for good.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    qsizetype offset() const { return at_; }
    bool atEnd() const { return at_ == bytes_.size(); }

    // A little-endian number of at most eight bytes.
    quint64 unsignedBytes(int count) {
        // More than eight bytes would shift past the 64 bits of the value.
        if (count > 8) ok_ = false;
        if (!ok_ || !take(count)) return 0;
        quint64 value = 0;
        // take() has already moved at_ past the number, so its first byte lies count back.
        for (int i = 0; i < count; ++i)
            value |= quint64(static_cast<unsigned char>(bytes_[at_ - count + i])) << (8 * i);
        return value;
    }
    bool skip(int count) { return take(count); }
    quint32 u32() { return static_cast<quint32>(unsignedBytes(4)); }
    qint64 i64() { return static_cast<qint64>(unsignedBytes(8)); }
    QByteArray bytes(quint32 limit) {
        const quint32 length = u32();
        // Tested before take(), so an absurd length from a damaged file is neither skipped over
        // nor copied.
        if (length > limit) ok_ = false;
        if (!ok_ || !take(length)) return {};
        return bytes_.mid(at_ - length, length);
    }

private:
    bool take(qsizetype count) {
        // A refused take leaves at_ where it was, so offset() still tells where reading stopped;
        // ok_ stays false and all later reads give zeros or empty bytes.
        if (!ok_ || bytes_.size() - at_ < count) {
            ok_ = false;
            return false;
        }
        at_ += count;
        return true;
    }
    // Not a copy: the bytes must outlive the reader.
    const QByteArray& bytes_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

}  // namespace

// stat follows symbolic links, so a link carries the stamp of the file it points to.
std::optional<FileStamp> stampOf(const QByteArray& fileName) {
    struct stat info {};
    if (::stat(fileName.constData(), &info) != 0) return std::nullopt;
    return FileStamp{static_cast<qint64>(info.st_size),
                     static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::string TitleCache::defaultPath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QFile::encodeName(base + QStringLiteral("/nebrik/titles")).toStdString();
}

std::optional<EntryTitle> TitleCache::find(const QByteArray& fileName,
                                           const FileStamp& stamp) const {
    const auto found = entries_.constFind(fileName);
    // Any difference in the stamp is a miss, also an older time, so a file put back from a backup
    // is read again.
    if (found == entries_.constEnd() || !(found->stamp == stamp)) return std::nullopt;
    return found->title;
}

void TitleCache::store(const QByteArray& fileName, const FileStamp& stamp,
                       const EntryTitle& title) {
    Entry& entry = entries_[fileName];
    // An unchanged entry does not set changed_, which spares the caller a rewrite of the whole
    // file.
    if (entry.stamp == stamp && entry.title == title) return;
    entry = {stamp, title};
    changed_ = true;
}

// Layout: the magic line, the entry count, then for each entry path, size, time, length, author
// and title. deserialize() reads the same order, so a change here needs one there and another
// version in the magic. Entries come in hash order, so equal caches may differ in their bytes.
QByteArray TitleCache::serialized() const {
    QByteArray out(kMagic);
    putU32(out, static_cast<quint32>(entries_.size()));
    for (auto entry = entries_.cbegin(); entry != entries_.cend(); ++entry) {
        putBytes(out, entry.key());
        putI64(out, entry->stamp.size);
        putI64(out, entry->stamp.mtimeNs);
        // An unknown length of -1 is stored as 0xFFFFFFFF and turns back into -1 through the
        // qint32 cast on reading.
        putU32(out, static_cast<quint32>(entry->title.lengthMs));
        putBytes(out, entry->title.author.toUtf8());
        putBytes(out, entry->title.title.toUtf8());
    }
    return out;
}

// Entries are gathered in a separate hash and taken over only when the whole input has proved
// sound; after any failure the cache is empty, never half filled.
QString TitleCache::deserialize(const QByteArray& bytes) {
    entries_.clear();
    changed_ = false;
    if (!bytes.startsWith(kMagic)) return QStringLiteral("not a title cache of this version");
    Reader reader(bytes);
    (void)reader.skip(int(std::strlen(kMagic)));  // checked above
    const quint32 count = reader.u32();
    QHash<QByteArray, Entry> read;
    // The count comes from the file and may be far too large; the loop also ends at the first
    // field that does not fit.
    for (quint32 i = 0; i < count && reader.ok(); ++i) {
        const QByteArray path = reader.bytes(kMaxPathBytes);
        Entry entry;
        entry.stamp.size = reader.i64();
        entry.stamp.mtimeNs = reader.i64();
        entry.title.lengthMs = static_cast<qint32>(reader.u32());
        entry.title.author = QString::fromUtf8(reader.bytes(kMaxTextBytes));
        entry.title.title = QString::fromUtf8(reader.bytes(kMaxTextBytes));
        // Leaving early makes read smaller than count, which the test below reports as damage.
        if (entry.title.lengthMs < -1 || path.isEmpty()) break;
        read.insert(path, entry);
    }
    // Bytes left over after the last entry are damage too, and so is a path given twice: the
    // second insert replaces the first, and 2 entries counted leave 1 held.
    if (!reader.ok() || !reader.atEnd() || read.size() != qsizetype(count))
        return QStringLiteral("damaged near byte %1").arg(reader.offset());
    entries_ = std::move(read);
    return {};
}

QString TitleCache::load(const std::string& path) {
    // Cleared before reading, so each early return below leaves an empty cache.
    entries_.clear();
    changed_ = false;
    const WholeFile file = readWholeFile(path.c_str(), kMaxCacheBytes);
    // No file yet is the normal state of a first run, not a problem to report.
    if (file.error == ENOENT) return {};
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    if (file.tooLarge) return name + QStringLiteral(": too large for a title cache");
    if (file.error != 0)
        return name + QStringLiteral(": ") + QString::fromUtf8(fileErrorText(file.error));
    const QString problem = deserialize(
        QByteArray(reinterpret_cast<const char*>(file.bytes.data()), qsizetype(file.bytes.size())));
    return problem.isEmpty() ? QString() : name + QStringLiteral(": ") + problem;
}

QString TitleCache::save(const std::string& path) const {
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    if (!QDir().mkpath(QFileInfo(name).absolutePath()))
        return name + QStringLiteral(": cannot create its folder");
    const QByteArray bytes = serialized();
    const AtomicWriteResult written =
        replaceFileAtomically(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!written) return QString::fromStdString(written.error);
    // Reached only after a successful write: a failed save leaves the cache marked as changed, so
    // it can be tried again. The flag is mutable because save() is const.
    changed_ = false;
    return {};
}

}  // namespace nebrik
