// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playlist window: the playlist as a numbered list, playing and removing entries, saving the
// list and files dropped onto it. It only shows and edits the model; the default playlist is
// written by the shutdown sequence. Frameless; resized from its edges and corners. GUI thread
// only.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "playlist/EntryFinder.h"
#include "playlist/window/ResizeZones.h"

class QAbstractButton;
class QAction;
class QHelpEvent;
class QLabel;
class QItemSelectionModel;
class QListView;
class QMenu;

namespace nebrik {

class CaptionBar;
class FolderIntake;
class FoundEntries;
class LastOpenFolder;
class PlaylistFindBox;
class PlaylistModel;
class PlaylistRowDelegate;

class PlaylistWindow : public QWidget {
    Q_OBJECT

public:
    // The model and its selection belong to the caller and must outlive the window.
    PlaylistWindow(PlaylistModel& model, QItemSelectionModel& selection, QWidget* parent = nullptr);

    static constexpr int kClientWidth = 270;
    static constexpr int kClientHeight = 478;
    static constexpr int kBorderPx = 2;
    static constexpr int kMinimumWidth = 270;
    static constexpr int kMinimumHeight = 100;

    // "Play item" (Enter, double click): the topmost selected row becomes the current entry and
    // is handed out through playEntry; with nothing selected there is no current entry.
    void acPlayItemExecute();
    // "Remove item(s)" (Del): every selected row goes.
    void acRemoveItemExecute();
    // "Remove all".
    void acRemoveAllExecute();
    // "SAV": asks for a file name (starting in the program's directory) and saves the list there.
    void SpeedButton4Click();
    // Takes dropped files in as the main window does (takeDrop): "*.sap" tunes added, "*.pla"
    // playlists appended, folders walked through the folder intake. Nothing plays.
    void dropFiles(const QList<QByteArray>& fileNames);

    QListView* listView() const { return PList; }

    // Dropped folders go through `intake` (it outlives the window), whose progress and problems
    // this window shows; without one, folders are skipped like other non-files.
    void setFolderIntake(FolderIntake* intake);
    // The start folder that "ADD" shares with the main window's load button.
    void setOpenFolder(LastOpenFolder* folder) { openFolder_ = folder; }
    // "ADD": a menu of "Add files…" and "Add folder…" at the mouse cursor.
    void SpeedButton2Click();
    // "Add files…": a file dialog for several tunes; the chosen ones are appended ("*.pla" read).
    void acAddFilesExecute();
    // "Add folder…": a folder dialog; every tune below the chosen folder joins the list through
    // the folder intake, as a dropped folder does.
    void acAddFolderExecute();
    // "Crop files" (Ctrl+Del): only the selected rows stay. Nothing selected: nothing happens.
    void acCropFilesExecute();
    // "Remove all Dead files": rows whose file is gone go; a message tells how many.
    void acRemAllDeadExecute();
    // "Physicaly remove selected file(s)": after one question, the selected files go to the
    // trash and their rows leave; files that stay are named.
    void acRemovePhysExecute();

    // Rows read "N. Author - Title" with the first subsong's length at the right (the option
    // "show author and title"); off, they read "N. file name" as always.
    void setShowTitles(bool on);
    bool showTitles() const;

    // Find as you type (Ctrl+F here or in the main window): a find box below the list narrows
    // it to the entries whose file name, author or title hold every typed word; Up and Down
    // choose among them, Enter plays the chosen one as a double click on its row would, Esc
    // closes the box and leaves the list as it was. Opened again, the box takes the focus back.
    void openFind();
    bool findOpen() const;
    // The narrowed list shown while the find box is open.
    QListView* foundView() const { return foundView_; }

Q_SIGNALS:
    // An entry was chosen to be played; the main window loads and starts it.
    void playEntry(const QByteArray& fileName);
    // These files are about to go to the trash: whoever plays one of them stops it first.
    void filesAboutToBeTrashed(const QList<QByteArray>& fileNames);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void buildHeader();
    void buildList();
    void buildActions();
    void buildMenus();
    void buildPanel();
    void layoutChildren();
    void SpeedButton3Click();
    void resizeByHand(const QPoint& globalPos);
    void buildIntakeStatus();
    void showIntakeProgress(bool busy, int tunesAdded);
    void showIntakeProblems(const QStringList& problems);
    // The find box (PlaylistFindCommands.cpp).
    void buildFind();
    void layoutFind(const QRect& listArea);
    void closeFind();
    void rebuildFinder();
    void findAgain();
    void refindSoon();
    void stepFound(int step);
    void chooseFound(int foundRow);
    void playFound();
    bool showListToolTip(QHelpEvent& event);

    PlaylistModel& model_;
    QItemSelectionModel& selection_;

    CaptionBar* Header = nullptr;
    QAbstractButton* SpeedButton1 = nullptr;  // "X"
    QListView* PList = nullptr;
    PlaylistRowDelegate* rowDelegate_ = nullptr;
    QWidget* Panel1 = nullptr;
    QAbstractButton* SpeedButton2 = nullptr;  // "ADD"
    QAbstractButton* SpeedButton3 = nullptr;  // "REM"
    QAbstractButton* SpeedButton4 = nullptr;  // "SAV"
    QLabel* intakeStatus_ = nullptr;          // between "REM" and "SAV" while a drop comes in
    FolderIntake* folderIntake_ = nullptr;
    LastOpenFolder* openFolder_ = nullptr;
    PlaylistFindBox* findBox_ = nullptr;
    QListView* foundView_ = nullptr;
    FoundEntries* foundEntries_ = nullptr;
    PlaylistRowDelegate* foundDelegate_ = nullptr;
    EntryFinder finder_;
    bool refindPending_ = false;

    QAction* acPlayItem = nullptr;
    QAction* acRemoveItem = nullptr;
    QAction* acCropFiles = nullptr;
    QAction* acRemoveAll = nullptr;
    QAction* acRemAllDead = nullptr;
    QAction* acRemovePhys = nullptr;
    QAction* acAddFiles = nullptr;
    QAction* acAddFolder = nullptr;
    QMenu* plMenu = nullptr;
    QMenu* AddMenu = nullptr;
    QMenu* RemMenu = nullptr;

    // A resize the window does itself where the platform cannot (no window manager).
    struct HandResize {
        ResizeZone zone = ResizeZone::None;
        QPoint pressGlobal;
        QRect startGeometry;
    };
    HandResize handResize_;
};

}  // namespace nebrik
