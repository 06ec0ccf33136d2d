// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: where it opens, what it says about the libraries (versions as they report
// them at run time), its frame, and its "X".
#include <SDL_version.h>
#include <fftw3.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QRegularExpression>
#include <QTimer>

#include "windows/AboutBox.h"
#include "windows/LibraryVersions.h"

namespace nebrik {
namespace {

// Each about-box test shows a frameless main window at a chosen point, builds the box on it and
// checks the position, text, pixels or dialog result that follows. The window is declared before
// the box, so it outlives the box that hangs on it. The last test goes through acAboutExecute,
// which returns only after the box is closed, so a queued timer inspects the box and clicks its
// button from inside that call. The version cases try VersionNumberIn alone, without a window.
struct MainWindowAt {
    explicit MainWindowAt(QPoint at) {
        // Without a frame, pos() and the top left corner of the contents are the same point, so
        // the offsets below need no allowance for a title bar.
        main.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        main.setFixedSize(278, 114);
        main.move(at);
        main.show();
    }
    QWidget main;
};

TEST(AboutBox, OpensAtTheMainWindowPlusFiftyTwenty) {
    // With the main window at (100, 200) the box has to be at (150, 220); from (0, 0) it is at
    // (50, 20).
    for (const QPoint at : {QPoint(100, 200), QPoint(0, 0), QPoint(640, 15)}) {
        MainWindowAt window(at);
        AboutBox box(window.main);
        box.move(5, 5);  // wherever it was made, it opens beside the main window
        box.show();
        EXPECT_EQ(box.pos(), at + QPoint(50, 20));
        EXPECT_TRUE(box.isModal());
    }
}

TEST(AboutBox, NamesTheLibrariesWithTheirRunTimeVersions) {
    MainWindowAt window({10, 10});
    AboutBox box(window.main);
    const QStringList lines = box.text().split(QLatin1Char('\n'));
    // Stops the test on a wrong count, because the lines are indexed up to 7 below.
    ASSERT_EQ(lines.size(), 8);
    SDL_version sdl{};
    // Asks the library loaded at run time; the SDL_VERSION macro would give the version of the
    // headers instead.
    SDL_GetVersion(&sdl);
    const QString sdlVersion =
        QStringLiteral("%1.%2.%3").arg(sdl.major).arg(sdl.minor).arg(sdl.patch);
    EXPECT_EQ(lines[0], QStringLiteral("Used:"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^  - libgme v \\d+\\.\\d+\\.\\d+$"))
                    .match(lines[1])
                    .hasMatch())
        << qPrintable(lines[1]);
    EXPECT_EQ(lines[2], QStringLiteral("  - SDL v ") + sdlVersion);
    EXPECT_EQ(lines[3], QStringLiteral("  - Qt v ") + QLatin1String(qVersion()));
    // The prefix "  - FFTW v " is 11 characters long, so mid(11) leaves only the number, such as
    // 3.3.10, which must occur inside the longer string the library reports.
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("  - FFTW v 3.")) &&
                QLatin1String(fftwf_version).contains(lines[4].mid(11)))
        << qPrintable(lines[4]);
    EXPECT_EQ(lines[5], QString());
    EXPECT_EQ(lines[6], QStringLiteral("Contact:"));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("   ")));
    EXPECT_FALSE(lines[7].contains(QLatin1Char('@')) || lines[7].contains(QStringLiteral("://")))
        << "no address that could reach a stranger";
}

TEST(LibraryVersions, TheVersionNumberIsTheFirstRunOfDigitsAndDots) {
    // Text around the number is dropped, and the 2 in "sse2" does not count because the first run
    // has ended by then. A lone "7" gives nothing: digits without a dot are not taken for a
    // version.
    const std::pair<const char*, const char*> cases[] = {{"fftw-3.3.10-sse2-avx", "3.3.10"},
                                                         {"6.4.2", "6.4.2"},
                                                         {"v2.26", "2.26"},
                                                         {"no digits", ""},
                                                         {"7", ""},
                                                         {"fftw-3.3.10", "3.3.10"}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(VersionNumberIn(QLatin1String(text)), QLatin1String(expected)) << text;
}

TEST(AboutBox, GreyBoxInASilverDoubleFrameThatItsTextFits) {
    MainWindowAt window({10, 10});
    AboutBox box(window.main);
    box.show();
    const QImage picture = box.grab().toImage();
    const QRgb silver = qRgb(192, 192, 192);
    const int w = picture.width(), h = picture.height();
    EXPECT_GE(w, 202);
    // Samples the two outermost pixels at the middle of the left, right and bottom edges.
    for (const QPoint p : {QPoint(0, h / 2), QPoint(1, h / 2), QPoint(w - 1, h / 2),
                           QPoint(w - 2, h / 2), QPoint(w / 2, h - 1), QPoint(w / 2, h - 2)})
        EXPECT_EQ(picture.pixel(p), silver) << p.x() << "," << p.y();
    // The fourth pixel from the left and from the bottom lies inside the frame, so it shows the
    // grey of the box.
    EXPECT_EQ(picture.pixel(3, h - 4), qRgb(128, 128, 128));
}

TEST(AboutBox, ItsXClosesItWithOk) {
    MainWindowAt window({10, 10});
    AboutBox box(window.main);
    box.show();
    box.closeButton()->click();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

// Modal, and a new box for every opening: nothing of it is left when it closes.
TEST(AboutBox, EveryOpeningBuildsAFreshModalBox) {
    MainWindowAt window({30, 40});
    QList<const void*> seen;
    for (int opening = 0; opening < 2; ++opening) {
        // Queued before the blocking call and run by the event loop inside it; with nobody to
        // press the button, acAboutExecute would otherwise not return.
        QTimer::singleShot(0, [&] {
            auto* box = window.main.findChild<AboutBox*>();
            ASSERT_NE(box, nullptr);
            seen.append(box);
            EXPECT_EQ(QApplication::activeModalWidget(), box);
            EXPECT_EQ(box->pos(), QPoint(80, 60));
            box->closeButton()->click();
        });
        AboutBox::acAboutExecute(window.main);
        EXPECT_EQ(window.main.findChild<AboutBox*>(), nullptr);
    }
    // Shows that the timer found a box both times. The addresses are not compared, since the
    // second box may be allocated where the first one was.
    ASSERT_EQ(seen.size(), 2);
}

}  // namespace
}  // namespace nebrik
