// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The about box: a small modal frameless box naming the libraries the player uses, with their
// versions. A fresh box is built for every opening and goes when it closes. GUI thread only.
#include <QDialog>

class QAbstractButton;

namespace nebrik {

class CaptionBar;
class PixelLabel;

class AboutBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 202;
    static constexpr QPoint kOffsetFromMain{50, 20};

    // `mainWindow` is where the box opens: its top-left corner plus (50, 20).
    explicit AboutBox(QWidget& mainWindow);

    QString text() const;
    QAbstractButton* closeButton() const { return SpeedButton1; }

    // Builds a box, shows it modally above the main window and lets it go when it closes.
    static void acAboutExecute(QWidget& mainWindow);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate();

    QWidget& mainWindow_;
    CaptionBar* Header = nullptr;
    QAbstractButton* SpeedButton1 = nullptr;
    PixelLabel* Label1 = nullptr;
};

}  // namespace nebrik
