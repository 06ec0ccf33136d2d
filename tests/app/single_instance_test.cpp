// SPDX-License-Identifier: GPL-3.0-or-later
// The single running instance: the name a second start sends, hand-offs that arrive before the
// windows exist, and the signal bridge that is set up before the first window.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <csignal>
#include <functional>
#include <future>
#include <string_view>

#include "app/LocalSocket.h"
#include "app/SignalBridge.h"
#include "app/SingleInstance.h"

namespace nebrik {
namespace {

// Runs the event loop until `done` holds (or a generous guard passes, which the caller's
// assertion then reports).
bool processEventsUntil(const std::function<bool()>& done) {
    const QDeadlineTimer guard(20000);
    while (!done() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A private runtime folder for the lock and the endpoint, and a working folder of our own.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime_.isValid() && work_.isValid());
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
    }
    void TearDown() override {
        qputenv("XDG_RUNTIME_DIR", savedRuntime_);
        EXPECT_EQ(::chdir(savedCwd_.constData()), 0);
    }
    QByteArray workPath(const char* name) const {
        return QFile::encodeName(work_.path()) + '/' + name;
    }
    void touch(const char* name) const {
        QFile file(QFile::decodeName(workPath(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir runtime_;
    QTemporaryDir work_;
    QByteArray savedRuntime_;
    QByteArray savedCwd_;
};

TEST_F(SingleInstanceTest, TheSentNameIsAbsoluteFromTheSendersFolder) {
    ASSERT_EQ(::chdir(work_.path().toLocal8Bit().constData()), 0);
    const QByteArray here = QFile::encodeName(work_.path());
    const struct {
        QByteArray argument;
        QByteArray sent;
    } cases[] = {
        {"stereo.sap", here + "/stereo.sap"},
        {"tunes/a.sap", here + "/tunes/a.sap"},
        {"../up.pla", here + "/../up.pla"},
        {"caf\xe9.sap", here + "/caf\xe9.sap"},  // not UTF-8: the bytes travel unchanged
        {"/already/absolute.sap", "/already/absolute.sap"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(handOverPath(c.argument), c.sent) << c.argument.constData();
}

// A second start from another folder, fired before the running instance has its windows: the
// file waits, then reaches the handler under its absolute name, and the sender is answered.
TEST_F(SingleInstanceTest, HandOffFromAnotherFolderWaitsForTheWindowsAndArrivesAbsolute) {
    SingleInstance running;
    ASSERT_TRUE(running.claim());
    ASSERT_TRUE(running.listen()) << running.errorString().toStdString();
    touch("stereo.sap");
    ASSERT_EQ(::chdir(work_.path().toLocal8Bit().constData()), 0);  // the sender's folder

    const QList<QByteArray> files{"stereo.sap"};
    std::future<int> sender =
        std::async(std::launch::async, [&files] { return handOverToRunningInstance(files); });
    ASSERT_TRUE(processEventsUntil([&running] { return running.hasPendingFiles(); }));
    // The running instance lives in a folder of its own.
    ASSERT_EQ(::chdir(runtime_.path().toLocal8Bit().constData()), 0);

    QList<QByteArray> handled;
    running.setFileHandler([&handled](const QByteArray& path) { handled.append(path); });
    EXPECT_EQ(handled, QList<QByteArray>{workPath("stereo.sap")});
    EXPECT_FALSE(running.hasPendingFiles());
    ASSERT_TRUE(processEventsUntil([&sender] {
        return sender.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    EXPECT_EQ(sender.get(), 0);
}

// A socket left behind by a killed instance does not stop the next one from listening; a peer
// that sends something other than a record is dropped, and the next sender still gets through.
TEST_F(SingleInstanceTest, AStaleEndpointAndABadPeerDoNotStopTheNextHandOff) {
    const std::optional<QString> endpoint = instanceEndpointPath();
    ASSERT_TRUE(endpoint.has_value());
    const std::string endpointName = QFile::encodeName(*endpoint).toStdString();
    std::string error;
    listenOnLocalPath(endpointName, error);  // closed at once, its file left behind
    ASSERT_TRUE(QFileInfo::exists(*endpoint)) << error;

    SingleInstance running;
    ASSERT_TRUE(running.claim());
    ASSERT_TRUE(running.listen()) << running.errorString().toStdString();
    QList<QByteArray> handled;
    running.setFileHandler([&handled](const QByteArray& path) { handled.append(path); });

    const SocketFd bad = connectToLocalPath(endpointName, 5000);
    ASSERT_TRUE(bad.valid());
    ASSERT_TRUE(sendAll(bad.get(), "\0\0\0\0", 4));  // a length of 0 is no record
    const auto closedByTheInstance = [&bad] {
        pollfd peer{bad.get(), POLLIN, 0};
        char byte = 0;
        return ::poll(&peer, 1, 0) == 1 && ::recv(bad.get(), &byte, 1, MSG_DONTWAIT) == 0;
    };
    EXPECT_TRUE(processEventsUntil(closedByTheInstance));

    touch("next.sap");
    const QByteArray next = workPath("next.sap");
    const QList<QByteArray> files{next};
    std::future<int> sender =
        std::async(std::launch::async, [&files] { return handOverToRunningInstance(files); });
    ASSERT_TRUE(processEventsUntil([&sender] {
        return sender.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    EXPECT_EQ(sender.get(), 0);
    EXPECT_EQ(handled, QList<QByteArray>{next});
}

TEST_F(SingleInstanceTest, OnlyOneInstanceClaims) {
    SingleInstance first;
    ASSERT_TRUE(first.claim());
    SingleInstance second;
    EXPECT_FALSE(second.claim());
}

// Without XDG_RUNTIME_DIR the lock and the endpoint go to a folder under the temporary folder,
// which anyone could have made first.
TEST_F(SingleInstanceTest, TheFallbackFolderMustBeThisUsersAlone) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString folder = temp.path() + QStringLiteral("/nebrik-") + QString::number(::getuid());
    const QByteArray name = QFile::encodeName(folder);
    const QString other = temp.path() + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(other));
    ::chmod(QFile::encodeName(other).constData(), 0700);

    const struct {
        const char* what;
        std::function<void()> prepare;
        const char* refusal;  // nullptr: the folder is used
    } cases[] = {
        {"missing: created private", [] {}, nullptr},
        {"private already", [&] { ASSERT_EQ(::mkdir(name.constData(), 0700), 0); }, nullptr},
        {"open to others",
         [&] {
             ASSERT_EQ(::mkdir(name.constData(), 0755), 0);
             ::chmod(name.constData(), 0755);
         },
         "open to other users"},
        {"a link to a private folder", [&] { ASSERT_TRUE(QFile::link(other, folder)); },
         "not a folder"},
        {"a file",
         [&] {
             QFile file(folder);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         "not a folder"},
        {"another user's",
         [&] {
             ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
             ASSERT_EQ(::chown(name.constData(), ::getuid() + 1, ::getgid()), 0);
         },
         "belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool needsRoot = std::string_view(c.what) == "another user's";
        if (needsRoot && ::getuid() != 0) continue;  // only root can give a folder away
        QFile::remove(folder);
        ::rmdir(name.constData());
        c.prepare();
        QString error;
        const std::optional<QString> used = instanceDirectory(&error);
        SingleInstance instance;
        if (c.refusal == nullptr) {
            EXPECT_EQ(used, folder);
            struct stat info {};
            ASSERT_EQ(::lstat(name.constData(), &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_EQ(info.st_mode & 0777, 0700u);
            EXPECT_TRUE(instance.hasSafeFolder());
            EXPECT_TRUE(instance.claim());
        } else {
            EXPECT_FALSE(used.has_value());
            EXPECT_TRUE(error.contains(QLatin1String(c.refusal))) << error.toStdString();
            EXPECT_FALSE(instance.hasSafeFolder());
            EXPECT_FALSE(instance.claim()) << "no lock in a folder others control";
            EXPECT_FALSE(instance.listen());
            EXPECT_EQ(instance.errorString(), error);
        }
    }
    if (savedTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);
}

TEST(SignalBridgeTest, SigtermBecomesARequestOnTheGuiThread) {
    SignalBridge bridge;
    int requests = 0;
    QObject::connect(&bridge, &SignalBridge::terminationRequested, [&requests] { ++requests; });
    EXPECT_FALSE(bridge.requested());
    ASSERT_EQ(std::raise(SIGTERM), 0);  // the process lives on: the bridge only records it
    ASSERT_TRUE(processEventsUntil([&bridge] { return bridge.requested(); }));
    EXPECT_EQ(requests, 1);
}

}  // namespace
}  // namespace nebrik
