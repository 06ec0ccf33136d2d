// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drops that name folders: every "*.sap" below them joins the playlist, in path order, while
// the player stays responsive. The walk (FolderScan) runs on a worker thread and hands the tunes
// over in batches; the batches are appended on the GUI thread, so the model is only ever touched
// there. Drops are taken in one after another in the order they came, and inside a drop the
// names keep their order: a dropped tune or playlist after a folder joins after the folder's
// tunes. Dropped "*.pla" files are read (on the GUI thread); those found in a tree are not.
//
// Thread contract: the public interface and the signals belong to the GUI thread. The worker
// reads only its own copy of the names and the cancel flag, and reaches this object only
// through queued calls, which Qt drops once the object is gone.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>
#include <thread>

namespace nebrik {

class PlaylistModel;

class FolderIntake : public QObject {
    Q_OBJECT

public:
    explicit FolderIntake(PlaylistModel& model, QObject* parent = nullptr);
    // Stops a running walk and waits for the worker; what it found so far stays in the list.
    ~FolderIntake() override;

    // Whether a drop has to go through the queue: it names a folder, or an earlier drop is still
    // being taken in (so that the order of drops holds).
    bool needsQueue(const QList<QByteArray>& names) const;
    // Queues a drop: folders are walked, "*.sap" files added, "*.pla" files read; other names
    // and names that are neither an existing folder nor an existing regular file are skipped.
    void addDropped(const QList<QByteArray>& names);
    bool busy() const { return running_; }

    // Tunes per batch handed to the GUI thread: large enough that a view's row insertion costs
    // little per row, small enough that one insertion never blocks for long.
    static constexpr std::size_t kBatchSize = 2000;

Q_SIGNALS:
    void busyChanged(bool busy);
    // Tunes added so far by the drop being taken in.
    void progress(int tunesAdded);
    // A drop has been taken in; `problems` names each folder or file that could not be read,
    // one "path: reason" a line (empty when all went well).
    void finished(int tunesAdded, const QStringList& problems);

private:
    void startNext();
    void work(QList<QByteArray> names);
    void appendTunes(const QList<QByteArray>& tunes);
    void appendPlaylist(const QByteArray& fileName);
    void dropDone(const QStringList& problems);
    void enqueue(std::function<void()> step);
    void takeOneStep();

    PlaylistModel& model_;
    QList<QList<QByteArray>> waiting_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    // What the worker handed over, taken one step per timer tick: Qt delivers all queued calls
    // of one pass at once, so appending them straight away would block the GUI thread for as
    // long as the worker ran ahead.
    std::deque<std::function<void()>> steps_;
    QTimer stepper_;
    bool running_ = false;
    int added_ = 0;
};

}  // namespace nebrik
