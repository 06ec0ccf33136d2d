// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences window: its layout, the page tree that never folds, the option boxes as the
// options, hiding and showing, and the register button. Real widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

#include "display/CaptionBar.h"
#include "display/MouseInput.h"
#include "display/WindowFrame.h"
#include "playback/StoredOptions.h"
#include "windows/PreferencesWindow.h"

namespace nebrik {
namespace {

// The caption is null for controls that are not buttons; only buttons have their text compared.
struct ControlCase {
    const char* name;
    QRect geometry;  // in its parent
    const char* caption;
};

TEST(PreferencesWindowTest, ControlsSitWhereTheWindowWasLaidOut) {
    StoredOptions options;
    TNebrikConfig window(options);
    EXPECT_EQ(window.objectName(), QStringLiteral("TNebrikConfig"));
    EXPECT_EQ(window.size(), QSize(442, 313));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.pos(), QPoint(318, 421));
    // Each rectangle is relative to the control's own parent, which is why the register button and
    // the silence box can both start at (16, 24): they are on different pages.
    const ControlCase cases[] = {
        {"Header", {0, 0, 442, 18}, nullptr},
        {"tvConfig", {8, 24, 121, 249}, nullptr},
        {"Button1", {8, 280, 121, 25}, "Close"},
        {"nb", {136, 24, 302, 281}, nullptr},
        {"btnRegister", {16, 24, 161, 41}, "Register sap and pla extension"},
        {"cbSilenceDetection", {16, 24, 177, 17}, "silence detection (experimental)"},
        {"cbJumpToNextSong", {16, 48, 137, 17}, "jump to next song after :"},
        {"cbUseSongLength", {16, 72, 280, 17}, "use the song's own length when the file gives one"},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Searches the whole window by object name, so controls deep inside a page are found as
        // well.
        auto* control = window.findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), c.geometry);
        // The cast gives null for anything but a button, so a caption may be given only for
        // buttons.
        if (c.caption) {
            EXPECT_EQ(qobject_cast<QAbstractButton*>(control)->text(),
                      QString::fromUtf8(c.caption));
        }
    }
    EXPECT_EQ(window.Header->text(), QStringLiteral("Nebrik preferences"));
    EXPECT_EQ(window.Header->textAlignment(), CaptionBar::TextAlignment::ElideEnd);
    EXPECT_EQ(window.CloseB->text(), QStringLiteral("X"));
    EXPECT_EQ(window.CloseB->size(), QSize(11, 13));
    // right() is the last column a rectangle covers. In a header 442 wide that makes 442 - 1 - 2 =
    // 439, which leaves two columns free beside the button, as wide as the frame.
    EXPECT_EQ(window.CloseB->geometry().right(), window.Header->width() - 1 - 2);
}

TEST(PreferencesWindowTest, GroupBoxesFillTheirPages) {
    StoredOptions options;
    TNebrikConfig window(options);
    // Display holds the playlist's "show author and title"; Visualization stays empty.
    const QStringList titles = {QStringLiteral(" File type setup "), QStringLiteral(" Options "),
                                QStringLiteral(" Playlist ")};
    for (int page = 0; page < 3; ++page) {
        auto* group = window.nb->widget(page)->findChild<QGroupBox*>();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), titles[page]);
        // The box starts at the page's corner and has the full 302 by 281 of the notebook.
        EXPECT_EQ(group->geometry(), QRect(0, 0, 302, 281));
    }
    EXPECT_TRUE(window.nb->widget(3)->children().isEmpty());
}

// The path holds one text for a top node and two for a child of one; visibleControl is null for a
// page without controls.
struct PageCase {
    QStringList path;  // node texts from the top
    int page;
    const char* pageName;
    const char* visibleControl;
};

TEST(PreferencesWindowTest, EachNodeShowsItsPage) {
    test::MouseInput mouse;
    StoredOptions options;
    TNebrikConfig window(options);
    window.show();
    ASSERT_EQ(window.tvConfig->topLevelItemCount(), 2);
    EXPECT_EQ(window.nb->currentIndex(), 0);
    // The window opens on page 0, so the first case goes elsewhere and the last one comes back:
    // every click has to change the page.
    const PageCase cases[] = {
        {{QStringLiteral("Options")}, 1, "Options", "cbSilenceDetection"},
        {{QStringLiteral("Options"), QStringLiteral("Display")},
         2,
         "Display",
         "cbShowAuthorAndTitle"},
        {{QStringLiteral("Options"), QStringLiteral("Visualization")}, 3, "Visualization", nullptr},
        {{QStringLiteral("File types")}, 0, "FileTypes", "btnRegister"},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.pageName);
        QTreeWidgetItem* node = nullptr;
        for (int i = 0; i < window.tvConfig->topLevelItemCount(); ++i)
            if (window.tvConfig->topLevelItem(i)->text(0) == c.path[0])
                node = window.tvConfig->topLevelItem(i);
        ASSERT_NE(node, nullptr);
        if (c.path.size() > 1) {
            QTreeWidgetItem* child = nullptr;
            for (int i = 0; i < node->childCount(); ++i)
                if (node->child(i)->text(0) == c.path[1]) child = node->child(i);
            // Null when no child has the wanted text, hence the second check after this block.
            node = child;
        }
        ASSERT_NE(node, nullptr);
        const QRect at = window.tvConfig->visualItemRect(node);
        // visualItemRect speaks in the viewport's coordinates, so the click goes to the viewport
        // and not to the tree itself.
        mouse.click(window.tvConfig->viewport(), at.center());
        EXPECT_EQ(window.nb->currentIndex(), c.page);
        EXPECT_EQ(window.nb->currentWidget()->objectName(), QLatin1String(c.pageName));
        if (c.visibleControl) {
            // isVisible is true only when every parent is visible too, so this shows that the
            // control's page is really in front.
            EXPECT_TRUE(window.findChild<QWidget*>(QLatin1String(c.visibleControl))->isVisible());
        }
    }
}

TEST(PreferencesWindowTest, OptionsNeverFoldsAway) {
    test::MouseInput mouse;
    StoredOptions values;
    TNebrikConfig window(values);
    window.show();
    QTreeWidgetItem* options = window.tvConfig->topLevelItem(1);
    ASSERT_EQ(options->text(0), QStringLiteral("Options"));
    ASSERT_EQ(options->childCount(), 2);
    EXPECT_TRUE(options->isExpanded());
    const QRect at = window.tvConfig->visualItemRect(options);
    // A double click, collapseItem and the Left key are three ways in which a tree normally folds
    // a node. The state is read right after each one, so the node has to be open again by the time
    // the call returns.
    mouse.doubleClick(window.tvConfig->viewport(), at.center());
    EXPECT_TRUE(options->isExpanded());
    window.tvConfig->collapseItem(options);
    EXPECT_TRUE(options->isExpanded());
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    window.tvConfig->setCurrentItem(options);
    // sendEvent delivers the key before it returns. The node was made current first because the
    // key acts on the current item.
    QApplication::sendEvent(window.tvConfig, &left);
    EXPECT_TRUE(options->isExpanded());
    // The item of a folded branch has an empty rectangle, so this checks that the child is really
    // laid out, beyond the expanded flag.
    EXPECT_FALSE(window.tvConfig->visualItemRect(options->child(1)).isEmpty());
}

TEST(PreferencesWindowTest, TheBoxesAreTheOptions) {
    test::MouseInput mouse;
    StoredOptions options;
    TNebrikConfig window(options);
    EXPECT_FALSE(window.silenceDetection());
    EXPECT_FALSE(window.jumpToNextSong());
    EXPECT_TRUE(window.useSongLength());
    window.show();
    // The boxes are on page 1, which must be in front for them to take a click.
    window.nb->setCurrentIndex(1);
    // Close to the left edge and halfway down a box 17 pixels high, where the check mark is.
    mouse.click(window.cbSilenceDetection, QPoint(6, 8));
    mouse.click(window.cbJumpToNextSong, QPoint(6, 8));
    mouse.click(window.cbUseSongLength, QPoint(6, 8));
    EXPECT_TRUE(window.silenceDetection());
    EXPECT_TRUE(window.jumpToNextSong());
    // This option starts switched on, so its click turns it off while the other two go on.
    EXPECT_FALSE(window.useSongLength());
    EXPECT_TRUE(options.silenceDetection() && options.jumpToNextSong() && !options.useSongLength())
        << "a click sets the player's option";
    // The setter has to reach both the box and the stored option, just as a click does.
    window.setSilenceDetection(false);
    EXPECT_FALSE(window.cbSilenceDetection->isChecked());
    EXPECT_FALSE(options.silenceDetection());
}

// A window made over options the settings file changed shows them as they are.
TEST(PreferencesWindowTest, TheBoxesStartAsTheOptionsAre) {
    StoredOptions options;
    // Both values are the reverse of the defaults, so boxes that ignored the given options would
    // show. The jump option is left alone and must stay off.
    options.setSilenceDetection(true);
    options.setUseSongLength(false);
    const TNebrikConfig window(options);
    EXPECT_TRUE(window.cbSilenceDetection->isChecked());
    EXPECT_FALSE(window.cbJumpToNextSong->isChecked());
    EXPECT_FALSE(window.cbUseSongLength->isChecked());
}

TEST(PreferencesWindowTest, CloseAndXHideTheWindowAndTheBoxesKeepTheirStates) {
    test::MouseInput mouse;
    StoredOptions options;
    TNebrikConfig window(options);
    // The cast gives the list one element type, as the two buttons have different classes. Both
    // rounds use the same window, so the second also opens it again after an earlier close.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(window.Button1), window.CloseB}) {
        window.showAndRaise();
        // Set while the window is shown, then read again after it was hidden and reopened.
        window.setJumpToNextSong(true);
        ASSERT_TRUE(window.isVisible());
        mouse.click(button, button->rect().center());
        EXPECT_FALSE(window.isVisible());
        window.showAndRaise();
        window.showAndRaise();  // a second show only brings it forward
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.jumpToNextSong());
        // Leaves the window hidden, so the next round begins with a real opening.
        window.hide();
    }
}

// The register and remove buttons run their actions; only a failure is shown, in an error box.
TEST(PreferencesWindowTest, TheFileTypeButtonsReportOnlyAFailure) {
    // An empty error in the result means success. Each button is tried with both outcomes.
    struct Case {
        bool remove;
        FileTypesResult result;
        bool boxExpected;
    };
    const Case cases[] = {{false, {}, false},
                          {false, {QStringLiteral("Cannot write /x: no")}, true},
                          {true, {}, false},
                          {true, {QStringLiteral("Cannot remove /y: no")}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.remove ? "remove" : "register") << " " << c.result.error.toStdString());
        test::MouseInput mouse;
        StoredOptions options;
        TNebrikConfig window(options);
        int registrations = 0;
        int removals = 0;
        // Both handlers are set in every case and count their calls, so a button wired to the
        // wrong one is noticed.
        window.setRegisterFileTypes([&] {
            ++registrations;
            return c.result;
        });
        window.setUnregisterFileTypes([&] {
            ++removals;
            return c.result;
        });
        window.show();
        QString boxText;
        QTimer closer;  // answers the box once it is up; the click waits inside it until then
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // Runs every 10 ms. Until a message box is the active modal window the cast gives null
            // and the tick does nothing; accept then closes the box and lets the click return.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxText = box->text();
                box->accept();
            }
        });
        // Must be started before the click, because with an error box up the click does not return
        // until the timer has closed it.
        closer.start(10);
        QPushButton* button = c.remove ? window.btnUnregister : window.btnRegister;
        mouse.click(button, button->rect().center());
        QApplication::processEvents();
        EXPECT_EQ(registrations, c.remove ? 0 : 1);
        EXPECT_EQ(removals, c.remove ? 1 : 0);
        // boxText stays empty when no box came up, which is what the successful cases expect.
        EXPECT_EQ(boxText, c.boxExpected ? c.result.error : QString());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.nb->currentIndex(), 0);
    }
}

// The remove button sits beside the register button, as tall, inside the page's group box.
TEST(PreferencesWindowTest, TheRemoveButtonSitsBesideTheRegisterButton) {
    StoredOptions options;
    TNebrikConfig window(options);
    const QRect registerButton = window.btnRegister->geometry();
    const QRect removeButton = window.btnUnregister->geometry();
    EXPECT_EQ(window.btnUnregister->text(), QStringLiteral("Remove"));
    EXPECT_EQ(window.btnUnregister->parentWidget(), window.btnRegister->parentWidget());
    EXPECT_EQ(removeButton.top(), registerButton.top());
    EXPECT_EQ(removeButton.height(), registerButton.height());
    // right() is the last column still inside the register button, so a greater left edge means
    // the two do not overlap.
    EXPECT_GT(removeButton.left(), registerButton.right());
    EXPECT_LE(removeButton.right(), window.btnUnregister->parentWidget()->width());
}

// Pictures of the four pages: the silver frame on the outer two pixels, the caption bar on top.
// With NEBRIK_SCREENSHOT_DIR set they are saved there to be looked at.
TEST(PreferencesWindowTest, EveryPageIsFramedAndCaptioned) {
    StoredOptions options;
    TNebrikConfig window(options);
    window.setSilenceDetection(true);
    window.show();
    // Unset gives an empty value, and then the pictures are only checked, not saved.
    const QByteArray folder = qgetenv("NEBRIK_SCREENSHOT_DIR");
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        // Pages 0 and 1 belong to the two top nodes, pages 2 and 3 to the children of Options:
        // page 3 is child 3 - 2 = 1.
        QTreeWidgetItem* node = page < 2 ? window.tvConfig->topLevelItem(page)
                                         : window.tvConfig->topLevelItem(1)->child(page - 2);
        window.tvConfig->setCurrentItem(node);
        ASSERT_EQ(window.nb->currentIndex(), page);
        const QImage picture = window.grab().toImage();
        ASSERT_EQ(picture.size(), QSize(442, 313));
        // Two points each on the left, right and bottom edges, one for each pixel of the frame's
        // width. The top is left out because the caption bar lies there.
        for (const QPoint at : {QPoint(0, 200), QPoint(1, 200), QPoint(441, 200), QPoint(440, 200),
                                QPoint(200, 312), QPoint(200, 311)})
            EXPECT_EQ(picture.pixelColor(at), kFrameSilver) << at.x() << "," << at.y();
        // Only the blue part of the colour is compared, at one point near the top of the bar.
        EXPECT_EQ(picture.pixelColor(200, 2).blue(), CaptionBar::kActiveCaption.blue());
        if (!folder.isEmpty())
            picture.save(QString::fromLocal8Bit(folder) +
                         QStringLiteral("/preferences-page%1.png").arg(page));
    }
}

}  // namespace
}  // namespace nebrik

namespace nebrik {
namespace {

// Setting the text alone commits nothing; the Return key does. The event is delivered before
// sendEvent returns, so callers can check the outcome at once.
void typeSongTime(TNebrikConfig& window, const QString& text) {
    window.edSongTime->setFocus();
    window.edSongTime->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window.edSongTime, &enter);
}

// The song time beside the jump box: shown when the window opens, set by Enter, and a bad one
// refused where it was typed, with the reason, the song time left as it was.
TEST(PreferencesWindowTest, TheSongTimeFieldSetsTheSongTimeOrSaysWhyNot) {
    StoredOptions options;
    TNebrikConfig window(options);
    EXPECT_FALSE(window.edSongTime->isEnabled()) << "nothing to show before it is wired";
    // The song time is kept in days, so 300 seconds is 300 / 86400 and shows as 5:00.
    double limit = 300 / 86400.0;
    int sets = 0;
    // The first function reads the song time and the second sets it. The field has no value of its
    // own to fall back on, which is why it is disabled until both are given.
    window.setSongTimeAccess([&] { return limit; },
                             [&](double days) {
                                 limit = days;
                                 ++sets;
                             });
    window.showAndRaise();
    window.nb->setCurrentIndex(1);
    EXPECT_EQ(window.edSongTime->geometry().topLeft(), QPoint(157, 47));
    EXPECT_EQ(window.edSongTime->text(), QStringLiteral("5:00"));

    // The leading space is accepted and dropped from the text shown. 2:30 is 2 * 60 + 30 = 150
    // seconds; the comparison allows for the rounding of the division into days.
    typeSongTime(window, QStringLiteral(" 2:30"));
    EXPECT_DOUBLE_EQ(limit * 86400.0, 150.0);
    EXPECT_EQ(window.edSongTime->text(), QStringLiteral("2:30"));
    EXPECT_FALSE(window.lbSongTimeError->isVisible());

    // Each entry fails for its own reason: no colon, minutes above 59, letters for digits, and an
    // empty field, which counts as lacking the colon.
    const struct {
        const char* typed;
        const char* reason;
    } refused[] = {{"5", "need a colon"},
                   {"60:00", "between 0 and 59"},
                   {"a:00", "must be numbers"},
                   {"", "need a colon"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed);
        typeSongTime(window, QString::fromUtf8(c.typed));
        // Still 150 after every refusal, since a bad entry must not reach the setter.
        EXPECT_DOUBLE_EQ(limit * 86400.0, 150.0);
        EXPECT_EQ(window.edSongTime->text(), QString::fromUtf8(c.typed)) << "left to be mended";
        EXPECT_TRUE(window.lbSongTimeError->isVisible());
        EXPECT_TRUE(window.lbSongTimeError->text().contains(QLatin1String(c.reason)))
            << window.lbSongTimeError->text().toStdString();
    }
    // Only 2:30 got through; filling the field on opening does not count as setting.
    EXPECT_EQ(sets, 1);

    window.hide();
    // Changed behind the window's back while it is hidden. The last refused entry left an empty
    // field and a visible error, so reopening has to replace the text with 0:07 and clear the
    // message.
    limit = 7 / 86400.0;
    window.showAndRaise();
    EXPECT_EQ(window.edSongTime->text(), QStringLiteral("0:07")) << "reopened on the song time now";
    EXPECT_FALSE(window.lbSongTimeError->isVisible());
}

}  // namespace
}  // namespace nebrik
