// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preferences window: the option check boxes, which show the player's options and set them
// as they are clicked, and the buttons that register the file types and remove them again. Created
// hidden at start-up and only ever hidden again. GUI thread only.
#include <QWidget>
#include <functional>

#include "playback/PlayerOptions.h"
#include "windows/FileTypes.h"

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace nebrik {

class CaptionBar;

class TNebrikConfig : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 442;
    static constexpr int kClientHeight = 313;

    // The boxes start as `options` has them and set them from then on; `options` must outlive the
    // window.
    explicit TNebrikConfig(PlayerOptions& options, QWidget* parent = nullptr);

    // Shows the window without blocking the others, or brings it forward when it is shown.
    void showAndRaise();
    // What the register button runs; by default RegisterFileTypes() for this program, after
    // which it registers at every start again.
    void setRegisterFileTypes(std::function<FileTypesResult()> action) {
        registerFileTypes_ = std::move(action);
    }
    // What the remove button runs; by default UnregisterFileTypes() for this program, after
    // which it no longer registers at start.
    void setUnregisterFileTypes(std::function<FileTypesResult()> action) {
        unregisterFileTypes_ = std::move(action);
    }

    // What the boxes show; setting one ticks its box, which sets the option.
    bool jumpToNextSong() const;
    bool silenceDetection() const;
    bool useSongLength() const;
    void setJumpToNextSong(bool on);
    void setSilenceDetection(bool on);
    void setUseSongLength(bool on);
    // On the Display page: the playlist's rows read "N. Author - Title" with the length.
    bool showAuthorAndTitle() const;
    void setShowAuthorAndTitle(bool on);

    // The song time field beside "jump to next song after :" shows `current()` whenever the
    // window opens; an m:ss typed there (Enter, or the focus leaving it) goes to `set` at once,
    // and anything else is refused in place with the reason, the song time left as it was.
    void setSongTimeAccess(std::function<double()> current, std::function<void(double)> set);
    // "add files opened from outside to the playlist": shows `current`; a tick goes to `set`.
    void setAddOpenedFilesAccess(bool current, std::function<void(bool)> set);
    bool addOpenedFiles() const;

    CaptionBar* Header = nullptr;
    QAbstractButton* CloseB = nullptr;
    QTreeWidget* tvConfig = nullptr;
    QPushButton* Button1 = nullptr;
    QStackedWidget* nb = nullptr;
    QPushButton* btnRegister = nullptr;
    QPushButton* btnUnregister = nullptr;
    QCheckBox* cbSilenceDetection = nullptr;
    QCheckBox* cbJumpToNextSong = nullptr;
    QCheckBox* cbUseSongLength = nullptr;
    QCheckBox* cbAddOpenedFiles = nullptr;
    QCheckBox* cbShowAuthorAndTitle = nullptr;
    QLineEdit* edSongTime = nullptr;
    QLabel* lbSongTimeError = nullptr;

Q_SIGNALS:
    // "show author and title" was ticked or cleared (the option is set already).
    void showAuthorAndTitleChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate();
    void buildHeader();
    void buildTree();
    void buildPages();
    QGroupBox* addPage(const char* name, const QString& groupTitle);
    void bindOptionBoxes();
    void tvConfigChange(QTreeWidgetItem* node);
    void tvConfigCollapsing(QTreeWidgetItem* node);
    void CloseBClick() { hide(); }
    void Button1Click() { hide(); }
    void btnRegisterClick();
    void btnUnregisterClick();
    void runFileTypesAction(const std::function<FileTypesResult()>& action);
    void buildSongTimeField(QWidget* page);
    void showSongTime();
    void edSongTimeExit();

    PlayerOptions& options_;
    std::function<FileTypesResult()> registerFileTypes_;
    std::function<FileTypesResult()> unregisterFileTypes_;
    std::function<double()> currentSongTime_;
    std::function<void(double)> setSongTime_;
};

}  // namespace nebrik
