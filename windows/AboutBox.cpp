// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/AboutBox.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "display/CaptionBar.h"
#include "display/PixelFont.h"
#include "display/WindowFrame.h"
#include "windows/LibraryVersions.h"
#include "windows/PixelLabel.h"

namespace nebrik {
namespace {

// Builds a modal about box sized to its text and shows it at a fixed offset from the main window.
// acAboutExecute drives it: the constructor lays out caption, close button and label through
// FormCreate, exec blocks until the button ends the dialog, and the box is destroyed on return.
// The main window is both parent and held by reference, so it must outlive the box.
const QColor kBoxGrey(128, 128, 128);
constexpr int kLabelLeft = 6;
constexpr int kLabelTop = 20;
constexpr int kLabelWidth = 190;
constexpr int kBottomMargin = 8;

}  // namespace

AboutBox::AboutBox(QWidget& mainWindow)
    : QDialog(&mainWindow, Qt::Dialog | Qt::FramelessWindowHint), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("TabBox"));
    setModal(true);
    FormCreate();
}

void AboutBox::FormCreate() {
    setWindowTitle(QStringLiteral(" About"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBoxGrey);
    setPalette(colours);
    setAutoFillBackground(true);

    Header = new CaptionBar(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setText(windowTitle());
    Header->setTextAlignment(CaptionBar::TextAlignment::Left);
    Header->setGeometry(0, 0, kClientWidth, CaptionBar::kDefaultHeight);
    SpeedButton1 = Header->addButton(QStringLiteral("X"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    connect(SpeedButton1, &QAbstractButton::clicked, this, [this] { done(QDialog::Accepted); });

    // Four library lines with their versions: the box grows to fit its text.
    Label1 = new PixelLabel(PixelLabel::Sizing::Fixed, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(PixelFont(11, false));
    const QStringList lines = AboutLines(RuntimeLibraryVersions());
    Label1->setText(lines.join(QLatin1Char('\n')));
    // Taken after setFont, so the widths and line height belong to the font the label draws with.
    const QFontMetrics metrics = Label1->fontMetrics();
    int width = kLabelWidth;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line) + 1);
    Label1->setGeometry(kLabelLeft, kLabelTop, width, metrics.lineSpacing() * int(lines.size()));
    // The label keeps 202 - 190 = 12 pixels of side margin in all: a widest line of 219 gives a
    // label of 220 and a box of 232.
    setFixedSize(kClientWidth - kLabelWidth + width, kLabelTop + Label1->height() + kBottomMargin);
    // The caption was laid out for 202 pixels, so it is stretched now that the final width is
    // known.
    Header->setGeometry(0, 0, this->width(), CaptionBar::kDefaultHeight);
}

QString AboutBox::text() const { return Label1->text(); }

void AboutBox::showEvent(QShowEvent* event) {
    move(mainWindow_.pos() + kOffsetFromMain);
    QDialog::showEvent(event);
}

void AboutBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawWindowFrame(painter, size());
}

void AboutBox::acAboutExecute(QWidget& mainWindow) {
    AboutBox box(mainWindow);
    box.exec();
}

}  // namespace nebrik
