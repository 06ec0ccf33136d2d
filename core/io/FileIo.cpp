// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/io/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nebrik {

bool isExistingRegularFile(const char* path) {
    struct stat info {};
    return path != nullptr && *path != '\0' && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

ssize_t readRetrying(int fd, void* buffer, std::size_t bytes) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, bytes);
        if (got >= 0 || errno != EINTR) return got;
    }
}

bool writeAll(int fd, const void* data, std::size_t bytes) {
    const auto* next = static_cast<const std::uint8_t*>(data);
    while (bytes > 0) {
        const ssize_t written = ::write(fd, next, bytes);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;  // no progress and no reason given
            return false;
        }
        next += written;
        bytes -= static_cast<std::size_t>(written);
    }
    return true;
}

int openRegularFile(const char* path) {
    if (path == nullptr || *path == '\0') {
        errno = ENOENT;
        return -1;
    }
    // O_NONBLOCK first: opening a pipe with no writer would wait for one. The file type is then
    // checked on the descriptor itself, so nothing can swap the file in between.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = kNotRegularFile;
    else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

const char* fileErrorText(int error) {
    if (error == kNotRegularFile) return "not a regular file (a pipe, socket or device)";
    return std::strerror(error);
}

namespace {

void readOpenFile(int fd, std::size_t maxBytes, WholeFile& result) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = errno;
        return;
    }
    if (info.st_size > static_cast<off_t>(maxBytes)) {
        result.tooLarge = true;
        return;
    }
    result.bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < result.bytes.size()) {
        const ssize_t got =
            readRetrying(fd, result.bytes.data() + done, result.bytes.size() - done);
        if (got < 0) {
            result.error = errno;
            break;
        }
        if (got == 0) break;  // the file shrank while we read it
        done += static_cast<std::size_t>(got);
    }
    result.bytes.resize(done);
}

}  // namespace

WholeFile readWholeFile(const char* path, std::size_t maxBytes) {
    WholeFile result;
    const int fd = openRegularFile(path);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    readOpenFile(fd, maxBytes, result);
    ::close(fd);
    return result;
}

}  // namespace nebrik
