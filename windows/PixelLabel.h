#pragma once
// A label in the player's pixel font, drawn the way the caption bars draw their text (bold
// Terminus is emboldened by hand). Either of a fixed size, wrapping at word ends and cutting
// off what does not fit, or sized to its text. GUI thread only.
#include <QColor>
#include <QString>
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Sizing sizing_;
    QString text_;
    QColor colour_{255, 255, 255};
};

}  // namespace nebrik
