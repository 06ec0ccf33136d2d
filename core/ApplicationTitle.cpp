// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ApplicationTitle.h"

namespace nebrik {
namespace {

QString& storedTitle() {
    static QString title = kAppTitle;
    return title;
}

}  // namespace

const QString& applicationTitle() { return storedTitle(); }

void setApplicationTitle(const QString& title) { storedTitle() = title; }

}  // namespace nebrik
