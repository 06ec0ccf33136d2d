// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist, effect parameter and file information windows of the real player on a private
// screen under openbox: they go with the main window when it is minimised or hidden through the
// tray icon and come back with it where they were; those docked below it follow a drag of it;
// each opens where it covers neither the main window nor another open one while the screen has
// room; and letters typed into the playlist find entries there without switching an effect.
#include <gtest/gtest.h>

#include <QFile>
#include <QThread>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "display/FaceLayout.h"
#include "e2e/PlayerProcess.h"
#include "e2e/Waiting.h"
#include "e2e/WindowPicture.h"
#include "e2e/XDesktop.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

const QString kMainName = QStringLiteral(" Nebrik v 1.73 by Dovan");
constexpr QSize kLargeScreen{1280, 1024};
constexpr QSize kSmallScreen{800, 600};

enum class Auxiliary { Playlist, Effects, Info };
constexpr std::array kAllAuxiliaries{Auxiliary::Playlist, Auxiliary::Effects, Auxiliary::Info};

const char* nameOf(Auxiliary window) {
    switch (window) {
        case Auxiliary::Playlist:
            return "playlist";
        case Auxiliary::Effects:
            return "effect parameters";
        case Auxiliary::Info:
            return "file information";
    }
    return "";
}

QString captionOf(Auxiliary window) {
    switch (window) {
        case Auxiliary::Playlist:
            return QStringLiteral(" play list");
        case Auxiliary::Effects:
            return QStringLiteral(" Effects parameters");
        case Auxiliary::Info:
            return QStringLiteral(" File information");
    }
    return {};
}

// The key on the main window that opens it: PL, EF and the caption bar's "i".
QPoint keyOf(Auxiliary window) {
    switch (window) {
        case Auxiliary::Playlist:
            return face::middleOf(face::kPlayListKey);
        case Auxiliary::Effects:
            return face::middleOf(face::kEffectsKey);
        case Auxiliary::Info:
            return face::middleOf(face::kInfoButton);
    }
    return {};
}

QString xdotool(const QStringList& arguments) {
    return runTool(QStringLiteral("xdotool"), arguments);
}

void clickIn(const QString& window, QPoint at) {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
             QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
}

bool isViewable(const QString& window) {
    return runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
        .contains(QLatin1String("IsViewable"));
}

std::string describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// A tray host (trayer), which embeds the player's icon into its bar at the top left.
class TrayHost {
public:
    bool start() {
        process_.start(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                        QStringLiteral("left"), QStringLiteral("--widthtype"),
                        QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("64"),
                        QStringLiteral("--height"), QStringLiteral("24")});
        if (!process_.waitForStarted(kWaitMs)) return false;
        return waitUntil([&] {
            window_ = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--pid"), QString::number(process_.processId())})
                          .section(QLatin1Char('\n'), 0, 0);
            return !window_.isEmpty();
        });
    }
    ~TrayHost() {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(2000);
    }
    // Whether a window of the process has been embedded into the bar.
    bool holdsWindowOf(qint64 pid) const {
        const QString tree = runTool(QStringLiteral("xwininfo"),
                                     {QStringLiteral("-tree"), QStringLiteral("-id"), window_});
        for (const QString& id :
             xdotool({QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid)})
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (tree.contains(QStringLiteral("0x") + QString::number(id.toULongLong(), 16) +
                              QLatin1Char(' ')))
                return true;
        return false;
    }
    // trayer packs its single icon at the start of its bar.
    void clickIcon() const { clickIn(window_, {8, windowGeometry(window_).height() / 2}); }

private:
    QProcess process_;
    QString window_;
};

// A private screen of a given size with openbox (and a tray host when asked) and the player on
// it. Members go in reverse order: the player before the window manager before the screen.
class Desk {
public:
    // Empty when all is up, otherwise what did not come up.
    std::string start(QSize screen, const QStringList& arguments, bool withTray = false) {
        display_ = std::make_unique<PrivateDisplay>();
        if (!display_->start(screen)) return "no private X server";
        manager_ = std::make_unique<WindowManager>();
        if (!manager_->start()) return "openbox did not take over";
        if (withTray) {
            tray_ = std::make_unique<TrayHost>();
            if (!tray_->start()) return "no tray host";
        }
        player_ = std::make_unique<PlayerProcess>(env_);
        if (!player_->start(arguments)) return "the player did not start";
        main_ = waitForVisibleNamed(player_->pid(), kMainName);
        if (main_.isEmpty()) return "no main window";
        if (!waitUntilManaged(main_) || !waitUntilSettled(main_))
            return "the main window was not placed";
        if (withTray && !waitUntil([&] { return tray_->holdsWindowOf(player_->pid()); }))
            return "the icon did not dock into the tray";
        return {};
    }

    // Opens the window with its key on the main window; its id once it is shown and settled.
    QString open(Auxiliary window) {
        clickIn(main_, keyOf(window));
        const QString id = waitForVisibleNamed(player_->pid(), captionOf(window));
        if (id.isEmpty() || !waitUntilSettled(id)) return {};
        windows_[std::size_t(window)] = id;
        return id;
    }
    QString window(Auxiliary window) const { return windows_[std::size_t(window)]; }
    const QString& main() const { return main_; }
    PlayerProcess& player() { return *player_; }
    TrayHost& tray() { return *tray_; }
    PlayerEnvironment& environment() { return env_; }

private:
    std::unique_ptr<PrivateDisplay> display_;
    std::unique_ptr<WindowManager> manager_;
    std::unique_ptr<TrayHost> tray_;
    PlayerEnvironment env_;
    std::unique_ptr<PlayerProcess> player_;
    QString main_;
    std::array<QString, kAllAuxiliaries.size()> windows_;
};

// Presses on the caption's free part, moves the pointer by `step` `steps` times, and releases
// once the window has followed the pointer all the way.
bool dragCaption(const QString& window, QPoint step, int steps) {
    const QPoint target = windowGeometry(window).topLeft() + step * steps;
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("60"),
             QStringLiteral("8"), QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 0; i < steps; ++i) {
        QThread::msleep(30);  // a hand's pace between motions, not a wait
        xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                 QString::number(step.x()), QString::number(step.y())});
    }
    const bool followed = waitUntil([&] {
        const QPoint now = windowGeometry(window).topLeft();
        return std::abs(now.x() - target.x()) <= 1 && std::abs(now.y() - target.y()) <= 1;
    });
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    return followed && waitUntilSettled(window);
}

class AuxiliaryWindowsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"Xvfb", "openbox", "xdotool", "xwininfo", "xwd"})
            if (!haveProgram(program)) GTEST_SKIP() << "needs " << program;
    }
};

// However the main window goes, the open windows go with it, and they come back with it, each
// where it was.
TEST_F(AuxiliaryWindowsE2E, OpenWindowsGoAndComeBackWithTheMainWindow) {
    enum class Away { Minimised, TrayClick, MinimisedIntoTheTray };
    const struct {
        const char* name;
        Away away;
    } cases[] = {
        {"minimised by the window manager", Away::Minimised},
        {"hidden by a click on the tray icon", Away::TrayClick},
        {"minimised into the tray", Away::MinimisedIntoTheTray},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool tray = c.away != Away::Minimised;
        if (tray && !haveProgram("trayer")) continue;
        Desk desk;
        ASSERT_EQ(desk.start(kLargeScreen, {}, tray), "");
        std::array<QRect, kAllAuxiliaries.size()> places;
        for (const Auxiliary window : kAllAuxiliaries) {
            const QString id = desk.open(window);
            ASSERT_FALSE(id.isEmpty()) << nameOf(window) << " did not open";
            places[std::size_t(window)] = windowGeometry(id);
        }
        auto shown = [&](bool expected) {
            if (isViewable(desk.main()) != expected) return false;
            for (const Auxiliary window : kAllAuxiliaries)
                if (isViewable(desk.window(window)) != expected) return false;
            return true;
        };
        auto report = [&] {
            std::string states = "main " + std::to_string(isViewable(desk.main()));
            for (const Auxiliary window : kAllAuxiliaries)
                states += std::string(", ") + nameOf(window) + " " +
                          std::to_string(isViewable(desk.window(window)));
            return states;
        };

        if (c.away == Away::TrayClick)
            desk.tray().clickIcon();
        else
            xdotool({QStringLiteral("windowminimize"), desk.main()});
        EXPECT_TRUE(waitUntil([&] { return shown(false); }))
            << "left on the screen (1 = shown): " << report();

        if (c.away == Away::Minimised)
            xdotool({QStringLiteral("windowactivate"), desk.main()});
        else
            desk.tray().clickIcon();
        EXPECT_TRUE(waitUntil([&] { return shown(true); }))
            << "not back with the main window (1 = shown): " << report();
        for (const Auxiliary window : kAllAuxiliaries) {
            ASSERT_TRUE(waitUntilSettled(desk.window(window)));
            EXPECT_EQ(windowGeometry(desk.window(window)), places[std::size_t(window)])
                << nameOf(window) << " came back elsewhere";
        }
    }
}

// A drag of the main window by its caption takes along the windows docked below it, and the
// information window beside it; a window elsewhere stays where it is.
TEST_F(AuxiliaryWindowsE2E, DockedWindowsFollowADragOfTheMainWindow) {
    const struct {
        QSize screen;
        QPoint step;
        int steps;
        std::array<bool, kAllAuxiliaries.size()> follows;  // playlist, effects, information
    } cases[] = {
        // The playlist below the main window, the effect parameters beside it.
        {kLargeScreen, {-10, -15}, 10, {true, true, true}},
        // The effect parameters above the main window: there is no room below or beside.
        {kSmallScreen, {10, 0}, 10, {true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << " x " << c.screen.height());
        Desk desk;
        ASSERT_EQ(desk.start(c.screen, {}), "");
        std::array<QRect, kAllAuxiliaries.size()> before;
        for (const Auxiliary window : kAllAuxiliaries) {
            ASSERT_FALSE(desk.open(window).isEmpty()) << nameOf(window) << " did not open";
            before[std::size_t(window)] = windowGeometry(desk.window(window));
        }
        const QRect mainBefore = windowGeometry(desk.main());
        ASSERT_TRUE(dragCaption(desk.main(), c.step, c.steps))
            << "the main window did not follow the pointer";
        const QPoint moved = windowGeometry(desk.main()).topLeft() - mainBefore.topLeft();
        ASSERT_NE(moved, QPoint());
        for (const Auxiliary window : kAllAuxiliaries) {
            const std::size_t k = std::size_t(window);
            const QRect expected = before[k].translated(c.follows[k] ? moved : QPoint());
            const QString id = desk.window(window);
            EXPECT_TRUE(waitUntil([&] { return windowGeometry(id) == expected; }))
                << nameOf(window) << " at " << describe(windowGeometry(id)) << ", expected "
                << describe(expected) << " (was " << describe(before[k]) << ")";
        }
    }
}

// Whatever the order of opening, no window covers the main window or another open one, and all
// lie on the screen.
TEST_F(AuxiliaryWindowsE2E, EachWindowOpensWhereItCoversNoOtherWindow) {
    using A = Auxiliary;
    const struct {
        QSize screen;
        std::array<Auxiliary, 3> order;
    } cases[] = {
        {kLargeScreen, {A::Playlist, A::Effects, A::Info}},
        {kLargeScreen, {A::Effects, A::Playlist, A::Info}},
        {kLargeScreen, {A::Info, A::Effects, A::Playlist}},
        {kSmallScreen, {A::Playlist, A::Effects, A::Info}},
        {kSmallScreen, {A::Effects, A::Playlist, A::Info}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.screen.width() << " x " << c.screen.height() << ", " << nameOf(c.order[0])
                     << " then " << nameOf(c.order[1]) << " then " << nameOf(c.order[2]));
        Desk desk;
        ASSERT_EQ(desk.start(c.screen, {}), "");
        const QRect screen(QPoint(), c.screen);
        QList<std::pair<std::string, QRect>> placed{{"main", windowGeometry(desk.main())}};
        for (const Auxiliary window : c.order) {
            const QString id = desk.open(window);
            ASSERT_FALSE(id.isEmpty()) << nameOf(window) << " did not open";
            const QRect place = windowGeometry(id);
            EXPECT_TRUE(screen.contains(place)) << nameOf(window) << " at " << describe(place);
            for (const auto& [name, other] : placed)
                EXPECT_FALSE(place.intersects(other))
                    << nameOf(window) << " at " << describe(place) << " covers " << name << " at "
                    << describe(other);
            placed.append({nameOf(window), place});
        }
    }
}

// Type-to-find in the playlist takes every letter, the effect letters among them; the same
// letters on the main window switch effects.
TEST_F(AuxiliaryWindowsE2E, LettersTypedIntoThePlaylistFindEntriesAndSwitchNoEffect) {
    constexpr std::uint32_t kSelectedRow = 0x0066cc;  // the hot-track blue of selected rows
    constexpr int kListTop = 2 + 18, kRowHeight = 14;
    auto rowBand = [](int row) { return QRect(150, kListTop + row * kRowHeight + 3, 60, 8); };
    Desk desk;
    const QString list = desk.environment().path(QStringLiteral("start.pla"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const char* name : {"mono3.sap", "stereo.sap", "demo.sap"})
            file.write(QByteArray::fromStdString(tunePath(name).string()) + "|\r\n");
    }
    ASSERT_EQ(desk.start(kLargeScreen, {list}), "");
    const QString playlist = desk.open(Auxiliary::Playlist);
    ASSERT_FALSE(playlist.isEmpty());
    const std::vector<std::uint32_t> keysBefore =
        WindowPicture::of(desk.main()).part(face::kEffectKeys);
    ASSERT_FALSE(keysBefore.empty()) << "xwd read no picture of the main window";

    // A click on the first row gives the list the keyboard; "demo" finds the third row.
    clickIn(playlist, {60, kListTop + kRowHeight / 2});
    ASSERT_TRUE(
        waitUntil([&] { return WindowPicture::of(playlist).contains(rowBand(0), kSelectedRow); }));
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"),
             QStringLiteral("demo")});
    EXPECT_TRUE(waitUntil([&] {
        return WindowPicture::of(playlist).contains(rowBand(2), kSelectedRow);
    })) << "typing \"demo\" did not find demo.sap";
    EXPECT_EQ(WindowPicture::of(desk.main()).part(face::kEffectKeys), keysBefore)
        << "a letter typed into the playlist switched an effect";

    // On the main window the same letter does switch its effect.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), desk.main()});
    xdotool({QStringLiteral("key"), QStringLiteral("d")});
    EXPECT_TRUE(waitUntil([&] {
        return WindowPicture::of(desk.main()).part(face::kEffectKeys) != keysBefore;
    })) << "D on the main window did not switch the distortion";
}

}  // namespace
}  // namespace nebrik::test
