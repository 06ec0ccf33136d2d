// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FontWarmUp.h"

#include <QFontDatabase>
#include <QThread>

namespace nebrik {

// Runs one font-family query for its side effect alone, and joins the thread before deletion,
// because destroying a running QThread aborts.
FontWarmUp::FontWarmUp() : worker_(QThread::create([] { QFontDatabase::families(); })) {
    worker_->setObjectName(QStringLiteral("nebrik-fonts"));
    worker_->start();
}

FontWarmUp::~FontWarmUp() {
    worker_->wait();
    delete worker_;
}

}  // namespace nebrik
