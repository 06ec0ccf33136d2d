// SPDX-License-Identifier: GPL-3.0-or-later
// The file information window: its lines before and after real loads, and where it stands
// beside the main window as that moves.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QWidget>

#include "playback/PlaybackController.h"
#include "support/TestPaths.h"
#include "windows/InfoTexts.h"
#include "windows/InfoWindow.h"
#include "windows/PixelLabel.h"

namespace nebrik {
namespace {

// Turns a tune's file name into the full path as bytes, the form LoadSong takes it in.
QByteArray fixture(const char* name) {
    return QByteArray::fromStdString(test::tunePath(name).string());
}

// The four lines, joined with '|' so that a failure prints them readably.
std::string linesOf(const InfoWindow& window) {
    QStringList lines;
    // Labels are numbered from 1. Label 5, the subsong line, stays out of the joined text and is
    // checked by its own test.
    for (int k = 1; k <= 4; ++k) lines.append(window.label(k)->text());
    return lines.join(QLatin1Char('|')).toStdString();
}
std::string joined(const QStringList& lines) { return lines.join(QLatin1Char('|')).toStdString(); }

// A stand-in main window of the real size; the information window only reads its geometry.
struct MainStandIn {
    // Both members already exist when this body runs, so the information window is built before
    // the main window gets its size and place. Without a window frame, pos() and the visible top
    // left corner are the same point, which keeps the expected positions exact.
    MainStandIn() {
        main.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        // The placement test counts on this width: the information window belongs at main x + 278,
        // so a main window at 100 puts it at 378.
        main.setFixedSize(278, 114);
        main.move(100, 200);
        main.show();
    }
    // Moves the main window and then reports the new corner to the information window by hand, so
    // a test sees the placement as soon as this returns.
    void moveTo(int x, int y) {
        main.move(x, y);
        info.PlaceBesideMain(x, y);
    }
    QWidget main;
    // Takes a reference to main, so it must be declared after it: it is then built second and
    // destroyed first.
    InfoWindow info{main};
};

// Joins a real controller to the window. Each load or subsong step raises songChanged, the handler
// passes the controller's current song to followSong, and the tests read the labels straight
// afterwards.
class InfoWindowLoads : public ::testing::Test {
protected:
    void SetUp() override {
        // Loading needs the audio library but no sound device, so none is opened. A failed ASSERT
        // here ends SetUp, and the test body is then not run.
        ASSERT_TRUE(audio.init(audio::AudioLibrary::Options{.openDevice = false}));
        ASSERT_TRUE(sap.LoadSapLibrary());
        controller = std::make_unique<PlaybackController>(sap, audio);
        // The information window is the context object, so the connection ends with it. As stand
        // is declared last it is destroyed first, before the controller the handler reads.
        QObject::connect(
            controller.get(), &PlaybackController::songChanged, &stand.info,
            [this](SongChange change) { stand.info.followSong(controller->song(), change); });
    }
    SapLibrary sap;
    audio::AudioLibrary audio;
    std::unique_ptr<PlaybackController> controller;
    MainStandIn stand;
};

// Nothing is loaded here, so the text checked is what the window carries from its construction.
TEST_F(InfoWindowLoads, BeforeTheFirstSongTheLinesShowTheirBarePrefixes) {
    EXPECT_EQ(linesOf(stand.info), "Author :|Title  :|Datev  :|Datev  :");
}

struct LoadCase {
    const char* tune;
    QStringList lines;
};

// The line below the song's follows every subsong step and says nothing of a file that cannot
// play.
TEST_F(InfoWindowLoads, TheSubsongLineFollowsEveryStep) {
    EXPECT_EQ(stand.info.label(5)->text(), QString());
    // This tune opens on its second subsong, and the line counts from 1. One step forward gives 3,
    // and the two steps back below give 1.
    controller->LoadSong(fixture("mono3.sap"));
    EXPECT_EQ(stand.info.label(5)->text(), QStringLiteral("subsong 2 of 3"));
    controller->NextBClick();
    EXPECT_EQ(stand.info.label(5)->text(), QStringLiteral("subsong 3 of 3"));
    controller->previousSubsong();
    controller->previousSubsong();
    EXPECT_EQ(stand.info.label(5)->text(), QStringLiteral("subsong 1 of 3"));
    // A tune with a known length gets it appended as minutes and seconds; mono3.sap has shown
    // none.
    controller->LoadSong(fixture("shortsilent.sap"));
    EXPECT_EQ(stand.info.label(5)->text(), QStringLiteral("subsong 1 of 1, 0:02"));
    // The path names a text file, not a tune. The line has to become empty instead of keeping the
    // previous tune's text.
    controller->LoadSong(QByteArray(NEBRIK_SOURCE_DIR "/README.md"));
    EXPECT_EQ(stand.info.label(5)->text(), QString());
}

TEST_F(InfoWindowLoads, EveryLoadRefillsTheLinesShownOrNot) {
    // The first tune comes again at the end, so title and channel line must change back as well as
    // forth; a line filled only once would fail.
    const LoadCase cases[] = {
        {"mono3.sap",
         {QStringLiteral("Author : \"Nebrik team\""), QStringLiteral("Title  : \"Three Tones\""),
          QStringLiteral("Date   : 2026"), QStringLiteral("Mono")}},
        {"stereo.sap",
         {QStringLiteral("Author : \"Nebrik team\""), QStringLiteral("Title  : \"Left and Right\""),
          QStringLiteral("Date   : 2026"), QStringLiteral("Stero")}},
        {"mono3.sap",
         {QStringLiteral("Author : \"Nebrik team\""), QStringLiteral("Title  : \"Three Tones\""),
          QStringLiteral("Date   : 2026"), QStringLiteral("Mono")}},
    };
    for (const LoadCase& c : cases) {
        controller->LoadSong(fixture(c.tune));
        EXPECT_EQ(linesOf(stand.info), joined(c.lines)) << c.tune << " while hidden";
    }
    // Opened later, it shows the song loaded while it was closed.
    stand.info.acInfoExecute();
    EXPECT_TRUE(stand.info.isVisible());
    // cases[2] was the last load, made while the window was still closed.
    EXPECT_EQ(linesOf(stand.info), joined(cases[2].lines));
}

// The prefixes pad to one width, as in "Title  : ": five letters, two spaces, the colon at index 7
// and a space make nine. The long-text test below relies on that when it cuts nine characters off
// a shown line.
TEST(InfoTexts, PrefixesAreNineCharactersWithTheColonEighth) {
    const InfoTexts texts = InfoTextsFor(TsongInfo{});
    for (const QString& prefix : {texts.author, texts.title, texts.date}) {
        EXPECT_EQ(prefix.size(), 9) << qPrintable(prefix);
        EXPECT_EQ(prefix.at(7), QLatin1Char(':')) << qPrintable(prefix);
    }
}

TEST(InfoTexts, LongAuthorsAndTitlesWrapInsideTheirBoxesAndAreCut) {
    MainStandIn stand;
    TsongInfo song;
    song.Author = QStringLiteral(
        "A very long author name that goes on and on and on and on and on "
        "and on and on, far past two lines of the box");
    // Fills the labels directly, with no controller. The text is too long for the box, so a label
    // that grew with its text would change the sizes checked next.
    stand.info.ShowSongInfo(song);
    PixelLabel* author = stand.info.label(1);
    EXPECT_EQ(author->size(), QSize(211, 29)) << "the author box keeps its size";
    EXPECT_EQ(stand.info.label(2)->geometry(), QRect(8, 56, 213, 25));
}

// The window keeps to the main window's right edge once opened, and only then.
TEST(InfoWindowPlacement, FollowsTheMainWindowOnceOpened) {
    struct Step {
        const char* what;
        QPoint mainTo;  // where the main window goes (none: stays)
        bool toggle;    // acInfo (Alt+3 / "i")
        bool closeWithX;
        QPoint expectedInfo;
        bool expectedVisible;
    };
    MainStandIn stand;
    // An odd spot that placing beside the main window would not produce, so the first step can
    // tell that the window was left alone.
    stand.info.move(5, 6);
    // The steps share one window and build on each other, so their order matters. The expected x
    // is the main window's x plus 278: 150 gives 428, 300 gives 578 and 310 gives 588, while y is
    // taken over unchanged.
    const Step steps[] = {
        {"never opened: a move leaves it alone", {120, 220}, false, false, {5, 6}, false},
        {"opened beside the main window", {100, 200}, true, false, {378, 200}, true},
        {"a drag takes it along", {150, 250}, false, false, {428, 250}, true},
        {"closed with its X", {150, 250}, false, true, {428, 250}, false},
        {"closed, it still follows", {300, 40}, false, false, {578, 40}, false},
        {"the next Alt+3 shows it right beside", {310, 50}, true, false, {588, 50}, true},
        {"Alt+3 again closes it", {310, 50}, true, false, {588, 50}, false},
    };
    for (const Step& step : steps) {
        // The move comes before the toggle, so an opening step is checked against the main
        // window's new place.
        stand.moveTo(step.mainTo.x(), step.mainTo.y());
        if (step.toggle) stand.info.acInfoExecute();
        if (step.closeWithX) stand.info.closeButton()->click();
        EXPECT_EQ(stand.info.pos(), step.expectedInfo) << step.what;
        EXPECT_EQ(stand.info.isVisible(), step.expectedVisible) << step.what;
    }
    // The last step closed the window, yet it still counts as following: closing does not undo the
    // first opening.
    EXPECT_TRUE(stand.info.FollowsMain());
}

TEST(InfoWindowLooks, GreyWindowWithSilverFrameAndCaption) {
    MainStandIn stand;
    stand.info.acInfoExecute();
    const QImage picture = stand.info.grab().toImage();
    // One line taller than the song's four lines need: the subsong's line.
    ASSERT_EQ(picture.size(), QSize(225, 125));
    const QRgb silver = qRgb(192, 192, 192), grey = qRgb(128, 128, 128);
    // The frame is two pixels wide. Columns 0 and 1 are sampled on the left, and at the bottom
    // right (224, 124) is the last pixel of a 225 by 125 picture, with (223, 123) just inside it.
    // The point (4, 119) lies past the frame and must be grey.
    EXPECT_EQ(picture.pixel(0, 60), silver);
    EXPECT_EQ(picture.pixel(1, 60), silver);
    EXPECT_EQ(picture.pixel(224, 124), silver);
    EXPECT_EQ(picture.pixel(223, 123), silver);
    EXPECT_EQ(picture.pixel(4, 123 - 4), grey);
    EXPECT_EQ(stand.info.windowTitle(), QStringLiteral(" File information"));
}

// The author and title boxes hold two whole lines each: a third line, which would stand half in
// the box, is not drawn at all, and the second ends with an ellipsis, as a cut caption does.
TEST(InfoWindowLooks, LongAuthorsAndTitlesShowOnlyWholeLines) {
    const QString longText = QStringLiteral(
        "Lukasz Sychowicz (X-Ray) & Grzegorz Kwiatek (Greg) & Michal Szpilowski (Miker) & more");
    const struct {
        const char* box;
        int label;
    } cases[] = {{"author", 1}, {"title", 2}};
    for (const auto& c : cases) {
        // A fresh window for each case, so only the field under test holds the long text.
        MainStandIn stand;
        TsongInfo song;
        (c.label == 1 ? song.Author : song.Title) = longText;
        stand.info.ShowSongInfo(song);
        stand.info.acInfoExecute();
        const QImage picture = stand.info.grab().toImage();
        const QRect box = stand.info.label(c.label)->geometry();
        constexpr int kLineHeight = 11;
        // Two lines take 22 rows. The author box is 29 high, which leaves 7 rows to search, and
        // the title box is 25 high, which leaves 3.
        const QRect belowTwoLines(box.left(), box.top() + 2 * kLineHeight, box.width(),
                                  box.height() - 2 * kLineHeight);
        // With no rows left the count below would be 0 whatever was drawn, so an empty strip has
        // to fail first.
        ASSERT_FALSE(belowTwoLines.isEmpty()) << c.box;
        int inked = 0;
        for (int y = belowTwoLines.top(); y <= belowTwoLines.bottom(); ++y)
            for (int x = belowTwoLines.left(); x <= belowTwoLines.right(); ++x)
                if (picture.pixel(x, y) == qRgb(255, 255, 255)) ++inked;
        EXPECT_EQ(inked, 0) << "part of a third " << c.box << " line is drawn";
        // The first line is drawn as before.
        const QRect firstLine(box.left(), box.top(), box.width(), kLineHeight);
        // Guards against a blank label, which would also leave the strip below the second line
        // free of white pixels.
        bool firstInked = false;
        for (int y = firstLine.top(); y <= firstLine.bottom(); ++y)
            for (int x = firstLine.left(); x <= firstLine.right(); ++x)
                firstInked = firstInked || picture.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_TRUE(firstInked) << c.box;
        const QStringList lines = stand.info.label(c.label)->shownLines();
        ASSERT_EQ(lines.size(), 2) << c.box << ": " << joined(lines);
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral("..."))) << c.box << ": " << joined(lines);
        // mid(9) drops the prefix, and what remains of the first line must be the untouched start
        // of the long text.
        EXPECT_TRUE(longText.startsWith(lines[0].mid(9))) << c.box << ": " << joined(lines);
    }
}

}  // namespace
}  // namespace nebrik
