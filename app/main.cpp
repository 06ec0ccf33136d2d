// The player's entry point: one running instance, the windows in their order, the command line.
#include <QApplication>
#include <QMessageBox>

#include "app/FloatingPoint.h"
#include "app/FontWarmUp.h"
#include "app/ImageTransfer.h"
#include "app/KeyRepeatFilter.h"
#include "app/MainWindow.h"
#include "app/SignalBridge.h"
#include "app/SingleInstance.h"
#include "core/AppTitle.h"
#include "display/DataModule.h"
#include "playback/Settings.h"
#include "playlist/window/PlaylistWindow.h"
#include "windows/PreferencesWindow.h"

int main(int argc, char** argv) {
    nebrik::FloatingPointGuard floatingPoint;
    nebrik::SingleInstance instance;
    if (instance.hasSafeFolder() && !instance.claim())
        return nebrik::handOverToRunningInstance(argc, argv);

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
    if (!instance.hasSafeFolder())
        qWarning("nebrik: running on its own, without handing over or receiving files: %s",
                 qUtf8Printable(instance.folderError()));
    else if (!instance.listen())
        qWarning("nebrik: files from a second start cannot be received: %s",
                 qUtf8Printable(instance.errorString()));
    // Closing the main window ends the program, whatever other windows are open.
    QApplication::setQuitOnLastWindowClosed(false);
    // A malformed song time ends start-up before any window exists, so nothing is saved over the
    // settings or the default playlist of this run.
    const nebrik::SettingsReadResult settings = nebrik::ReadSettings(nebrik::settingsFilePath());
    if (!settings.ok()) {
        QMessageBox::critical(nullptr, nebrik::kAppTitle, QString::fromStdString(settings.error));
        return 1;
    }
    if (!settings.warning.empty()) qWarning("nebrik: %s", settings.warning.c_str());
    nebrik::TdmData::shared();
    nebrik::MainWindow mainWindow;
    QObject::connect(&mainWindow, &nebrik::MainWindow::closed, &app, &QApplication::quit);
    nebrik::PlaylistWindow playlistWindow(mainWindow.playlist(), mainWindow.playlistSelection());
    mainWindow.setPlaylistWindow(&playlistWindow);
    QObject::connect(&playlistWindow, &nebrik::PlaylistWindow::playEntry, &mainWindow,
                     [&mainWindow](const QByteArray& fileName) {
                         mainWindow.controller().LoadSong(fileName);
                         mainWindow.controller().StartBClick();
                     });
    playlistWindow.setFolderIntake(&mainWindow.intake().folderIntake());
    playlistWindow.setOpenFolder(&mainWindow.intake().openFolder());
    // A file on its way to the trash must not be playing.
    QObject::connect(&playlistWindow, &nebrik::PlaylistWindow::filesAboutToBeTrashed, &mainWindow,
                     [&mainWindow](const QList<QByteArray>& fileNames) {
                         nebrik::PlaybackController& controller = mainWindow.controller();
                         if (fileNames.contains(controller.LoadedFile())) controller.StopBClick();
                     });
    nebrik::TNebrikConfig preferences;
    mainWindow.setPreferencesWindow(&preferences);
    QObject::connect(&signalBridge, &nebrik::SignalBridge::terminationRequested, &mainWindow,
                     &QWidget::close);
    // The desktop session ending quits without closing the window: the same shutdown runs.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &mainWindow, &QWidget::close);
    mainWindow.LoadSettings(settings.settings);
    // A signal during start-up: the list read from the default playlist is what gets saved.
    const bool hasArgument = argc > 1 && !signalBridge.requested();
    mainWindow.intake().openAtStart(hasArgument ? QByteArray(argv[1]) : QByteArray(), hasArgument);
    if (signalBridge.requested()) {
        mainWindow.close();
        return 0;
    }
    instance.setFileHandler(
        [&mainWindow](const QByteArray& path) { mainWindow.intake().handOver(path); });
    mainWindow.show();
    return app.exec();
}
