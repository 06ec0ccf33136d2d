// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist window's commands for keeping a collection: "ADD", "Crop files", "Remove all
// Dead files", "Physicaly remove selected file(s)", and what it shows while dropped folders come
// in. The list operations themselves live in the playlist; this file asks and tells the user.
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>

#include "core/ApplicationTitle.h"
#include "display/PixelFont.h"
#include "playlist/DroppedFiles.h"
#include "playlist/FileMasks.h"
#include "playlist/FileTrash.h"
#include "playlist/FolderIntake.h"
#include "playlist/LastOpenFolder.h"
#include "playlist/PlaylistModel.h"
#include "playlist/window/PlaylistWindow.h"

namespace nebrik {
namespace {

// The progress text sits in the strip between "REM" and "SAV".
constexpr QRect kIntakeStatusRect{58, 2, 160, 21};
constexpr QColor kIntakeStatusText{0, 213, 0};
// A message names at most this many files; the rest are counted.
constexpr int kMaxNamedFiles = 10;

QString title() { return applicationTitle(); }

// Puts one name on each line and caps the length of the message: 12 names give the first ten and
// then "... and 2 more", while exactly ten are all shown with no extra line.
QString listOfNames(const QStringList& names) {
    QStringList shown = names.mid(0, kMaxNamedFiles);
    if (names.size() > kMaxNamedFiles)
        shown.append(QStringLiteral("... and %1 more").arg(names.size() - kMaxNamedFiles));
    return shown.join(u'\n');
}

}  // namespace

// Leaves the label hidden and without text; showIntakeProgress fills and shows it. This must run
// before an intake's signals arrive, since that method uses the label without a null check. The
// label belongs to its parent, Panel1.
void PlaylistWindow::buildIntakeStatus() {
    intakeStatus_ = new QLabel(Panel1);
    intakeStatus_->setObjectName(QStringLiteral("IntakeStatus"));
    intakeStatus_->setGeometry(kIntakeStatusRect);
    intakeStatus_->setFont(PixelFont());
    QPalette palette = intakeStatus_->palette();
    palette.setColor(QPalette::WindowText, kIntakeStatusText);
    intakeStatus_->setPalette(palette);
    intakeStatus_->hide();
}

// Passing null detaches the window from its present intake and connects nothing new.
void PlaylistWindow::setFolderIntake(FolderIntake* intake) {
    // Ends every connection from the old intake to this window. Without it a replaced intake would
    // go on changing the label, and setting the same intake twice would handle each signal twice.
    if (folderIntake_ != nullptr) disconnect(folderIntake_, nullptr, this, nullptr);
    folderIntake_ = intake;
    if (intake == nullptr) return;
    // A change of the busy state in either direction puts the shown count back to 0; progress
    // signals then bring the running figure.
    connect(intake, &FolderIntake::busyChanged, this,
            [this](bool busy) { showIntakeProgress(busy, 0); });
    connect(intake, &FolderIntake::progress, this,
            [this](int added) { showIntakeProgress(true, added); });
    connect(intake, &FolderIntake::finished, this,
            [this](int, const QStringList& problems) { showIntakeProblems(problems); });
}

void PlaylistWindow::showIntakeProgress(bool busy, int tunesAdded) {
    intakeStatus_->setVisible(busy);
    intakeStatus_->setText(QStringLiteral("adding... %1").arg(tunesAdded));
}

// Said without stopping the intake: the box waits beside the list while later drops go on.
void PlaylistWindow::showIntakeProblems(const QStringList& problems) {
    if (problems.isEmpty()) return;
    // The call to show returns at once, so the box has to outlive this method: it lives on the
    // heap and deletes itself when closed, or goes with this window if that is destroyed first.
    auto* box = new QMessageBox(QMessageBox::Warning, title(),
                                QStringLiteral("Some dropped folders or files could not be read; "
                                               "their tunes were not added:\n\n") +
                                    listOfNames(problems),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("IntakeProblems"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void PlaylistWindow::SpeedButton2Click() { AddMenu->popup(QCursor::pos()); }

void PlaylistWindow::acAddFilesExecute() {
    // Qt's own dialog, so that it behaves the same on every desktop and under test.
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("AddDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({QStringLiteral("SAP music (*.sap)"), QStringLiteral("All files (*)")});
    if (openFolder_ != nullptr && !openFolder_->folder().isEmpty())
        dialog.setDirectory(openFolder_->folder());
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList chosen = dialog.selectedFiles();
    // Guards the call of first() below, which needs a list that is not empty.
    if (chosen.isEmpty()) return;
    if (openFolder_ != nullptr) openFolder_->rememberChoice(chosen.first());
    // Gathers consecutive tunes so that they enter the model as one batch instead of one call for
    // each file.
    QList<QByteArray> tunes;
    for (const QString& file : chosen) {
        const QByteArray name = QFile::encodeName(file);
        if (!isPlaylistName(QByteArrayView(name))) {
            tunes.append(name);
            continue;
        }
        // Adds the tunes gathered so far ahead of the playlist's own entries, which keeps the
        // order of the choice: for a.sap, a playlist and b.sap, this call adds a.sap and the one
        // after the loop adds b.sap. The exchange also empties the batch, so no tune is added
        // twice.
        model_.AddEntries(std::exchange(tunes, {}));
        const QString error = appendPlaylistFile(name, model_);
        // An error from one playlist goes to the log only, and the loop carries on with the
        // remaining files.
        if (!error.isEmpty()) qWarning("nebrik: %s", qUtf8Printable(error));
    }
    model_.AddEntries(tunes);
}

// The folder goes the way of a dropped one: walked on the intake's worker, with its progress
// shown in the strip.
void PlaylistWindow::acAddFolderExecute() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("AddFolderDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    if (openFolder_ != nullptr && !openFolder_->folder().isEmpty())
        dialog.setDirectory(openFolder_->folder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString folder = dialog.selectedFiles().first();
    if (openFolder_ != nullptr) openFolder_->rememberChoice(folder);
    dropFiles({QFile::encodeName(folder)});
}

void PlaylistWindow::acCropFilesExecute() {
    const std::vector<int> rows = PlaylistModel::rowsOf(selection_.selection());
    // Cropping to nothing would empty the list by a slip of the keyboard.
    if (rows.empty()) return;
    model_.CropEntries(rows);
}

void PlaylistWindow::acRemAllDeadExecute() {
    // The rows are already gone when the box opens; the count only chooses the wording. The box
    // also appears for 0, so that the command gives an answer even when it changed nothing.
    const int removed = model_.RemoveDeadEntries();
    const QString text = removed == 0 ? QStringLiteral("No dead files in the list.")
                         : removed == 1
                             ? QStringLiteral("Removed 1 dead file from the list.")
                             : QStringLiteral("Removed %1 dead files from the list.").arg(removed);
    QMessageBox box(QMessageBox::Information, title(), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("DeadFilesRemoved"));
    box.exec();
}

void PlaylistWindow::acRemovePhysExecute() {
    const std::vector<int> rows = PlaylistModel::rowsOf(selection_.selection());
    if (rows.empty()) return;
    QList<QByteArray> names;
    for (int row : rows) names.append(model_.FileNameAt(row));
    const QString first = QFile::decodeName(names.first());
    // One file is named in full; for several, the text gives their number and the first name only.
    // The name is put in last, so a percent marker that happens to be part of it is not taken for
    // a place to fill.
    const QString question = names.size() == 1
                                 ? QStringLiteral("Move this file to the trash?\n\n%1").arg(first)
                                 : QStringLiteral("Move these %1 files to the trash?\n\n%2\n...")
                                       .arg(names.size())
                                       .arg(first);
    QMessageBox ask(QMessageBox::Question, title(), question, QMessageBox::Yes | QMessageBox::No,
                    this);
    ask.setObjectName(QStringLiteral("TrashQuestion"));
    // Pressing Enter straight away answers No, so moving the files takes a deliberate Yes.
    ask.setDefaultButton(QMessageBox::No);
    if (ask.exec() != QMessageBox::Yes) return;

    // Sent before TrashEntries runs, so a directly connected receiver can act while the files are
    // still in place. It carries all the selected names, including those whose move then fails.
    Q_EMIT filesAboutToBeTrashed(names);
    const TrashOutcome outcome = TrashEntries(model_, rows);
    if (outcome.ok()) return;
    QStringList failed;
    // Pairs each name with its reason on a single line, so that the cap in listOfNames counts
    // failures: at most ten are spelled out.
    for (const TrashFailure& failure : outcome.failures)
        failed.append(QFile::decodeName(failure.fileName) + QStringLiteral(": ") + failure.reason);
    QMessageBox box(QMessageBox::Warning, title(),
                    QStringLiteral("These files could not be moved to the trash and stay in the "
                                   "list:\n\n") +
                        listOfNames(failed),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("TrashFailures"));
    box.exec();
}

}  // namespace nebrik
