// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A shown playlist window over its own model and selection, with XDG_DATA_HOME in a temporary
// folder (the window writes the default playlist there when it goes), and input delivered the
// way the platform delivers it, so shortcuts, double clicks and child hit-testing take part.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

#include "playlist/PlaylistModel.h"
#include "playlist/window/PlaylistWindow.h"

// QtGui's entry points for platform input; QtTest drives widgets through the same two.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers mods, const QString& text, bool autorep,
                                    ushort count);

namespace nebrik::test {

class PlaylistWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tempDir_.isValid());
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        hadDataHome_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(tempDir_.filePath(QStringLiteral("data"))));
        window_ = std::make_unique<PlaylistWindow>(model_, selection_);
    }
    void TearDown() override {
        window_.reset();
        if (hadDataHome_) {
            qputenv("XDG_DATA_HOME", savedDataHome_);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
    }

    void showWindow() {
        window_->show();
        QApplication::setActiveWindow(window_.get());
        window_->listView()->setFocus();
        settle();
    }
    // Runs `drive` on the modal dialog that `open` brings up, from inside its event loop.
    static void whileModal(const std::function<void()>& open,
                           const std::function<void(QWidget*)>& drive) {
        QTimer poll;
        bool driven = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || driven) return;
            driven = true;
            drive(modal);
        });
        poll.start(10);
        open();
        EXPECT_TRUE(driven) << "no dialog came up";
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    QString tempPath(const QString& name) const { return tempDir_.filePath(name); }
    QString dataHome() const { return tempDir_.filePath(QStringLiteral("data")); }

    void addEntries(std::initializer_list<const char*> names) {
        QList<QByteArray> list;
        for (const char* name : names) list.append(QByteArray(name));
        model_.AddEntries(list);
        settle();
    }
    void selectRows(std::initializer_list<int> rows) {
        selection_.clearSelection();
        for (int row : rows) selection_.select(model_.index(row), QItemSelectionModel::Select);
        settle();
    }
    std::vector<int> selectedRows() const { return PlaylistModel::rowsOf(selection_.selection()); }

    // A key press and release as the platform delivers it to the active window.
    void pressKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWindow* w = window_->windowHandle();
        qt_handleKeyEvent(w, QEvent::KeyPress, key, mods, QString(), false, 1);
        qt_handleKeyEvent(w, QEvent::KeyRelease, key, mods, QString(), false, 1);
        settle();
    }
    // A left click (or two in a row, which the platform turns into a double click) at a point of
    // the window.
    void click(QPoint windowPos, int times = 1) {
        timestampMs_ += 2000;  // never part of an earlier click's double click
        for (int i = 0; i < times; ++i) {
            mouse(QEvent::MouseButtonPress, windowPos, Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, windowPos, Qt::NoButton);
        }
        settle();
    }
    void mouse(QEvent::Type type, QPoint windowPos, Qt::MouseButtons state) {
        timestampMs_ += 10;
        qt_handleMouseEvent(window_->windowHandle(), windowPos, window_->mapToGlobal(windowPos),
                            state, Qt::LeftButton, type, Qt::NoModifier, timestampMs_);
        QApplication::processEvents();
    }
    // Where a row of the list is, in window coordinates.
    QPoint rowCentre(int row) const {
        QListView* view = window_->listView();
        const QRect rect = view->visualRect(model_.index(row));
        return view->viewport()->mapTo(window_.get(), rect.center());
    }

    QTemporaryDir tempDir_;
    PlaylistModel model_;
    QItemSelectionModel selection_{&model_};
    std::unique_ptr<PlaylistWindow> window_;

private:
    QByteArray savedDataHome_;
    bool hadDataHome_ = false;
    int timestampMs_ = 1000;
};

}  // namespace nebrik::test
