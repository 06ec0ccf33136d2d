// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a 44100 Hz 16-bit stereo WAV file through a temporary file in the same folder that is
// renamed over the target only once complete, so a failed or interrupted render leaves no
// partial file. Header-only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "core/io/FileIo.h"

namespace nebrik::render {

class WavFile {
public:
    static constexpr std::uint32_t kSampleRate = 44100;
    static constexpr std::uint16_t kChannels = 2;
    static constexpr std::uint16_t kBitsPerSample = 16;
    static constexpr std::uint32_t kHeaderBytes = 44;

    WavFile() = default;
    ~WavFile() { discard(); }
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Creates the temporary file beside `path` with room for the header. A target that exists
    // but is no regular file (a device such as /dev/null, a pipe) is refused: the rename would
    // put a file in its place, which for a device node breaks the whole system.
    bool open(const std::string& path) {
        path_ = path;
        struct stat target {};
        if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
            error_ = path + " is not a regular file: give a file name";
            return false;
        }
        tempPath_ = path + ".partial-XXXXXX";
        std::vector<char> name(tempPath_.begin(), tempPath_.end());
        name.push_back('\0');
        fd_ = ::mkstemp(name.data());
        if (fd_ < 0) return fail("cannot create " + path);
        tempPath_ = name.data();
        const std::uint8_t emptyHeader[kHeaderBytes] = {};
        return writeAll(emptyHeader, sizeof emptyHeader);
    }

    // Appends interleaved 16-bit stereo frames.
    bool append(const std::int16_t* pcm, std::size_t frames) {
        dataBytes_ += frames * 4;
        if (dataBytes_ > 0xFFFFFFFFull - kHeaderBytes) {
            errno = EFBIG;
            return fail("cannot write " + path_);
        }
        if constexpr (std::endian::native == std::endian::little) {
            return writeAll(pcm, frames * 4);
        } else {
            std::vector<std::uint8_t> bytes(frames * 4);
            for (std::size_t i = 0; i < frames * 2; ++i) {
                put16(bytes.data() + 2 * i, static_cast<std::uint16_t>(pcm[i]));
            }
            return writeAll(bytes.data(), bytes.size());
        }
    }

    // Writes the header, makes the file durable and renames it into place.
    bool commit() {
        std::uint8_t header[kHeaderBytes];
        fillHeader(header, static_cast<std::uint32_t>(dataBytes_));
        if (::lseek(fd_, 0, SEEK_SET) != 0) return fail("cannot write " + tempPath_);
        if (!writeAll(header, sizeof header)) return false;
        // mkstemp makes the file private; give it the permissions a new file normally gets.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd_, 0666 & ~mask) != 0 || ::fsync(fd_) != 0) {
            return fail("cannot write " + tempPath_);
        }
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) return fail("cannot write " + tempPath_);
        if (std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
            return fail("cannot rename " + tempPath_ + " to " + path_);
        }
        tempPath_.clear();
        return true;
    }

    // Removes the temporary file (nothing once committed).
    void discard() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }

    const std::string& error() const { return error_; }

    static void fillHeader(std::uint8_t* h, std::uint32_t dataBytes) {
        std::memcpy(h, "RIFF", 4);
        put32(h + 4, 36 + dataBytes);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        put32(h + 16, 16);  // fmt chunk size
        put16(h + 20, 1);   // PCM
        put16(h + 22, kChannels);
        put32(h + 24, kSampleRate);
        put32(h + 28, kSampleRate * kChannels * kBitsPerSample / 8);  // bytes per second
        put16(h + 32, kChannels * kBitsPerSample / 8);                // bytes per frame
        put16(h + 34, kBitsPerSample);
        std::memcpy(h + 36, "data", 4);
        put32(h + 40, dataBytes);
    }

private:
    static void put16(std::uint8_t* at, std::uint16_t v) {
        at[0] = static_cast<std::uint8_t>(v);
        at[1] = static_cast<std::uint8_t>(v >> 8);
    }
    static void put32(std::uint8_t* at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    bool writeAll(const void* data, std::size_t bytes) {
        return nebrik::writeAll(fd_, data, bytes) || fail("cannot write " + tempPath_);
    }

    bool fail(std::string what) {
        error_ = what + ": " + std::generic_category().message(errno);
        return false;
    }

    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
    std::uint64_t dataBytes_ = 0;
    std::string error_;
};

}  // namespace nebrik::render
