// SPDX-License-Identifier: GPL-3.0-or-later
// The player's entry point: one running instance, the signals, the player and its main window.
#include <QApplication>

#include "app/FloatingPoint.h"
#include "app/FontWarmUp.h"
#include "app/ImageTransfer.h"
#include "app/KeyRepeatFilter.h"
#include "app/MainWindow.h"
#include "app/SignalBridge.h"
#include "app/SingleInstance.h"
#include "app/StartUp.h"
#include "app/player/Player.h"

int main(int argc, char** argv) {
    nebrik::FloatingPointGuard floatingPoint;
    // --help and --version are answered before anything else: no window, no hand-off, and the
    // running instance (if any) is not asked.
    const nebrik::CommandLine commandLine = nebrik::readCommandLine(argc, argv);
    if (commandLine.request != nebrik::CommandLine::Request::Play)
        return nebrik::answerCommandLine(commandLine);
    nebrik::SingleInstance instance;
    if (instance.hasSafeFolder() && !instance.claim())
        return nebrik::handOverToRunningInstance(commandLine.files, nebrik::addsOpenedFiles());

    nebrik::preferSocketImageTransfer();
    // The analyser box may get an X11 window of its own; the widgets beside it need none.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nebrik"));
    const nebrik::FontWarmUp fonts;
    nebrik::KeyRepeatFilter keyRepeats;
    app.installEventFilter(&keyRepeats);
    // Both before the first window or box: a second start or a signal during start-up must not
    // be lost. Hand-offs wait in the instance until the windows exist.
    nebrik::SignalBridge signalBridge;
    QObject::connect(&signalBridge, &nebrik::SignalBridge::terminationRequested, &app, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    nebrik::listenForSecondStarts(instance);
    // Closing the main window ends the program, whatever other windows are open.
    QApplication::setQuitOnLastWindowClosed(false);

    const std::optional<nebrik::Player::Setup> setup = nebrik::readPlayerSetup();
    if (!setup) return 1;
    nebrik::Player player(*setup);
    nebrik::MainWindow mainWindow(player);
    QObject::connect(&mainWindow, &nebrik::MainWindow::closed, &app, &QApplication::quit);
    QObject::connect(&signalBridge, &nebrik::SignalBridge::terminationRequested, &mainWindow,
                     &QWidget::close);
    // The desktop session ending quits without closing the window: the same shutdown runs.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &mainWindow, &QWidget::close);
    // A signal during start-up: the list read from the default playlist is what gets saved.
    // The files as the application object left them (it takes its own options out); only the
    // first one is used.
    const QList<QByteArray> files = nebrik::readCommandLine(argc, argv).files;
    const bool hasArgument = !files.isEmpty() && !signalBridge.requested();
    player.intake().openAtStart(hasArgument ? files.first() : QByteArray(), hasArgument);
    if (!hasArgument) player.returnToLastPlace();
    if (signalBridge.requested()) {
        mainWindow.close();
        return 0;
    }
    instance.setFileHandler([&player](const QByteArray& path) { player.intake().handOver(path); });
    mainWindow.show();
    return app.exec();
}
