// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Replacing a whole file so that readers see either the old contents or the complete new ones,
// never a mix, even when the machine stops halfway. Plain C++; safe on any thread as long as two
// writers do not replace the same file at once.
#include <string>
#include <string_view>

namespace nebrik {

struct AtomicWriteResult {
    std::string error;  // empty on success; otherwise why, naming the file

    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

// Writes `bytes` to a new file in the target's folder, flushes it to the disk and renames it over
// `path`. An existing target keeps its permission bits; a missing one is created with the
// process's default permissions. When `path` is a symbolic link (or a chain of them), the file
// it points to is replaced and the link stays. On failure the target is unchanged and the
// temporary file is gone.
[[nodiscard]] AtomicWriteResult replaceFileAtomically(const std::string& path,
                                                      std::string_view bytes);

// The file a chain of symbolic links ends at (the path itself when it is no link); a dangling
// link gives the name it points to, so writing creates that file. Relative link targets are taken
// from the link's own folder.
std::string resolveLinkTarget(const std::string& path);

}  // namespace nebrik
