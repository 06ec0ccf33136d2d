// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/FileTypesRegistration.h"

#include <QCoreApplication>
#include <QThread>

namespace nebrik {

FileTypesRegistration::FileTypesRegistration(QObject* parent) : QObject(parent) {}

FileTypesRegistration::~FileTypesRegistration() {
    if (worker_ == nullptr) return;
    worker_->wait();
    delete worker_;
}

void FileTypesRegistration::start(const QString& executable, const FileTypeFolders& folders,
                                  Done done) {
    Q_ASSERT(worker_ == nullptr);
    worker_ = QThread::create([this, executable, folders] {
        result_ = RegisterFileTypes(executable, folders, CacheRefresh::Skip);
    });
    worker_->setObjectName(QStringLiteral("nebrik-types"));
    // Queued to this object's (the GUI) thread: the worker has finished with result_ by then.
    connect(worker_, &QThread::finished, this, [this, folders, done = std::move(done)] {
        if (result_.ok()) RefreshFileTypeCaches(folders, CacheRefresh::InBackground);
        done(result_);
    });
    worker_->start(QThread::LowPriority);
}

void FileTypesRegistration::start(Done done) {
    start(QCoreApplication::applicationFilePath(), FileTypeFolders::fromEnvironment(),
          std::move(done));
}

}  // namespace nebrik
