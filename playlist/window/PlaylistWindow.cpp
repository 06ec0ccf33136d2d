// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/window/PlaylistWindow.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWindow>

#include "core/ApplicationTitle.h"
#include "core/ProgramPaths.h"
#include "display/CaptionBar.h"
#include "display/PixelFont.h"
#include "playlist/DroppedFiles.h"
#include "playlist/EntryLengths.h"
#include "playlist/FolderIntake.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistModel.h"
#include "playlist/window/ListScrollBar.h"
#include "playlist/window/PlaylistRowDelegate.h"

namespace nebrik {
namespace {

// Builds the playlist window and turns clicks, shortcuts, menu choices and drops into calls on the
// playlist model. The constructor runs FormCreate, which creates the children once; layoutChildren
// then places them again after every resize. Commands read the selection shared with the caller
// and hand rows to the model, while an entry to be played leaves through the playEntry signal.
// Double clicks and tooltips on the lists arrive through eventFilter. The mouse handlers for the
// window's own border share handResize_: a press fills it, moves follow it and the release clears
// it.
constexpr QColor kWindowColor{75, 75, 75};
constexpr QPoint kDesignPosition{308, 387};
// Below the list: a 2-pixel gap, then the button strip, which leaves a gap at the right.
constexpr int kListBottomGapPx = 45;
constexpr int kPanelHeightPx = 25;
constexpr int kPanelRightGapPx = 15;
constexpr QSize kPanelButtonSize{23, 21};
constexpr int kPanelButtonTopPx = 2;
constexpr int kAddButtonX = 5;
constexpr int kRemButtonX = 32;
// The buttons keep fixed places however wide the window is. "SAV" covers x 221 to 243, which still
// fits at the minimum width: 270 less two borders of 2 and the gap of 15 leaves a strip of 251.
constexpr int kSavButtonX = 221;

// The flat buttons of the strip: their caption on the button face, a thin bevel while the mouse
// is over them (raised) or holds them down (sunken).
class PanelButton : public QAbstractButton {
public:
    static constexpr QColor kFace{212, 208, 200};
    static constexpr QColor kText{0, 0, 0};

    // Without a focus policy a click leaves the keyboard focus where it was, for example in the
    // list. WA_Hover makes Qt repaint the button when the mouse enters or leaves, which the bevel
    // in paintEvent relies on.
    PanelButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
        setText(caption);
        setFont(PixelFont());
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setFixedSize(kPanelButtonSize);
    }
    QSize sizeHint() const override { return kPanelButtonSize; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect box = rect();
        painter.fillRect(box, kFace);
        const bool sunken = isDown();
        if (sunken || underMouse()) {
            const QColor light(255, 255, 255), dark(128, 128, 128);
            // Raised and sunken differ only in which side gets the light colour. The bottom and
            // right lines are painted last, so they own the two corners they share with the top
            // and left lines.
            const QColor topLeft = sunken ? dark : light, bottomRight = sunken ? light : dark;
            painter.fillRect(box.left(), box.top(), box.width(), 1, topLeft);
            painter.fillRect(box.left(), box.top(), 1, box.height(), topLeft);
            painter.fillRect(box.left(), box.bottom(), box.width(), 1, bottomRight);
            painter.fillRect(box.right(), box.top(), 1, box.height(), bottomRight);
        }
        painter.setFont(font());
        painter.setPen(kText);
        DrawPixelText(painter, sunken ? box.translated(1, 1) : box, Qt::AlignCenter, text());
    }
};

}  // namespace

// Both references are only stored, never owned. Qt::Window keeps this a separate top-level window
// even when a parent is given, and the parent still deletes it.
PlaylistWindow::PlaylistWindow(PlaylistModel& model, QItemSelectionModel& selection,
                               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), model_(model), selection_(selection) {
    setObjectName(QStringLiteral("TNebrik_PlayList"));
    FormCreate();
}

// The order matters: buildHeader copies the window title, buildMenus needs the actions made by
// buildActions, and layoutChildren touches all the children, so it comes last. The early resize is
// harmless because Qt holds back the resize event of a hidden widget until it is shown.
void PlaylistWindow::FormCreate() {
    setWindowTitle(QStringLiteral(" play list"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kWindowColor);
    setPalette(palette);
    setAutoFillBackground(true);
    // The minimum counts the borders while kClientWidth does not: the window starts 274 wide (270
    // + 2 * 2) and can shrink to 270, leaving 266 for the children.
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kClientWidth + 2 * kBorderPx, kClientHeight + 2 * kBorderPx);
    move(kDesignPosition);
    // Lets mouseMoveEvent arrive with no button held, so the cursor can show the resize zone
    // before a press.
    setMouseTracking(true);
    setAcceptDrops(true);
    buildHeader();
    buildList();
    buildActions();
    buildMenus();
    buildPanel();
    buildFind();
    layoutChildren();
}

void PlaylistWindow::buildHeader() {
    Header = new CaptionBar(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setText(windowTitle());
    Header->setTextAlignment(CaptionBar::TextAlignment::Centre);
    // A child without its own cursor inherits the window's, which mouseMoveEvent changes to resize
    // shapes. The strip and the list's viewport set theirs for the same reason.
    Header->setCursor(Qt::ArrowCursor);
    SpeedButton1 = Header->addButton(QStringLiteral("X"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // "X" only hides: the window lives until the program ends.
    connect(SpeedButton1, &QAbstractButton::clicked, this, &QWidget::hide);
}

void PlaylistWindow::buildList() {
    PList = new QListView(this);
    PList->setObjectName(QStringLiteral("PList"));
    PList->setModel(&model_);
    // Has to follow setModel, which installs a new selection model of its own and would replace
    // this one. The selection must also be built on model_, or Qt refuses it.
    PList->setSelectionModel(&selection_);
    // The view does not take ownership of a delegate set on it, so the parent given here is what
    // deletes it.
    rowDelegate_ = new PlaylistRowDelegate(PList);
    PList->setItemDelegate(rowDelegate_);
    // Lets the view measure one row and reuse the result. This holds because the delegate's
    // sizeHint is the same for every row.
    PList->setUniformItemSizes(true);
    PList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PList->setSelectionBehavior(QAbstractItemView::SelectRows);
    PList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PList->setFrameShape(QFrame::NoFrame);
    PList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleListScrollBar(*PList->verticalScrollBar());
    QPalette palette = PList->palette();
    palette.setColor(QPalette::Base, kPlaylistBackground);
    palette.setColor(QPalette::Text, kPlaylistText);
    PList->setPalette(palette);
    PList->viewport()->setCursor(Qt::PointingHandCursor);
    PList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sits on the viewport because a scroll area's mouse and tooltip events go there,
    // not to the view itself.
    PList->viewport()->installEventFilter(this);
    // The position comes in viewport coordinates, hence the mapping through the viewport. plMenu
    // is still null here; the lambda reads it only when a menu is asked for.
    connect(PList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { plMenu->popup(PList->viewport()->mapToGlobal(pos)); });
}

// Each action is added to the window itself, not just to a menu, so that its shortcut has a widget
// to work in. The context limits the shortcuts to times when the focus is in this window or one of
// its children.
void PlaylistWindow::buildActions() {
    auto action = [this](const char* name, const QString& caption) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    acPlayItem = action("acPlayItem", QStringLiteral("Play item"));
    // Qt tells the keypad's Enter from the main Return key, so both are listed.
    acPlayItem->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    connect(acPlayItem, &QAction::triggered, this, &PlaylistWindow::acPlayItemExecute);
    acRemoveItem = action("acRemoveItem", QStringLiteral("Remove item(s)"));
    acRemoveItem->setShortcut(QKeySequence(Qt::Key_Delete));
    connect(acRemoveItem, &QAction::triggered, this, &PlaylistWindow::acRemoveItemExecute);
    acRemoveAll = action("acRemoveAll", QStringLiteral("Remove all"));
    connect(acRemoveAll, &QAction::triggered, this, &PlaylistWindow::acRemoveAllExecute);
    acCropFiles = action("acCropFiles", QStringLiteral("Crop files"));
    acCropFiles->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(acCropFiles, &QAction::triggered, this, &PlaylistWindow::acCropFilesExecute);
    acRemAllDead = action("acRemAllDead", QStringLiteral("Remove all Dead files"));
    connect(acRemAllDead, &QAction::triggered, this, &PlaylistWindow::acRemAllDeadExecute);
    acRemovePhys = action("acRemovePhys", QStringLiteral("Physicaly remove selected file(s)"));
    connect(acRemovePhys, &QAction::triggered, this, &PlaylistWindow::acRemovePhysExecute);
    acAddFiles = action("acAddFiles", QStringLiteral("Add files\u2026"));
    connect(acAddFiles, &QAction::triggered, this, &PlaylistWindow::acAddFilesExecute);
    acAddFolder = action("acAddFolder", QStringLiteral("Add folder\u2026"));
    connect(acAddFolder, &QAction::triggered, this, &PlaylistWindow::acAddFolderExecute);
}

// The menus share the action objects: "Crop files" stands in two of them and has a shortcut, yet
// triggers one connection. The action pointers must be set before this runs.
void PlaylistWindow::buildMenus() {
    plMenu = new QMenu(this);
    plMenu->setObjectName(QStringLiteral("plMenu"));
    plMenu->addAction(acPlayItem);
    plMenu->addSeparator();
    plMenu->addAction(acRemoveItem);
    plMenu->addAction(acCropFiles);

    RemMenu = new QMenu(this);
    RemMenu->setObjectName(QStringLiteral("RemMenu"));
    RemMenu->addAction(acRemAllDead);
    RemMenu->addAction(acRemovePhys);
    RemMenu->addSeparator();
    RemMenu->addAction(acRemoveAll);
    RemMenu->addAction(acCropFiles);

    AddMenu = new QMenu(this);
    AddMenu->setObjectName(QStringLiteral("AddMenu"));
    AddMenu->addAction(acAddFiles);
    AddMenu->addAction(acAddFolder);
}

void PlaylistWindow::buildPanel() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setCursor(Qt::ArrowCursor);
    auto button = [this](const char* name, const QString& caption, int x) {
        auto* b = new PanelButton(caption, Panel1);
        b->setObjectName(QLatin1String(name));
        b->move(x, kPanelButtonTopPx);
        return b;
    };
    SpeedButton2 = button("SpeedButton2", QStringLiteral("ADD"), kAddButtonX);
    SpeedButton3 = button("SpeedButton3", QStringLiteral("REM"), kRemButtonX);
    SpeedButton4 = button("SpeedButton4", QStringLiteral("SAV"), kSavButtonX);
    connect(SpeedButton2, &QAbstractButton::clicked, this, &PlaylistWindow::SpeedButton2Click);
    connect(SpeedButton3, &QAbstractButton::clicked, this, &PlaylistWindow::SpeedButton3Click);
    buildIntakeStatus();
    connect(SpeedButton4, &QAbstractButton::clicked, this, &PlaylistWindow::SpeedButton4Click);
}

// The caption bar spans the top, the list takes what the bar and the button strip leave, and
// the strip keeps to the bottom with a gap at its right end.
void PlaylistWindow::layoutChildren() {
    // At the starting size of 274 by 482 this gives a client area of 270 by 478 at (2, 2). The
    // uncovered border is where the window itself gets the presses that resize it.
    const QRect client = rect().adjusted(kBorderPx, kBorderPx, -kBorderPx, -kBorderPx);
    Header->setGeometry(client.left(), client.top(), client.width(), CaptionBar::kDefaultHeight);
    // The 45 pixels come off the whole client height, so they make up for the caption bar above
    // the list as well as the gap and strip below it: 478 - 45 gives a list 433 high.
    PList->setGeometry(client.left(), client.top() + CaptionBar::kDefaultHeight, client.width(),
                       std::max(0, client.height() - kListBottomGapPx));
    // QRect::bottom() is the last row inside, so 1 is added before subtracting the height. With a
    // client bottom of 479 the strip starts at 455 and ends exactly at 479.
    Panel1->setGeometry(client.left(), client.bottom() + 1 - kPanelHeightPx,
                        std::max(0, client.width() - kPanelRightGapPx), kPanelHeightPx);
    // Comes after the list is placed, because the find box is laid out within the list's new area.
    layoutFind(PList->geometry());
}

void PlaylistWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

// The whole viewport is repainted because two rows can change colour: the new current entry and
// the one that was current before. No signal goes out when the model returns nothing or an empty
// name.
void PlaylistWindow::acPlayItemExecute() {
    const std::optional<QByteArray> chosen =
        model_.ChooseEntry(false, PlaylistModel::topmostRowOf(selection_.selection()));
    PList->viewport()->update();
    if (chosen && !chosen->isEmpty()) Q_EMIT playEntry(*chosen);
}

// The delegates only store the flag, so both views need a repaint. Keep the two in step:
// showTitles() asks only the main list's delegate. Row heights do not depend on the flag, so no
// new layout is needed.
void PlaylistWindow::setShowTitles(bool on) {
    rowDelegate_->setShowTitles(on);
    foundDelegate_->setShowTitles(on);
    PList->viewport()->update();
    foundView_->viewport()->update();
}

bool PlaylistWindow::showTitles() const { return rowDelegate_->showTitles(); }

// The row's own tooltip (its whole file name) over a row, and below it, or alone over the empty
// part, how many entries the list holds and how long they play.
bool PlaylistWindow::showListToolTip(QHelpEvent& event) {
    // While the narrowed list is shown, the position belongs to its viewport, so the row must be
    // looked up there.
    const QListView* view = foundView_->isVisible() ? foundView_ : PList;
    const QModelIndex index = view->indexAt(event.pos());
    const PlaylistModel::KnownLength known = model_.TotalKnownLength();
    QString text = playlistSummaryText(model_.Count(), known.ms, known.entries);
    if (index.isValid()) text = index.data(Qt::ToolTipRole).toString() + u'\n' + text;
    // The rectangle makes the tip vanish when the mouse leaves the row. Over the empty part the
    // index is invalid and the rectangle empty, which sets no such limit.
    QToolTip::showText(event.globalPos(), text, view->viewport(), view->visualRect(index));
    // Marks the event as handled, so the view does not go on to show its own tooltip.
    return true;
}

void PlaylistWindow::acRemoveItemExecute() {
    model_.RemoveSelectedEntries(PlaylistModel::rowsOf(selection_.selection()));
}

void PlaylistWindow::acRemoveAllExecute() { model_.ClearPlaylist(); }

// popup returns at once; the chosen action runs later through its own triggered connection.
void PlaylistWindow::SpeedButton3Click() { RemMenu->popup(QCursor::pos()); }

void PlaylistWindow::SpeedButton4Click() {
    // Qt's own dialog, so that it behaves the same on every desktop and under test.
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added only when the typed name has no suffix: "list" becomes "list.pla", "list.txt" stays as
    // it is.
    dialog.setDefaultSuffix(QStringLiteral("pla"));
    dialog.setDirectory(programDataDir());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QByteArray fileName = QFile::encodeName(dialog.selectedFiles().first());
    const PlaylistSave saved = SavePlaylist(model_, fileName);
    // A successful save can still have left entries out, so it has its own warning, separate from
    // the error of a failed one.
    if (!saved)
        QMessageBox::critical(this, applicationTitle(), saved.error);
    else if (!saved.leftOut.isEmpty())
        QMessageBox::warning(this, applicationTitle(), LeftOutMessage(saved.leftOut));
}

// Problems go to the log, not to a message box. The text is passed as an argument to "%s", so a
// percent sign in a file name is not read as a format. folderIntake_ may be null here.
void PlaylistWindow::dropFiles(const QList<QByteArray>& fileNames) {
    for (const QString& problem : takeDrop(fileNames, model_, folderIntake_))
        qWarning("nebrik: %s", qUtf8Printable(problem));
}

// Qt delivers moves and the drop only if the enter event was accepted. Any URL is enough at this
// stage; dropEvent picks out the local files.
void PlaylistWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PlaylistWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Web addresses among the URLs are skipped, and the local paths are converted to the byte form in
// which file names are passed on. With no local file dropFiles gets an empty list.
void PlaylistWindow::dropEvent(QDropEvent* event) {
    QList<QByteArray> names;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) names.append(QFile::encodeName(url.toLocalFile()));
    dropFiles(names);
    event->acceptProposedAction();
}

// A double click anywhere on the list plays, as "Play item" does: on a row that row (the first
// click selected it), on the empty part nothing, which also drops the current highlight.
bool PlaylistWindow::eventFilter(QObject* watched, QEvent* event) {
    // The event type is tested before foundView_ is used: the filter is active from buildList on,
    // while foundView_ starts out null.
    if (event->type() == QEvent::ToolTip &&
        (watched == PList->viewport() || watched == foundView_->viewport()))
        return showListToolTip(*static_cast<QHelpEvent*>(event));
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The event is not consumed and still reaches the view. The narrowed list differs from the
        // main one: a double click on its empty part does nothing.
        if (watched == PList->viewport()) acPlayItemExecute();
        if (watched == foundView_->viewport() &&
            foundView_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid())
            playFound();
    }
    return QWidget::eventFilter(watched, event);
}

// Presses on the window's own surface (its border and the gaps between the children) resize it
// from the zone they fall in. The platform does it where it can; otherwise the window follows the
// mouse itself.
void PlaylistWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const ResizeZone zone = resizeZoneAt(pos.x(), pos.y(), width(), height());
    if (event->button() != Qt::LeftButton || zone == ResizeZone::None) {
        QWidget::mousePressEvent(event);
        return;
    }
    QWindow* window = windowHandle();
    // When the platform takes over the drag, handResize_ keeps zone None, so the move and release
    // handlers stay out of its way. The handle is null until the native window exists.
    if (window != nullptr && window->startSystemResize(edgesOf(zone))) return;
    // Global coordinates are needed because dragging the left or top edge moves the window's
    // origin, and with it every local position.
    handResize_ = {zone, event->globalPosition().toPoint(), geometry()};
    event->accept();
}

// During a resize by hand the cursor keeps the shape of the zone where the drag began, even if the
// pointer drifts over another zone.
void PlaylistWindow::mouseMoveEvent(QMouseEvent* event) {
    if (handResize_.zone != ResizeZone::None) {
        resizeByHand(event->globalPosition().toPoint());
        return;
    }
    const QPoint pos = event->position().toPoint();
    setCursor(cursorOf(resizeZoneAt(pos.x(), pos.y(), width(), height())));
    QWidget::mouseMoveEvent(event);
}

// The release point is applied as well, since it may differ from that of the last move. Clearing
// the zone then ends the resize; releasing another button meanwhile does not.
void PlaylistWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (handResize_.zone != ResizeZone::None && event->button() == Qt::LeftButton) {
        resizeByHand(event->globalPosition().toPoint());
        handResize_ = {};
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// The pointer can leave the window in mid-drag, for instance once the minimum size stops the edge,
// and the resize cursor should last until the release.
void PlaylistWindow::leaveEvent(QEvent* event) {
    if (handResize_.zone == ResizeZone::None) unsetCursor();
    QWidget::leaveEvent(event);
}

// Works from the geometry at the press and the total distance, not from step to step. After a drag
// beyond the minimum and back, the edge therefore meets the pointer again without drift.
void PlaylistWindow::resizeByHand(const QPoint& globalPos) {
    setGeometry(resizedGeometry(handResize_.startGeometry, handResize_.zone,
                                globalPos - handResize_.pressGlobal, minimumSize()));
}

}  // namespace nebrik
