// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Unix-domain stream sockets for the hand-off between a second start and the running player,
// in plain POSIX calls: the player needs nothing else of a network library. Every descriptor is
// close-on-exec; no call raises SIGPIPE. Any thread.
#include <string>

namespace nebrik {

// A descriptor that closes itself.
class SocketFd {
public:
    SocketFd() = default;
    explicit SocketFd(int fd) : fd_(fd) {}
    SocketFd(SocketFd&& other) noexcept : fd_(other.release()) {}
    SocketFd& operator=(SocketFd&& other) noexcept;
    SocketFd(const SocketFd&) = delete;
    SocketFd& operator=(const SocketFd&) = delete;
    ~SocketFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void reset();

private:
    int fd_ = -1;
};

// Listens on `path` (replacing whatever socket lies there: the caller holds the instance lock),
// non-blocking, readable and writable by this user only. Invalid with `error` set on failure.
SocketFd listenOnLocalPath(const std::string& path, std::string& error);
// The next waiting connection, non-blocking; invalid when none is waiting (or on error).
SocketFd acceptLocalConnection(int listening);
// True when the peer of a connected socket runs as this user.
bool peerIsThisUser(int fd);

// A blocking connection to `path` whose sends and receives give up after `timeoutMs`; invalid
// when nobody listens there.
SocketFd connectToLocalPath(const std::string& path, int timeoutMs);
// Sends every byte (blocking socket); false on error or time-out. Unlike writeAll of core/io,
// a peer that has gone away gives false instead of SIGPIPE.
bool sendAll(int fd, const char* bytes, std::size_t size);

}  // namespace nebrik
