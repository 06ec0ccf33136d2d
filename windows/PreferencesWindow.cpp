// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/PreferencesWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <algorithm>

#include "core/ApplicationTitle.h"
#include "display/CaptionBar.h"
#include "display/WindowFrame.h"
#include "playback/Settings.h"
#include "windows/FileTypesAtStart.h"
#include "windows/FileTypesRemoval.h"

namespace nebrik {
namespace {

// Where the window was laid out; it keeps any place it is dragged to while the program runs.
const QPoint kDesignPosition(318, 421);
const QRect kTreeRect(8, 24, 121, 249);
const QRect kCloseButtonRect(8, 280, 121, 25);
const QRect kPagesRect(136, 24, 302, 281);
// From here on the rectangles are relative to a page's group box, no longer to the window.
const QRect kRegisterRect(16, 24, 161, 41);
constexpr int kUnregisterGap = 8;     // between the register and the remove button
constexpr int kUnregisterWidth = 75;  // as wide as the dialogs' other small buttons
const QRect kSilenceRect(16, 24, 177, 17);
const QRect kJumpRect(16, 48, 137, 17);
const QRect kSongLengthRect(16, 72, 280, 17);
constexpr int kSongTimeGap = 4;  // between the jump box's caption and the song time field
const QSize kSongTimeSize(44, 19);
const QRect kSongTimeErrorRect(16, 96, 280, 30);
const QRect kAddOpenedRect(16, 130, 280, 17);
constexpr int kTreeIndent = 19;
constexpr int kControlFontPixels = 11;  // the size of the dialogs' small sans-serif face

// The values are indexes into the page stack, so their order must match the order of the addPage
// calls in buildPages; the tree nodes carry the same numbers.
enum Page { kFileTypesPage, kOptionsPage, kDisplayPage, kVisualizationPage };

// The layout was made for a narrow system font; with a wider one a control grows to show its
// whole caption, as far as its group box leaves room.
QRect fitted(const QWidget* control, const QRect& designed) {
    // The 4 keeps the control clear of the group box's right edge. At left 16 the room is 302 - 16
    // - 4 = 282: a box designed 177 wide whose hint is 200 becomes 200 wide, and one whose hint is
    // 300 stops at 282.
    const int room = kPagesRect.width() - designed.left() - 4;
    const int wanted = std::max(designed.width(), control->sizeHint().width());
    return {designed.topLeft(), QSize(std::min(wanted, room), designed.height())};
}

// Registers or removes the file types for this program's user; the choice also holds for the
// registration at start from then on.
FileTypesResult setUsersFileTypes(bool registered) {
    // The choice for the next start is written only once the file types themselves are done, so a
    // failure here leaves the stored choice as it was. A failed write is returned as the result
    // too, although the types have changed by then.
    const FileTypesResult done = registered ? RegisterFileTypes() : UnregisterFileTypes();
    if (!done.ok()) return done;
    return WriteRegisterAtStart(settingsFilePath(), registered);
}

}  // namespace

TNebrikConfig::TNebrikConfig(PlayerOptions& options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      options_(options),
      registerFileTypes_([] { return setUsersFileTypes(true); }),
      unregisterFileTypes_([] { return setUsersFileTypes(false); }) {
    setObjectName(QStringLiteral("TNebrikConfig"));
    // Builds every control before the constructor returns; the accessors below use the check boxes
    // without testing for null.
    FormCreate();
}

void TNebrikConfig::FormCreate() {
    setWindowTitle(QStringLiteral("Nebrik preferences"));
    setFixedSize(kClientWidth, kClientHeight);
    QFont controls = font();
    controls.setPixelSize(kControlFontPixels);
    controls.setStretch(QFont::Condensed);
    // Set before any control is built: the children take over this font, and fitted() measures
    // their captions with it.
    setFont(controls);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    move(kDesignPosition);
    buildHeader();
    buildTree();
    buildPages();
    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(kCloseButtonRect);
    connect(Button1, &QPushButton::clicked, this, &TNebrikConfig::Button1Click);
}

void TNebrikConfig::buildHeader() {
    Header = new CaptionBar(this);
    Header->setObjectName(QStringLiteral("Header"));
    // Takes the caption from the window title, which FormCreate must therefore set before it calls
    // this.
    Header->setText(windowTitle());
    Header->setTextAlignment(CaptionBar::TextAlignment::ElideEnd);
    Header->setGeometry(0, 0, kClientWidth, CaptionBar::kDefaultHeight);
    CloseB = Header->addButton(QStringLiteral("X"));
    CloseB->setObjectName(QStringLiteral("CloseB"));
    connect(CloseB, &QAbstractButton::clicked, this, &TNebrikConfig::CloseBClick);
}

// The tree is the page selector: every node carries its page's index, and nothing folds away.
void TNebrikConfig::buildTree() {
    tvConfig = new QTreeWidget(this);
    tvConfig->setObjectName(QStringLiteral("tvConfig"));
    tvConfig->setGeometry(kTreeRect);
    tvConfig->setHeaderHidden(true);
    tvConfig->setIndentation(kTreeIndent);
    tvConfig->setRootIsDecorated(false);
    tvConfig->setItemsExpandable(false);
    tvConfig->setExpandsOnDoubleClick(false);
    tvConfig->clear();
    const auto node = [](const QString& text, int page) {
        auto* item = new QTreeWidgetItem(QStringList{text});
        // tvConfigChange reads the page back from this same column and role.
        item->setData(0, Qt::UserRole, page);
        return item;
    };
    QTreeWidgetItem* fileTypes = node(QStringLiteral("File types"), kFileTypesPage);
    QTreeWidgetItem* options = node(QStringLiteral("Options"), kOptionsPage);
    tvConfig->addTopLevelItem(fileTypes);
    tvConfig->addTopLevelItem(options);
    options->addChild(node(QStringLiteral("Display"), kDisplayPage));
    options->addChild(node(QStringLiteral("Visualization"), kVisualizationPage));
    // Comes after the children are added, since it opens only the nodes that exist by now.
    tvConfig->expandAll();
    // Selected before the signal is connected: the page stack is not built yet, and tvConfigChange
    // would use it. buildPages sets the matching first page itself.
    tvConfig->setCurrentItem(fileTypes);
    connect(tvConfig, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { tvConfigChange(current); });
    // The settings above only keep the user from folding a node; a collapse made by code still
    // arrives here and is undone.
    connect(tvConfig, &QTreeWidget::itemCollapsed, this, &TNebrikConfig::tvConfigCollapsing);
}

// Appends a page to the stack, so the order of calls decides its index. With a group title it
// returns the group box, which fills the page and is the parent for its controls; with an empty
// title the page stays bare and the result is null.
QGroupBox* TNebrikConfig::addPage(const char* name, const QString& groupTitle) {
    auto* page = new QWidget(nb);
    page->setObjectName(QLatin1String(name));
    nb->addWidget(page);
    if (groupTitle.isEmpty()) return nullptr;
    auto* group = new QGroupBox(groupTitle, page);
    group->setGeometry(0, 0, kPagesRect.width(), kPagesRect.height());
    return group;
}

void TNebrikConfig::buildPages() {
    nb = new QStackedWidget(this);
    nb->setObjectName(QStringLiteral("nb"));
    nb->setGeometry(kPagesRect);

    QGroupBox* fileTypes = addPage("FileTypes", QStringLiteral(" File type setup "));
    btnRegister = new QPushButton(QStringLiteral("Register sap and pla extension"), fileTypes);
    btnRegister->setObjectName(QStringLiteral("btnRegister"));
    // The caption must already be set here, because fitted() asks the button for its size hint.
    btnRegister->setGeometry(fitted(btnRegister, kRegisterRect));
    connect(btnRegister, &QPushButton::clicked, this, &TNebrikConfig::btnRegisterClick);
    btnUnregister = new QPushButton(QStringLiteral("Remove"), fileTypes);
    btnUnregister->setObjectName(QStringLiteral("btnUnregister"));
    // The remove button is placed from the width the register button really got. QRect::right() is
    // left + width - 1, hence the + 1 below: at the designed width of 161 it is 176, and the
    // remove button starts at 176 + 1 + 8 = 185.
    const QRect registered = btnRegister->geometry();
    btnUnregister->setGeometry(
        fitted(btnUnregister, QRect(registered.right() + 1 + kUnregisterGap, registered.top(),
                                    kUnregisterWidth, registered.height())));
    connect(btnUnregister, &QPushButton::clicked, this, &TNebrikConfig::btnUnregisterClick);

    QGroupBox* options = addPage("Options", QStringLiteral(" Options "));
    const auto checkBox = [options](const char* name, const QString& caption, const QRect& at) {
        auto* box = new QCheckBox(caption, options);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(fitted(box, at));
        return box;
    };
    cbSilenceDetection = checkBox("cbSilenceDetection",
                                  QStringLiteral("silence detection (experimental)"), kSilenceRect);
    cbJumpToNextSong =
        checkBox("cbJumpToNextSong", QStringLiteral("jump to next song after :"), kJumpRect);
    cbUseSongLength = checkBox("cbUseSongLength",
                               QStringLiteral("use the song's own length when the file gives one"),
                               kSongLengthRect);
    cbAddOpenedFiles =
        checkBox("cbAddOpenedFiles",
                 QStringLiteral("add files opened from outside to the playlist"), kAddOpenedRect);
    cbAddOpenedFiles->setEnabled(false);  // until it is told where the option lives
    // Both calls need the boxes made above: the first fills and connects them, the second places
    // the time field beside the jump box.
    bindOptionBoxes();
    buildSongTimeField(options);

    QGroupBox* display = addPage("Display", QStringLiteral(" Playlist "));
    cbShowAuthorAndTitle = new QCheckBox(QStringLiteral("show author and title"), display);
    cbShowAuthorAndTitle->setObjectName(QStringLiteral("cbShowAuthorAndTitle"));
    cbShowAuthorAndTitle->setGeometry(fitted(cbShowAuthorAndTitle, kSilenceRect));
    // Checked before the connection is made, so showing the stored value neither writes it back
    // nor emits the change signal.
    cbShowAuthorAndTitle->setChecked(options_.showAuthorAndTitle());
    connect(cbShowAuthorAndTitle, &QCheckBox::toggled, this, [this](bool on) {
        // The option is stored before the signal goes out, so a receiver that reads the options
        // finds the new value.
        options_.setShowAuthorAndTitle(on);
        Q_EMIT showAuthorAndTitleChanged(on);
    });
    addPage("Visualization", {});
    // Must agree with the node buildTree selected, as no signal brought the two together.
    nb->setCurrentIndex(kFileTypesPage);
}

// Shows the stored options first and connects afterwards, so filling the boxes writes nothing.
// From then on each toggle goes straight into the options; there is no separate step to apply or
// cancel.
void TNebrikConfig::bindOptionBoxes() {
    cbSilenceDetection->setChecked(options_.silenceDetection());
    cbJumpToNextSong->setChecked(options_.jumpToNextSong());
    cbUseSongLength->setChecked(options_.useSongLength());
    connect(cbSilenceDetection, &QCheckBox::toggled, this,
            [this](bool on) { options_.setSilenceDetection(on); });
    connect(cbJumpToNextSong, &QCheckBox::toggled, this,
            [this](bool on) { options_.setJumpToNextSong(on); });
    connect(cbUseSongLength, &QCheckBox::toggled, this,
            [this](bool on) { options_.setUseSongLength(on); });
}

void TNebrikConfig::buildSongTimeField(QWidget* page) {
    edSongTime = new QLineEdit(page);
    edSongTime->setObjectName(QStringLiteral("edSongTime"));
    // Follows the jump box's fitted width, not its designed one. At 137 wide the box ends at 152,
    // so the field starts at 152 + 1 + 4 = 157. It is 19 high against the box's 17 and starts one
    // pixel higher, which centres it on the box.
    const QRect jump = cbJumpToNextSong->geometry();
    edSongTime->setGeometry(
        QRect(QPoint(jump.right() + 1 + kSongTimeGap, jump.top() - 1), kSongTimeSize));
    edSongTime->setMaxLength(5);
    edSongTime->setPlaceholderText(QStringLiteral("m:ss"));
    edSongTime->setEnabled(false);  // until it has a song time to show
    lbSongTimeError = new QLabel(page);
    lbSongTimeError->setObjectName(QStringLiteral("lbSongTimeError"));
    lbSongTimeError->setGeometry(kSongTimeErrorRect);
    lbSongTimeError->setWordWrap(true);
    lbSongTimeError->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbSongTimeError->setStyleSheet(QStringLiteral("color: #a00000;"));
    lbSongTimeError->hide();
    // editingFinished comes on Return or when the field loses the focus, so a half-typed time is
    // not checked at every key.
    connect(edSongTime, &QLineEdit::editingFinished, this, &TNebrikConfig::edSongTimeExit);
}

void TNebrikConfig::setAddOpenedFilesAccess(bool current, std::function<void(bool)> set) {
    cbAddOpenedFiles->setChecked(current);
    // Without a setter the box still shows the given value but cannot be changed. This test has to
    // come before the setter is moved away below.
    cbAddOpenedFiles->setEnabled(static_cast<bool>(set));
    // Drops the setter of an earlier call, so that a toggle reaches only the latest one.
    disconnect(cbAddOpenedFiles, &QCheckBox::toggled, this, nullptr);
    if (set) connect(cbAddOpenedFiles, &QCheckBox::toggled, this, std::move(set));
}

bool TNebrikConfig::addOpenedFiles() const { return cbAddOpenedFiles->isChecked(); }

void TNebrikConfig::setSongTimeAccess(std::function<double()> current,
                                      std::function<void(double)> set) {
    currentSongTime_ = std::move(current);
    setSongTime_ = std::move(set);
    // Editing needs both functions; with only the getter the field shows the time but stays
    // disabled.
    edSongTime->setEnabled(currentSongTime_ && setSongTime_);
    showSongTime();
}

// Overwrites whatever stands in the field with the current song time and takes away the error that
// belonged to the old text. Without a getter it leaves both alone.
void TNebrikConfig::showSongTime() {
    if (!currentSongTime_) return;
    edSongTime->setText(QString::fromStdString(FormatSongTime(currentSongTime_())));
    lbSongTimeError->hide();
}

void TNebrikConfig::edSongTimeExit() {
    if (!setSongTime_) return;
    const SongTimeResult parsed = ParseSongTime(edSongTime->text().trimmed().toStdString());
    if (!parsed.ok()) {
        // A time that cannot be parsed stays in the field to be corrected, with the reason below
        // it; the setter is not called, so the song time in use is kept.
        lbSongTimeError->setText(QString::fromStdString(parsed.error));
        lbSongTimeError->show();
        return;
    }
    setSongTime_(parsed.days);
    // Reads the time back through the getter, so the field shows the value now in force in its
    // standard form, and an earlier error disappears.
    showSongTime();
}

void TNebrikConfig::tvConfigChange(QTreeWidgetItem* node) {
    // Qt reports a null current item when the tree is left without one; the page shown then stays.
    if (node == nullptr) return;
    nb->setCurrentIndex(node->data(0, Qt::UserRole).toInt());
}

void TNebrikConfig::tvConfigCollapsing(QTreeWidgetItem* node) { tvConfig->expandItem(node); }

// Nothing reports success: the window stays as it is. A failure names the piece that could not
// be written (or removed); the pieces done before it stay so.
void TNebrikConfig::btnRegisterClick() { runFileTypesAction(registerFileTypes_); }

void TNebrikConfig::btnUnregisterClick() { runFileTypesAction(unregisterFileTypes_); }

// Runs the action to its end on the GUI thread and shows its error, if there is one, in a modal
// box over this window.
void TNebrikConfig::runFileTypesAction(const std::function<FileTypesResult()>& action) {
    const FileTypesResult result = action();
    if (!result.ok()) QMessageBox::critical(this, applicationTitle(), result.error);
}

void TNebrikConfig::showAndRaise() {
    // Refreshes the time only when the window was hidden, as it may have changed meanwhile. In a
    // window that is already open this would wipe out a time being typed.
    if (!isVisible()) showSongTime();
    show();
    raise();
    activateWindow();
}

void TNebrikConfig::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Drawn after the base class has painted; the child controls paint later, on top of the frame.
    QPainter painter(this);
    DrawWindowFrame(painter, size());
}

// These read the check boxes and not the options, so a value changed in the options elsewhere does
// not show here.
bool TNebrikConfig::jumpToNextSong() const { return cbJumpToNextSong->isChecked(); }
bool TNebrikConfig::silenceDetection() const { return cbSilenceDetection->isChecked(); }
bool TNebrikConfig::useSongLength() const { return cbUseSongLength->isChecked(); }
// Setting a box goes the same way as a click: a real change emits toggled, which stores the
// option, and setting the value it already has does nothing.
void TNebrikConfig::setJumpToNextSong(bool on) { cbJumpToNextSong->setChecked(on); }
void TNebrikConfig::setSilenceDetection(bool on) { cbSilenceDetection->setChecked(on); }
void TNebrikConfig::setUseSongLength(bool on) { cbUseSongLength->setChecked(on); }
bool TNebrikConfig::showAuthorAndTitle() const { return cbShowAuthorAndTitle->isChecked(); }
// A real change also emits showAuthorAndTitleChanged, through the connection made in buildPages.
void TNebrikConfig::setShowAuthorAndTitle(bool on) { cbShowAuthorAndTitle->setChecked(on); }

}  // namespace nebrik
