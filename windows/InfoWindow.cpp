// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/InfoWindow.h"

#include <QPainter>

#include "display/CaptionBar.h"
#include "display/WindowFrame.h"
#include "playback/SubsongText.h"
#include "windows/InfoTexts.h"
#include "windows/PixelLabel.h"

namespace nebrik {
namespace {

const QColor kWindowGrey(128, 128, 128);
constexpr int kLabelLeft = 8;

}  // namespace

InfoWindow::InfoWindow(QWidget& mainWindow, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("TNebrik_Info"));
    FormCreate();
}

void InfoWindow::FormCreate() {
    setWindowTitle(QStringLiteral(" File information"));
    setFixedSize(kClientWidth, kClientHeight);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kWindowGrey);
    setPalette(colours);
    setAutoFillBackground(true);

    Header = new CaptionBar(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setText(windowTitle());
    Header->setTextAlignment(CaptionBar::TextAlignment::Centre);
    Header->setGeometry(0, 0, kClientWidth, CaptionBar::kDefaultHeight);
    SpeedButton1 = Header->addButton(QStringLiteral("X"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // Closing only hides: the window keeps following the main window.
    connect(SpeedButton1, &QAbstractButton::clicked, this, &QWidget::hide);

    Label1 = new PixelLabel(PixelLabel::Sizing::Fixed, this);
    Label1->setGeometry(kLabelLeft, 24, 211, 29);
    Label2 = new PixelLabel(PixelLabel::Sizing::Fixed, this);
    Label2->setGeometry(kLabelLeft, 56, 213, 25);
    Label3 = new PixelLabel(PixelLabel::Sizing::ToText, this);
    Label3->move(kLabelLeft, 80);
    Label4 = new PixelLabel(PixelLabel::Sizing::ToText, this);
    Label4->move(kLabelLeft, 95);
    Label5 = new PixelLabel(PixelLabel::Sizing::ToText, this);
    Label5->move(kLabelLeft, 110);
    const char* names[] = {"Label1", "Label2", "Label3", "Label4", "Label5"};
    for (int k = 1; k <= 5; ++k) label(k)->setObjectName(QLatin1String(names[k - 1]));
    showTexts(InfoTextsBeforeFirstSong());
}

PixelLabel* InfoWindow::label(int k) const {
    switch (k) {
        case 1:
            return Label1;
        case 2:
            return Label2;
        case 3:
            return Label3;
        case 4:
            return Label4;
        case 5:
            return Label5;
        default:
            return nullptr;
    }
}

void InfoWindow::showTexts(const InfoTexts& texts) {
    Label1->setText(texts.author);
    Label2->setText(texts.title);
    Label3->setText(texts.date);
    Label4->setText(texts.channels);
}

void InfoWindow::ShowSongInfo(const TsongInfo& song) { showTexts(InfoTextsFor(song)); }

void InfoWindow::followSong(const SongState& song, SongChange change) {
    if (change == SongChange::Loaded) ShowSongInfo(song.info);
    Label5->setText(SubsongLine(song));
}

// Both windows are frameless: their geometry is where they stand, while the frame geometry Qt
// reports for a window the window manager is just taking in can be off.
void InfoWindow::PlaceBesideMain(int x, int y) {
    if (const auto at = follow_.PlaceBesideMain(x, y)) setGeometry(QRect(*at, size()));
}

// No correction at the screen's edges: the window may stand partly off the screen.
void InfoWindow::acInfoExecute() {
    if (isVisible()) {
        hide();
        return;
    }
    const QRect mainWindow = mainWindow_.geometry();
    QRect place(InfoFollow::besideMain(mainWindow), size());
    if (placement_) place = placement_(place);
    setGeometry(QRect(follow_.openAt(place.topLeft(), mainWindow), size()));
    show();
}

void InfoWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawWindowFrame(painter, size());
}

}  // namespace nebrik
