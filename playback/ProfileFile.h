// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A profile (INI) file edited in place: section and key names are matched without regard to
// ASCII case, values are read the way the platform's profile reader gives them (blanks around
// them and one pair of enclosing quotes removed, at most 2047 characters), and a write changes
// only the one line it concerns. Every other byte of the file, comments, blank lines, odd
// spacing and line ends included, stays as it was. Plain C++; one owner at a time.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nebrik {

class ProfileFile {
public:
    static constexpr std::size_t kMaxValueChars = 2047;

    ProfileFile() = default;
    explicit ProfileFile(std::string_view bytes);

    // The value of `key` in the first section called `section`; nothing when either is missing.
    std::optional<std::string> readString(std::string_view section, std::string_view key) const;
    // The section exists and holds at least one key.
    bool hasKeys(std::string_view section) const;
    // Sets `key` to `value`: the key's line is rewritten as key=value, or a new line is added
    // after the section's last key; a missing section is added at the end of the file.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    // Removes the line of `key` from the first section called `section`, when it is there.
    void removeKey(std::string_view section, std::string_view key);
    // Removes the first section called `section` when nothing follows its header line: no key,
    // no comment, no blank line. Undoes what writeString did when it added the section.
    void removeSectionWhenBare(std::string_view section);

    std::string bytes() const;

private:
    struct Line {
        std::string text;    // without its line end
        std::string ending;  // "\n", "\r\n" or empty for a last line without one
    };
    struct SectionSpan {
        std::size_t header;   // index of the [name] line
        std::size_t lastKey;  // index of its last key line, or `header` when it has none
        bool hasKeys;
    };

    std::optional<SectionSpan> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(const SectionSpan& span, std::string_view key) const;
    std::size_t sectionEnd(std::size_t header) const;
    void endLastLine();

    std::vector<Line> lines_;
    std::string newline_ = "\n";  // what added lines end with: the file's own first line end
};

}  // namespace nebrik
