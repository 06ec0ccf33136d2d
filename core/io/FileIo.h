// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plain POSIX file access the layers share, without Qt so that the decoder and the renderer can
// use it too. Any thread except the audio thread (these calls block on the disk).
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nebrik {

// True when `path` names an existing regular file, links followed: no folder, pipe or device.
bool isExistingRegularFile(const char* path);

// read(2) that carries on when a signal interrupts it. -1 and errno on failure, 0 at the end.
[[nodiscard]] ssize_t readRetrying(int fd, void* buffer, std::size_t bytes);

// Writes every byte, carrying on after signals. False and errno on failure.
[[nodiscard]] bool writeAll(int fd, const void* data, std::size_t bytes);

// Opens an existing regular file for reading without ever blocking: a pipe with no writer or a
// device would otherwise hold the caller (often the GUI thread) forever. Returns the descriptor,
// or -1 with errno set; EISDIR for a folder, kNotRegularFile for a pipe, socket or device.
inline constexpr int kNotRegularFile = -1000;  // not an errno value: check it before strerror
[[nodiscard]] int openRegularFile(const char* path);

// Words for an error of openRegularFile or readWholeFile, for messages users read.
const char* fileErrorText(int error);

struct WholeFile {
    std::vector<std::uint8_t> bytes;
    int error = 0;  // errno of the failure (EISDIR for a folder, kNotRegularFile); 0 on success
    bool tooLarge = false;  // the file is larger than the limit: nothing was read
};

// Reads a regular file of at most `maxBytes` in full (opened with openRegularFile). A file that
// shrinks while it is read yields what was there; a read error keeps the bytes read so far and
// sets `error`.
[[nodiscard]] WholeFile readWholeFile(const char* path, std::size_t maxBytes);

}  // namespace nebrik
