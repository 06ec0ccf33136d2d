// The player's entry point: one running instance, the windows in their order, the command line.
#include <QApplication>
#include <QFile>
#include <sys/stat.h>

#include "app/FloatingPoint.h"
#include "app/MainWindow.h"
#include "app/SignalBridge.h"
#include "app/SingleInstance.h"

namespace {

bool isExistingRegularFile(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    nebrik::FloatingPointGuard floatingPoint;
    nebrik::SingleInstance instance;
    if (!instance.claim()) return nebrik::handOverToRunningInstance(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nebrik"));
    nebrik::MainWindow mainWindow;
    nebrik::SignalBridge signalBridge;
    QObject::connect(&signalBridge, &nebrik::SignalBridge::terminationRequested, &mainWindow,
                     &QWidget::close);
    instance.listen([&mainWindow](const QByteArray& path) {
        mainWindow.controller().LoadSong(path);
        mainWindow.controller().StartBClick();
    });

    if (argc > 1 && isExistingRegularFile(argv[1])) {
        mainWindow.controller().LoadSong(QByteArray(argv[1]));
        mainWindow.controller().StartBClick();
    }
    mainWindow.show();
    return app.exec();
}
