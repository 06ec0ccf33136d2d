// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the next file dialog for adding tunes starts: the folder where the last one (the load
// button's or the playlist's "ADD") ended in this run. GUI thread only.
#include <QFileInfo>
#include <QString>

namespace nebrik {

class LastOpenFolder {
public:
    // Empty until a dialog has ended with a choice: the dialog then starts where Qt likes.
    const QString& folder() const { return folder_; }
    void rememberChoice(const QString& chosenFile) {
        if (!chosenFile.isEmpty()) folder_ = QFileInfo(chosenFile).absolutePath();
    }

private:
    QString folder_;
};

}  // namespace nebrik
