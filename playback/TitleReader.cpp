// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/TitleReader.h"

#include <QMetaObject>
#include <algorithm>

#include "core/io/FileIo.h"
#include "decoder/SapHeader.h"
#include "playback/HeaderText.h"

namespace nebrik {
namespace {

// Larger than any tune; a bigger file is no SAP file worth reading for a title.
constexpr std::size_t kMaxTuneBytes = std::size_t{16} << 20;

QString headerField(const std::optional<std::string>& value) {
    if (!value) return {};
    return decodeHeaderText(QByteArrayView(value->data(), qsizetype(value->size())));
}

}  // namespace

// Nothing is returned only when the file cannot be read. One that is too large or does not parse
// gives a default title instead, which work() caches, so it is not read again until its stamp
// changes.
std::optional<EntryTitle> readEntryTitle(const QByteArray& fileName) {
    const WholeFile file = readWholeFile(fileName.constData(), kMaxTuneBytes);
    if (file.tooLarge) return EntryTitle{};
    if (file.error != 0) return std::nullopt;
    const SapParseResult parsed = parseSap(file.bytes);
    if (!parsed.header) return EntryTitle{};
    const SapHeader& header = *parsed.header;
    EntryTitle title{headerField(header.author), headerField(header.name), -1};
    // The entry shows its first subsong's length. Anything below -1 is raised to -1, because
    // deserialize() refuses a cache holding less.
    if (!header.songLengthsMs.empty()) title.lengthMs = std::max(-1, header.songLengthsMs.front());
    return title;
}

TitleReader::TitleReader(std::string cachePath, QObject* parent)
    : QObject(parent), cachePath_(std::move(cachePath)) {}

TitleReader::~TitleReader() {
    // The worker looks at the flag before each file, so the join waits for the file in hand and a
    // possible cache save, not for the whole list.
    stop_.store(true, std::memory_order_relaxed);
    if (worker_.joinable()) worker_.join();
}

bool TitleReader::busy() const {
    const std::lock_guard lock(mutex_);
    return running_;
}

void TitleReader::read(const QList<QByteArray>& fileNames) {
    if (fileNames.isEmpty()) return;
    const std::lock_guard lock(mutex_);
    waiting_.append(fileNames);
    // A running worker tests waiting_ under this same lock before it ends, so the names just added
    // are not left behind.
    if (running_) return;
    running_ = true;
    // The last worker has said it is done under this lock: it is only returning.
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([this] { work(); });
}

QList<QByteArray> TitleReader::takeNames() {
    const std::lock_guard lock(mutex_);
    // Takes the whole list at once, so the lock is not held while files are read.
    return std::exchange(waiting_, {});
}

// Worker thread.
void TitleReader::work() {
    // cache_ is used without the lock: only workers touch it, and read() joins the last one before
    // starting another.
    if (!cacheLoaded_ && !cachePath_.empty()) {
        cacheLoaded_ = true;
        const QString problem = cache_.load(cachePath_);
        if (!problem.isEmpty()) reportCacheProblem(problem + QStringLiteral("; it is rebuilt"));
    }
    for (;;) {
        QList<QByteArray> names = takeNames();
        QList<TitledFile> batch;
        auto batchStart = std::chrono::steady_clock::now();
        for (const QByteArray& name : names) {
            if (stop_.load(std::memory_order_relaxed)) break;
            // Stamped before reading: if the file changes in between, the title is kept under the
            // old stamp and the next lookup misses.
            const std::optional<FileStamp> stamp = stampOf(name);
            if (!stamp) continue;
            std::optional<EntryTitle> title = cache_.find(name, *stamp);
            if (!title) {
                title = readEntryTitle(name);
                // Not cached, so a file that could not be read is tried again when next asked for.
                if (!title) continue;
                cache_.store(name, *stamp, *title);
            }
            batch.append({name, std::move(*title)});
            const auto now = std::chrono::steady_clock::now();
            // A batch goes out when full or old enough, whichever comes first; the age is tested
            // only when a title is added.
            if (batch.size() >= kBatchSize || now - batchStart >= kBatchInterval) {
                deliver(std::exchange(batch, {}));
                batchStart = now;
            }
        }
        if (!batch.isEmpty()) deliver(std::move(batch));
        if (cache_.changed() && !cachePath_.empty()) {
            const QString problem = cache_.save(cachePath_);
            if (!problem.isEmpty()) reportCacheProblem(problem);
        }
        // Testing waiting_ and clearing running_ under one lock keeps read() from adding names to
        // a worker that has already decided to end.
        const std::lock_guard lock(mutex_);
        if (stop_.load(std::memory_order_relaxed)) waiting_.clear();
        if (!waiting_.isEmpty()) continue;
        running_ = false;
        break;
    }
    // Queued to the reader's own thread; a new read() may have started by the time idle arrives.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT idle(); }, Qt::QueuedConnection);
}

void TitleReader::deliver(QList<TitledFile>&& titles) {
    QMetaObject::invokeMethod(
        this, [this, titles = std::move(titles)] { Q_EMIT titlesRead(titles); },
        Qt::QueuedConnection);
}

void TitleReader::reportCacheProblem(const QString& problem) {
    QMetaObject::invokeMethod(
        this, [this, problem] { Q_EMIT cacheProblem(problem); }, Qt::QueuedConnection);
}

}  // namespace nebrik
