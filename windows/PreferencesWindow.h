#pragma once
// The preferences window: the option check boxes, which are the options themselves (the song
// timer and the settings file read and set them here), and the button that registers the file
// types. Created hidden at start-up and only ever hidden again, so the boxes keep their states
// for the whole run. GUI thread only.
#include <QWidget>
#include <functional>

#include "playback/PlayerOptions.h"
#include "windows/FileTypes.h"

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace nebrik {

class CaptionBar;

class TNebrikConfig : public QWidget, public PlayerOptions {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 442;
    static constexpr int kClientHeight = 313;

    explicit TNebrikConfig(QWidget* parent = nullptr);

    // Shows the window without blocking the others, or brings it forward when it is shown.
    void showAndRaise();
    // What the register button runs; by default RegisterFileTypes() for this program.
    void setRegisterFileTypes(std::function<FileTypesResult()> action) {
        registerFileTypes_ = std::move(action);
    }

    bool jumpToNextSong() const override;
    bool silenceDetection() const override;
    bool useSongLength() const override;
    void setJumpToNextSong(bool on) override;
    void setSilenceDetection(bool on) override;
    void setUseSongLength(bool on) override;

    CaptionBar* Header = nullptr;
    QAbstractButton* CloseB = nullptr;
    QTreeWidget* tvConfig = nullptr;
    QPushButton* Button1 = nullptr;
    QStackedWidget* nb = nullptr;
    QPushButton* btnRegister = nullptr;
    QCheckBox* cbSilenceDetection = nullptr;
    QCheckBox* cbJumpToNextSong = nullptr;
    QCheckBox* cbUseSongLength = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate();
    void buildHeader();
    void buildTree();
    void buildPages();
    QGroupBox* addPage(const char* name, const QString& groupTitle);
    void tvConfigChange(QTreeWidgetItem* node);
    void tvConfigCollapsing(QTreeWidgetItem* node);
    void CloseBClick() { hide(); }
    void Button1Click() { hide(); }
    void btnRegisterClick();

    std::function<FileTypesResult()> registerFileTypes_;
};

}  // namespace nebrik
