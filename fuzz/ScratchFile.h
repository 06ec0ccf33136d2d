// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file of this fuzzer process for readers that take a path: every input is written to it
// before the reader runs. Removed when the process ends normally.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace nebrik {

class ScratchFile {
public:
    explicit ScratchFile(const char* suffix) {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/nebrik-fuzz-" +
                std::to_string(::getpid()) + suffix;
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // False when the file cannot be written: the input is then skipped, not counted as a find.
    bool write(const std::uint8_t* data, std::size_t size) const {
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        if (file == nullptr) return false;
        const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
        return std::fclose(file) == 0 && written;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace nebrik
