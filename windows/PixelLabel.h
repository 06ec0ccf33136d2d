// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A label in the player's bold pixel type, drawn the way the caption bars draw their text.
// Either of a fixed size, wrapping at word ends and showing only the lines that fit whole (the
// last one shown ending in an ellipsis when the text goes on), or sized to its text. GUI thread
// only.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace nebrik {

class PixelLabel : public QWidget {
    Q_OBJECT
public:
    enum class Sizing { Fixed, ToText };

    PixelLabel(Sizing sizing, QWidget* parent);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setTextColour(const QColor& colour) { colour_ = colour; }
    // The lines as drawn, top to bottom.
    QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Sizing sizing_;
    QString text_;
    QColor colour_{255, 255, 255};
};

}  // namespace nebrik
