// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LocalSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace nebrik {
namespace {

// Builds both ends of a Unix-domain stream connection, holding each new descriptor in a SocketFd
// so that an early return closes it. The listening end never blocks, while the connecting end
// blocks under a time limit that sendAll then works within. Failures come back as an invalid
// SocketFd or false, and only listenOnLocalPath adds a text.
constexpr int kBacklog = 8;

bool addressFor(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // The terminating NUL must fit too: with the 108 bytes Linux gives sun_path, the longest
    // usable path is 107 bytes.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

std::string describe(const char* what, const std::string& path, int error) {
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

void setTimeouts(int fd, int timeoutMs) {
    // 1500 ms becomes 1 s and 500000 us; 0 would mean no limit at all.
    const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

}  // namespace

SocketFd& SocketFd::operator=(SocketFd&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int SocketFd::release() { return std::exchange(fd_, -1); }

void SocketFd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

SocketFd listenOnLocalPath(const std::string& path, std::string& error) {
    sockaddr_un address{};
    if (!addressFor(path, address)) {
        error = "the endpoint name " + path + " is too long for a local socket";
        return {};
    }
    SocketFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        error = describe("Cannot create a socket for", path, errno);
        return {};
    }
    // A socket left by a killed instance; anything that is not a socket stays and bind fails.
    struct stat info {};
    // lstat looks at the name itself, so a symbolic link stays even when it points to a socket.
    if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) ::unlink(path.c_str());
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd.get(), kBacklog) != 0) {
        error = describe("Cannot listen on", path, errno);
        return {};
    }
    return fd;
}

SocketFd acceptLocalConnection(int listening) {
    return SocketFd(::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
}

bool peerIsThisUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The kernel supplies the uid, recorded when the connection was made; a failed query counts as
    // another user.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

SocketFd connectToLocalPath(const std::string& path, int timeoutMs) {
    sockaddr_un address{};
    if (!addressFor(path, address)) return {};
    SocketFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return {};
    // Set before connecting, because on Linux the send limit also bounds a connect that waits on a
    // full backlog.
    setTimeouts(fd.get(), timeoutMs);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    return fd;
}

bool sendAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        // An expired time limit arrives here as -1 with EAGAIN, and bytes sent earlier are not
        // taken back.
        if (sent <= 0) return false;
        // If 4 of 10 bytes were accepted, the next pass sends the remaining 6.
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace nebrik
