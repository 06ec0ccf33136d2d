#pragma once
// The playlist window: the playlist as a numbered list, playing and removing entries, saving the
// list, files dropped onto it, and the default playlist written when it goes at program end.
// Frameless; resized from its edges and corners. GUI thread only.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "playlist/window/ResizeZones.h"

class QAbstractButton;
class QAction;
class QItemSelectionModel;
class QListView;
class QMenu;

namespace nebrik {

class CaptionBar;
class PlaylistModel;
class PlaylistRowDelegate;

class PlaylistWindow : public QWidget {
    Q_OBJECT

public:
    // The model and its selection belong to the caller and must outlive the window (its
    // destructor writes the default playlist from the model).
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
    // Adds dropped files in the order given: "*.sap" tunes are added, "*.pla" playlists appended;
    // folders, other files and names that are no existing regular file are skipped. Nothing plays.
    void dropFiles(const QList<QByteArray>& fileNames);

    QListView* listView() const { return PList; }

Q_SIGNALS:
    // An entry was chosen to be played; the main window loads and starts it.
    void playEntry(const QByteArray& fileName);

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

    QAction* acPlayItem = nullptr;
    QAction* acRemoveItem = nullptr;
    QAction* acCropFiles = nullptr;
    QAction* acRemoveAll = nullptr;
    QAction* acRemAllDead = nullptr;
    QAction* acRemovePhys = nullptr;
    QMenu* plMenu = nullptr;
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
