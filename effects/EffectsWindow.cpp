// SPDX-License-Identifier: GPL-3.0-or-later
#include "effects/EffectsWindow.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTabBar>

#include "display/PixelFont.h"

namespace nebrik {
namespace {

constexpr int kFrameWidth = 2;
constexpr int kCaptionHeight = 20;
constexpr int kEdgeGap = 20;  // kept between the window and the screen edge it would cross
constexpr QRect kPageControl{8, 20, 468, 181};

// Where each slider and its value label sit on their page.
struct SliderPlace {
    QRect slider;
    QPoint label;
    QSize labelSize;  // empty: the label takes the size of its text
};

SliderPlace placeOf(SliderId id) {
    const int i = static_cast<int>(id);
    if (id <= SliderId::rev_Freq) {
        constexpr int tops[] = {7, 32, 58, 82};
        const int top = tops[i];
        return {{32, top, 345, 26}, {386, top + 7}, {63, 12}};
    }
    if (id == SliderId::chor_WaveForm) return {{376, 7, 57, 20}, {}, {}};
    if (id == SliderId::chor_Phase) return {{376, 47, 57, 20}, {}, {}};
    if (id <= SliderId::chor_Delay) {
        const int top = 7 + 24 * (i - static_cast<int>(SliderId::chor_WetDryMix));
        return {{64, top, 160, 20}, {227, top + 4}, {92, 12}};
    }
    const int row = i - static_cast<int>(SliderId::comp_Gain);
    const int width = id == SliderId::comp_Predelay ? 81 : 337;
    const int top = 7 + 20 * row;
    return {{56, top, width, 20}, {395, top + 4}, {}};
}

// The caption beside (or, for the two short chorus sliders, below) a slider.
QRect captionPlace(SliderId id, const QRect& slider) {
    if (id == SliderId::chor_WaveForm || id == SliderId::chor_Phase)
        return {slider.left(), slider.bottom() + 1, slider.width() + 20, 12};
    return {0, slider.top() + (slider.height() - 12) / 2, slider.left() - 1, 12};
}

// Captions and values in a small proportional face, as the pages' texts are laid out for one.
QFont pageFont() {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    return font;
}

}  // namespace

QPoint placeBelow(const QRect& mainWindow, QSize window, QSize screen) {
    int top = mainWindow.top() + mainWindow.height();
    if (screen.height() < top + window.height()) top = screen.height() - window.height() - kEdgeGap;
    int left = mainWindow.left();
    if (screen.width() < left + window.width()) left = screen.width() - window.width() - kEdgeGap;
    return {left, top};
}

TNebrik_Effects::TNebrik_Effects(EffectParameters& parameters, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::FramelessWindowHint),
      parameters_(parameters),
      mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("TNebrik_Effects"));
    FormCreate();
}

void TNebrik_Effects::FormCreate() {
    setWindowTitle(QStringLiteral(" Effects parameters"));
    setFixedSize(kClientWidth, kClientHeight);
    Header = new CaptionBar(this);
    Header->setObjectName(QStringLiteral("Header"));
    Header->setText(windowTitle());
    Header->setTextAlignment(CaptionBar::TextAlignment::Left);
    Header->setGeometry(kFrameWidth, kFrameWidth, kClientWidth - 2 * kFrameWidth,
                        kCaptionHeight - kFrameWidth);
    SpeedButton1 = Header->addButton(QStringLiteral("X"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // "X" only hides; the EF key's pictures change at its next press.
    connect(SpeedButton1, &QAbstractButton::clicked, this, &QWidget::hide);
    buildPages();
    wireParameters();
    PageControl->setCurrentWidget(page(Effect::Compressor));
    connect(PageControl, &QTabWidget::currentChanged, this, &TNebrik_Effects::efPageChange);
    enablePages();
}

void TNebrik_Effects::buildPages() {
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("efPage"));
    PageControl->setGeometry(kPageControl);
    PageControl->setDocumentMode(true);
    PageControl->tabBar()->setFont(PixelFont());
    PageControl->tabBar()->setDrawBase(false);
    // Flat button-style tabs: a raised key for each page, the active one pressed in.
    PageControl->setStyleSheet(QStringLiteral(
        "QTabBar::tab { border: 1px solid #808080; border-top-color: #ffffff;"
        " border-left-color: #ffffff; padding: 1px 5px; margin-right: 2px; background: #c0c0c0; }"
        "QTabBar::tab:selected { border: 1px solid #ffffff; border-top-color: #404040;"
        " border-left-color: #404040; background: #b0b0b0; }"
        "QTabBar::tab:disabled { color: #808080; }"));
    for (int k = 0; k < kEffectCount; ++k) {
        auto* page = new QWidget(PageControl);
        const QString name = effectCaption(static_cast<Effect>(k));
        page->setObjectName(name);
        page->setFont(pageFont());
        PageControl->addTab(page, name);
        pages_[static_cast<std::size_t>(k)] = page;
    }
    for (const SliderSpec& spec : sliderSpecs()) buildSlider(spec, page(spec.effect));
}

void TNebrik_Effects::buildSlider(const SliderSpec& spec, QWidget* page) {
    const SliderPlace place = placeOf(spec.id);
    auto* slider = new ImageSlider(page);
    slider->setObjectName(QLatin1String(spec.name));
    slider->setRange(spec.minValue, spec.maxValue);
    slider->setValue(parameters_.sliderValue(spec.id));
    slider->setGeometry(place.slider);
    sliders_[static_cast<std::size_t>(spec.id)] = slider;

    auto* caption = new QLabel(QLatin1String(spec.caption), page);
    caption->setFont(pageFont());
    caption->setGeometry(captionPlace(spec.id, place.slider));

    if (spec.labelName == nullptr) return;
    auto* label = new QLabel(parameters_.labelText(spec.id), page);
    label->setObjectName(QLatin1String(spec.labelName));
    label->setFont(pageFont());
    label->move(place.label);
    if (place.labelSize.isEmpty())
        label->adjustSize();
    else
        label->setFixedSize(place.labelSize);
    valueLabels_[static_cast<std::size_t>(spec.id)] = label;
}

void TNebrik_Effects::wireParameters() {
    for (const SliderSpec& spec : sliderSpecs()) {
        const SliderId id = spec.id;
        connect(slider(id), &ImageSlider::valueChanged, this,
                [this, id](int value) { parameters_.setSliderValue(id, value); });
    }
    connect(&parameters_, &EffectParameters::sliderChanged, this,
            [this](SliderId id, int value) { slider(id)->setValue(value); });
    connect(&parameters_, &EffectParameters::labelChanged, this,
            [this](SliderId id, const QString& text) {
                QLabel* label = valueLabel(id);
                if (label == nullptr) return;
                label->setText(text);
                if (label->minimumWidth() == 0) label->adjustSize();
            });
    connect(&parameters_, &EffectParameters::pagesEnabledChanged, this,
            &TNebrik_Effects::enablePages);
}

void TNebrik_Effects::efPageChange(int index) {
    if (index < 0 || index >= kEffectCount) return;
    parameters_.efPageChange(static_cast<Effect>(index));
}

// A disabled page keeps its values but takes no input; its tab can still be picked.
void TNebrik_Effects::enablePages() {
    for (int k = 0; k < kEffectCount; ++k) {
        const auto effect = static_cast<Effect>(k);
        page(effect)->setEnabled(parameters_.pageEnabled(effect));
    }
}

void TNebrik_Effects::showEvent(QShowEvent* event) {
    FormShow();
    QWidget::showEvent(event);
}

void TNebrik_Effects::FormShow() {
    efPageChange(PageControl->currentIndex());
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (mainWindow_ == nullptr || screen == nullptr) return;
    QRect place(placeBelow(mainWindow_->frameGeometry(), size(), screen->geometry().size()),
                size());
    if (placement_) place = placement_(place);
    move(place.topLeft());
}

void TNebrik_Effects::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(kFrameGrey);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

}  // namespace nebrik
