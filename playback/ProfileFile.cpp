// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/ProfileFile.h"

#include <algorithm>

namespace nebrik {
namespace {

// Splits profile text into lines that keep their own line ends, finds keys by scanning those
// lines, and edits by replacing, inserting or erasing single lines. Joining the lines of an
// unedited file gives its bytes back exactly. A lookup has two stages: findSection gives a span of
// line indexes, and findKey searches inside that span. Each read or edit works out its span anew,
// because inserting or erasing a line shifts the indexes.
constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // A non-blank character was found above, so this search succeeds too and the length cannot
    // wrap.
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// Folds only A to Z and ignores the locale, so bytes outside ASCII must match exactly.
char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldCase(x) == foldCase(y);
           });
}

// "[name]" (blanks allowed around the brackets and the name) gives the name.
std::optional<std::string_view> sectionName(std::string_view line) {
    const std::string_view text = trimmed(line);
    if (text.empty() || text.front() != '[') return std::nullopt;
    // The first closing bracket ends the name and whatever follows it is ignored. "[]" gives an
    // empty name, which still counts as a header and so ends the section before it.
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trimmed(text.substr(1, close - 1));
}

bool isComment(std::string_view line) {
    const std::string_view text = trimmed(line);
    return !text.empty() && (text.front() == ';' || text.front() == '#');
}

// The key of a key=value line; nothing for comments, blank lines and lines without "=".
std::optional<std::string_view> keyName(std::string_view line) {
    // Headers are ruled out before the search for "=", so "[a=b]" starts a section and is not
    // taken for a key.
    if (isComment(line) || sectionName(line)) return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = trimmed(line.substr(0, equals));
    if (key.empty()) return std::nullopt;
    return key;
}

// Expects a line that keyName accepted, so "=" is present. Only the first one splits the line:
// a=b=c gives "b=c".
std::string valueOf(std::string_view line) {
    std::string_view value = trimmed(line.substr(line.find('=') + 1));
    // The blanks outside went first, so blanks inside the quotes survive. The size check keeps a
    // lone quote mark from counting as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    // The limit is applied after the quotes are gone, so they do not count towards it.
    return std::string(value.substr(0, ProfileFile::kMaxValueChars));
}

}  // namespace

// Text that ends in a line end yields no extra empty line, so bytes() does not grow the file.
ProfileFile::ProfileFile(std::string_view bytes) {
    bool sawEnding = false;
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        Line line;
        if (newline == std::string_view::npos) {
            line.text = std::string(bytes);
            bytes = {};
        } else {
            // For "a=1\r\n" the newline is at index 4 and the "\r" at 3, so the text is the first
            // 3 characters and the ending is "\r\n".
            const bool crlf = newline > 0 && bytes[newline - 1] == '\r';
            line.text = std::string(bytes.substr(0, crlf ? newline - 1 : newline));
            line.ending = crlf ? "\r\n" : "\n";
            bytes.remove_prefix(newline + 1);
            if (!sawEnding) newline_ = line.ending;
            sawEnding = true;
        }
        lines_.push_back(std::move(line));
    }
}

std::string ProfileFile::bytes() const {
    std::string out;
    for (const Line& line : lines_) out += line.text + line.ending;
    return out;
}

// The section runs from its header to the next header or the end of the file.
std::size_t ProfileFile::sectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && !sectionName(lines_[i].text)) ++i;
    return i;
}

std::optional<ProfileFile::SectionSpan> ProfileFile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::optional<std::string_view> name = sectionName(lines_[i].text);
        if (!name || !sameName(*name, section)) continue;
        // Without keys, lastKey stays on the header: findKey then has nothing to scan, and
        // writeString inserts right below the header.
        SectionSpan span{i, i, false};
        const std::size_t end = sectionEnd(i);
        for (std::size_t k = i + 1; k < end; ++k) {
            if (keyName(lines_[k].text)) {
                // Ends on the last key line, leaving out comments and blank lines that trail the
                // section.
                span.lastKey = k;
                span.hasKeys = true;
            }
        }
        return span;
    }
    return std::nullopt;
}

// When a key occurs twice in the section, the first line wins, for reading as well as for
// rewriting and removing.
std::optional<std::size_t> ProfileFile::findKey(const SectionSpan& span,
                                                std::string_view key) const {
    for (std::size_t k = span.header + 1; k <= span.lastKey && span.hasKeys; ++k) {
        const std::optional<std::string_view> name = keyName(lines_[k].text);
        if (name && sameName(*name, key)) return k;
    }
    return std::nullopt;
}

std::optional<std::string> ProfileFile::readString(std::string_view section,
                                                   std::string_view key) const {
    const std::optional<SectionSpan> span = findSection(section);
    if (!span) return std::nullopt;
    const std::optional<std::size_t> line = findKey(*span, key);
    if (!line) return std::nullopt;
    return valueOf(lines_[*line].text);
}

bool ProfileFile::hasKeys(std::string_view section) const {
    const std::optional<SectionSpan> span = findSection(section);
    return span && span->hasKeys;
}

// Without this, a section added after an unterminated "x=1" would give "x=1[NAME]" on one line.
void ProfileFile::endLastLine() {
    if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = newline_;
}

void ProfileFile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
    const std::string entry = std::string(key) + "=" + std::string(value);
    const std::optional<SectionSpan> span = findSection(section);
    if (!span) {
        endLastLine();
        lines_.push_back({"[" + std::string(section) + "]", newline_});
        lines_.push_back({entry, newline_});
        return;
    }
    if (const std::optional<std::size_t> line = findKey(*span, key)) {
        // The line end is kept, while the key takes the caller's spelling and any old spacing or
        // quotes on the line go.
        lines_[*line].text = entry;
        return;
    }
    // The last key may also be the file's unterminated last line: adding y=2 to "[A]\nx=1" must
    // first end the x=1 line. The reference is not used after the insert, which may move the
    // lines.
    Line& before = lines_[span->lastKey];
    if (before.ending.empty()) before.ending = newline_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(span->lastKey + 1),
                  Line{entry, newline_});
}

void ProfileFile::removeKey(std::string_view section, std::string_view key) {
    const std::optional<SectionSpan> span = findSection(section);
    if (!span) return;
    const std::optional<std::size_t> line = findKey(*span, key);
    if (!line) return;
    // The line goes together with its line end. A later duplicate of the key, if there is one,
    // becomes the one that lookups find.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
}

void ProfileFile::removeSectionWhenBare(std::string_view section) {
    const std::optional<SectionSpan> span = findSection(section);
    // The section is bare only if the line after the header is another header or the end of the
    // file.
    if (!span || sectionEnd(span->header) != span->header + 1) return;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(span->header));
}

}  // namespace nebrik
