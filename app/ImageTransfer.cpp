// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ImageTransfer.h"

#include <QByteArray>
#include <QtGlobal>

namespace nebrik {

// Acts only when the variable is absent, so even one set to empty is kept.
void preferSocketImageTransfer() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}

}  // namespace nebrik
