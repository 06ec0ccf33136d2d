// SPDX-License-Identifier: GPL-3.0-or-later
// The analyser box on a real X server, where its frames go straight into its own X11 window:
// what the server shows is the frame composed, only the part a frame changes is sent, and a box
// uncovered by another window shows the current frame again.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <vector>

#include "display/AnalyserBoxShot.h"
#include "display/PlayerFace.h"

namespace nebrik {
namespace {

xcb_connection_t* x11() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

class AnalyserOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        face.show();
        ASSERT_TRUE(face.paintFrame()->paintsOnScreen()) << "a 24-bit true-colour screen";
        // Until the server's first expose has been answered, it may still paint over the box.
        ASSERT_TRUE(waitFor([this] {
            const QWindow* box = face.paintFrame()->windowHandle();
            return box != nullptr && box->isExposed() && face.windowHandle()->isExposed() &&
                   boxOnServer() == composed();
        }));
        face.setAnalyserRunning(true);
    }

    static void settle() {
        roundTrip();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    static void roundTrip() {
        // A round trip: every request sent before it has been carried out.
        std::free(xcb_get_input_focus_reply(x11(), xcb_get_input_focus(x11()), nullptr));
    }

    // Whether `condition` holds within two seconds, events handled meanwhile.
    template <typename Condition>
    static bool waitFor(Condition condition) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 2000) {
            settle();
            if (condition()) return true;
            QThread::msleep(10);
        }
        return false;
    }

    // The box as the X server holds it.
    QImage boxOnServer() {
        roundTrip();
        return test::analyserBoxShot(face);
    }

    void show(const std::vector<float>& fft) {
        face.renderAnalyserFrame(fft.data());
        settle();
    }

    const QImage& composed() { return face.display().SpectrumView.OutputBitmap; }

    // Paints one pixel of the box on the server behind the player's back.
    void markOnServer(QPoint at) {
        const auto window = static_cast<xcb_window_t>(face.paintFrame()->winId());
        const xcb_gcontext_t gc = xcb_generate_id(x11());
        const std::uint32_t magenta = 0xff00ff;
        xcb_create_gc(x11(), gc, window, XCB_GC_FOREGROUND, &magenta);
        const xcb_point_t point{static_cast<std::int16_t>(at.x()),
                                static_cast<std::int16_t>(at.y())};
        xcb_poly_point(x11(), XCB_COORD_MODE_ORIGIN, window, gc, 1, &point);
        xcb_free_gc(x11(), gc);
        roundTrip();
    }

    PlayerFace face{TdmData::shared()};
};

TEST_F(AnalyserOnScreenTest, TheServerShowsEachFrameAndOnlyTheChangedPartIsSent) {
    std::vector<float> fft(TSpectrum::kFftValues, 0.0f);
    fft[2] = 1.0f;  // bar 0 at full height
    show(fft);
    EXPECT_EQ(boxOnServer(), composed());

    // A pixel far from bar 5 is changed on the server; the next frame changes only bar 5's
    // columns (x 30..33), so the pixel stays while bar 5 appears.
    const QPoint away(80, 40);
    markOnServer(away);
    fft[2 + 2 * 5] = 1.0f;
    show(fft);
    const QImage onServer = boxOnServer();
    EXPECT_EQ(onServer.pixel(away), qRgb(255, 0, 255)) << "more than the changed part was sent";
    EXPECT_EQ(onServer.copy(30, 0, 4, 45), composed().copy(30, 0, 4, 45));

    // The same spectrum again sends nothing.
    show(fft);
    EXPECT_EQ(boxOnServer().pixel(away), qRgb(255, 0, 255));
}

TEST_F(AnalyserOnScreenTest, UncoveredOrStoppedTheBoxShowsWhatItShouldAgain) {
    std::vector<float> fft(TSpectrum::kFftValues, 0.0f);
    fft[4] = 0.5f;
    show(fft);

    // A window over the box and away again: the server asks for the box anew.
    QWidget cover;
    cover.setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    cover.setGeometry(QRect(face.paintFrame()->mapToGlobal(QPoint(0, 0)), QSize(96, 45)));
    cover.setStyleSheet(QStringLiteral("background: blue"));
    cover.show();
    ASSERT_TRUE(waitFor([&] { return boxOnServer() != composed(); })) << "the cover never showed";
    cover.hide();
    // The server's expose reaches the box through Qt's event reader thread, after a while.
    EXPECT_TRUE(waitFor([&] { return boxOnServer() == composed(); }));

    // Stopped: the box shows the backdrop alone.
    face.setAnalyserRunning(false);
    face.setSongClock(62);
    settle();
    EXPECT_EQ(boxOnServer(), face.display().DisplayBackground);
}

}  // namespace
}  // namespace nebrik
