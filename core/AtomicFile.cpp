// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "core/io/FileIo.h"

namespace nebrik {
namespace {

// Linux gives up after 40 links; a loop of links ends here too.
constexpr int kMaxLinkHops = 40;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string describe(const char* what, const std::string& path, int error) {
    return std::string(what) + " " + path + ": " + std::generic_category().message(error);
}

// A new file beside `target` under a name nothing else uses; -1 with errno on failure.
int createTemporaryBeside(const std::string& target, std::string& temporaryName) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::string stem = folderOf(target) + "/." + baseNameOf(target) + ".tmp-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = stem + std::to_string(random() % 1000000000ULL);
        const int fd = ::open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The rename is only durable once the folder's entry is on the disk too.
void syncFolderOf(const std::string& path) {
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string resolveLinkTarget(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1,
                           '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0) return current;
        target.resize(static_cast<std::size_t>(n));
        current = target.front() == '/' ? target : folderOf(current) + "/" + target;
    }
    return current;
}

AtomicWriteResult replaceFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string target = resolveLinkTarget(path);
    struct stat link {};
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        return {describe("Cannot write", path, ELOOP)};
    std::string temporaryName;
    const int fd = createTemporaryBeside(target, temporaryName);
    if (fd < 0) return {describe("Cannot create a file beside", target, errno)};

    struct stat previous {};
    const bool keepsMode = ::stat(target.c_str(), &previous) == 0 && S_ISREG(previous.st_mode);
    bool ok = (!keepsMode || ::fchmod(fd, previous.st_mode & 07777) == 0) &&
              writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporaryName.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporaryName.c_str());
        return {describe("Cannot write", target, error)};
    }
    syncFolderOf(target);
    return {};
}

}  // namespace nebrik
