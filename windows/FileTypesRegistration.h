// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The registration a starting player does on its own: the files are written on a worker thread,
// so the window does not wait on the disk, and the outcome comes back to the GUI thread, where
// the desktop's caches are then refreshed in the background.
#include <QObject>
#include <functional>

#include "windows/FileTypes.h"

class QThread;

namespace nebrik {

class FileTypesRegistration : public QObject {
public:
    using Done = std::function<void(const FileTypesResult&)>;

    explicit FileTypesRegistration(QObject* parent = nullptr);
    // Waits for writes under way: a file is never left half replaced by a quitting player.
    ~FileTypesRegistration() override;

    // Registers `executable` in `folders`; `done` runs on the GUI thread once the files are
    // written or the first one failed. One registration per object.
    void start(const QString& executable, const FileTypeFolders& folders, Done done);
    // The same for this program in the user's folders.
    void start(Done done);

private:
    QThread* worker_ = nullptr;
    FileTypesResult result_;  // written by the worker, read after it has finished
};

}  // namespace nebrik
