// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder/SapHeader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace nebrik {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kMaxHeaderLineBytes = 1024;

std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
    return text;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string_view trim(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

std::optional<int> parseDecimal(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<std::uint16_t> parseAddress(std::string_view text) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
    if (text.empty() || text.size() > 4 || ec != std::errc() || ptr != end) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// "mm:ss" or "mm:ss.xxx", optionally followed by LOOP; -1 when it cannot be read.
int parseTimeMs(std::string_view text) {
    text = trim(text.substr(0, text.find_first_of(" \t")));
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return -1;
    const std::string_view secondsPart = text.substr(colon + 1);
    const std::size_t dot = secondsPart.find('.');
    const auto minutes = parseDecimal(text.substr(0, colon));
    const auto seconds = parseDecimal(secondsPart.substr(0, dot));
    int millis = 0;
    if (dot != std::string_view::npos) {
        const std::string_view fraction = secondsPart.substr(dot + 1);
        const auto digits = parseDecimal(fraction);
        if (!digits || fraction.size() > 3) return -1;
        millis = *digits * (fraction.size() == 1 ? 100 : fraction.size() == 2 ? 10 : 1);
    }
    if (!minutes || !seconds || *minutes < 0 || *minutes > 9999 || *seconds < 0 || *seconds > 59) {
        return -1;
    }
    return (*minutes * 60 + *seconds) * 1000 + millis;
}

// The text between the first and the last quotation mark, or the whole value when unquoted.
std::string unquote(std::string_view value) {
    const std::size_t first = value.find('"');
    const std::size_t last = value.rfind('"');
    if (first == std::string_view::npos || first == last) return std::string(value);
    return std::string(value.substr(first + 1, last - first - 1));
}

bool isPrintable(std::string_view line) {
    return std::none_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\t';
    });
}

bool isDataMarker(Bytes file, std::size_t pos) {
    return pos + 1 < file.size() && file[pos] == 0xFF && file[pos + 1] == 0xFF;
}

// Reads header lines one by one; a line ends at CR LF, LF or CR.
class LineReader {
public:
    LineReader(Bytes file, std::size_t pos) : file_(file), pos_(pos) {}

    std::size_t position() const { return pos_; }
    bool atEnd() const { return pos_ >= file_.size(); }

    std::string_view next() {
        const std::size_t begin = pos_;
        while (pos_ < file_.size() && file_[pos_] != '\r' && file_[pos_] != '\n') ++pos_;
        const std::string_view line(reinterpret_cast<const char*>(file_.data()) + begin,
                                    pos_ - begin);
        if (pos_ < file_.size() && file_[pos_] == '\r') ++pos_;
        if (pos_ < file_.size() && file_[pos_] == '\n') ++pos_;
        return line;
    }

private:
    Bytes file_;
    std::size_t pos_;
};

class SapParser {
public:
    explicit SapParser(Bytes file) : file_(file) {}

    SapParseResult run() {
        SapParseResult result;
        if (readHeader() && checkHeader() && readBlocks() && checkEntryPoints()) {
            result.header.emplace(std::move(header_));
        }
        result.error = std::move(error_);
        result.warnings = std::move(warnings_);
        return result;
    }

private:
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    void warn(std::string message) { warnings_.push_back(std::move(message)); }

    static bool hasSignature(Bytes file) {
        return file.size() >= 4 && file[0] == 'S' && file[1] == 'A' && file[2] == 'P' &&
               (file[3] == '\r' || file[3] == '\n');
    }

    bool readHeader() {
        if (!hasSignature(file_)) return fail("Not a SAP file");
        LineReader lines(file_, 0);
        lines.next();  // the signature
        for (int lineNumber = 2;; ++lineNumber) {
            if (isDataMarker(file_, lines.position())) {
                dataStart_ = lines.position() + 2;
                return true;
            }
            if (lines.atEnd()) return fail("Truncated SAP file: the music data is missing");
            const std::string_view line = lines.next();
            if (line.size() > kMaxHeaderLineBytes || !isPrintable(line)) {
                return fail("Damaged SAP file: header line " + std::to_string(lineNumber) +
                            " is not text");
            }
            if (!readTag(trim(line))) return false;
            // A TYPE R file has no binary blocks: its register frames follow the blank line
            // that ends the header.
            if (header_.type == 'R' && trim(line).empty()) {
                dataStart_ = lines.position();
                return true;
            }
        }
    }

    bool readTag(std::string_view line) {
        if (line.empty()) return true;
        const std::size_t gap = line.find_first_of(" \t");
        const std::string keyword = upper(line.substr(0, gap));
        const std::string_view value =
            gap == std::string_view::npos ? std::string_view() : trim(line.substr(gap));

        if (std::optional<std::string>* text = textField(keyword)) {
            *text = unquote(value);
        } else if (keyword == "STEREO") {
            header_.stereo = true;
        } else if (keyword == "NTSC") {
            header_.ntsc = true;
        } else if (keyword == "TIME") {
            header_.songLengthsMs.push_back(parseTimeMs(value));
        } else if (keyword == "SONGS") {
            return readNumber(keyword, value, 1, SapHeader::kMaxSongs, songs_);
        } else if (keyword == "DEFSONG") {
            return readNumber(keyword, value, 0, SapHeader::kMaxSongs - 1, defaultSong_);
        } else if (keyword == "FASTPLAY") {
            return readNumber(keyword, value, 1, SapHeader::kMaxFastplayLines,
                              header_.fastplayLines);
        } else if (keyword == "TYPE") {
            return readType(value);
        } else if (keyword == "INIT") {
            return readAddress(keyword, value, header_.initAddress);
        } else if (keyword == "PLAYER") {
            return readAddress(keyword, value, header_.playerAddress);
        } else if (keyword == "MUSIC") {
            return readAddress(keyword, value, header_.musicAddress);
        } else if (keyword == "COVOX") {
            // Without a readable address the tune still plays, only its DACs stay silent.
            header_.covoxAddress = parseAddress(value);
        }
        // Other tags (NTSC variants of players, ...) change nothing we play.
        return true;
    }

    std::optional<std::string>* textField(const std::string& keyword) {
        if (keyword == "AUTHOR") return &header_.author;
        if (keyword == "NAME") return &header_.name;
        if (keyword == "DATE") return &header_.date;
        return nullptr;
    }

    bool readNumber(const std::string& keyword, std::string_view value, int min, int max,
                    std::optional<int>& out) {
        const auto number = parseDecimal(value);
        if (!number || *number < min || *number > max) {
            return fail("Damaged SAP file: " + keyword + " " + quoted(value) +
                        " is not a number from " + std::to_string(min) + " to " +
                        std::to_string(max));
        }
        out = *number;
        return true;
    }

    bool readAddress(const std::string& keyword, std::string_view value,
                     std::optional<std::uint16_t>& out) {
        out = parseAddress(value);
        if (!out) {
            return fail("Damaged SAP file: " + keyword + " " + quoted(value) +
                        " is not a hexadecimal address");
        }
        return true;
    }

    bool readType(std::string_view value) {
        if (value.size() == 1 &&
            std::string_view("BCDSR").find(value[0]) != std::string_view::npos) {
            header_.type = value[0];
            return true;
        }
        const std::string shown = value.empty() ? std::string("?") : std::string(value);
        return fail("Unsupported SAP type " + shown + " (a SAP file is of type B, C, D, S or R)");
    }

    bool checkHeader() {
        header_.songCount = songs_.value_or(1);
        const int wanted = defaultSong_.value_or(0);
        header_.defaultSong = std::min(wanted, header_.songCount - 1);
        if (wanted != header_.defaultSong) {
            warn("DEFSONG " + std::to_string(wanted) + " is beyond the " +
                 std::to_string(header_.songCount) + " songs of the file; starting with song " +
                 std::to_string(header_.defaultSong + 1));
        }
        const char type = header_.type;
        if ((type == 'B' || type == 'C') && !header_.playerAddress) {
            return fail("Damaged SAP file: the PLAYER address is missing");
        }
        if ((type == 'B' || type == 'D' || type == 'S') && !header_.initAddress) {
            return fail("Damaged SAP file: the INIT address is missing");
        }
        if (header_.type == 'C' && !header_.musicAddress) {
            return fail("Damaged SAP file: the MUSIC address is missing");
        }
        return true;
    }

    bool readBlocks() {
        if (header_.type == 'R') return readRegisterFrames();
        std::size_t pos = dataStart_;
        while (file_.size() - pos >= 4) {
            if (isDataMarker(file_, pos)) pos += 2;  // the marker may repeat before any block
            if (file_.size() - pos < 4) break;
            SapDataBlock block;
            block.start = static_cast<std::uint16_t>(file_[pos] | file_[pos + 1] << 8);
            block.end = static_cast<std::uint16_t>(file_[pos + 2] | file_[pos + 3] << 8);
            block.fileOffset = pos + 4;
            if (block.end < block.start) {
                return fail("Damaged SAP file: the data block at byte " + std::to_string(pos) +
                            " ends before it starts");
            }
            block.bytesPresent = std::min(block.size(), file_.size() - block.fileOffset);
            header_.blocks.push_back(block);
            pos = block.fileOffset + block.bytesPresent;
        }
        if (header_.blocks.empty()) return fail("Truncated SAP file: the music data is missing");
        return true;
    }

    // Whole frames only: a cut-off last frame is dropped.
    bool readRegisterFrames() {
        header_.registerFramesOffset = dataStart_;
        header_.registerFrameCount = (file_.size() - dataStart_) / SapHeader::kRegisterFrameBytes;
        if (header_.registerFrameCount == 0) {
            return fail("Truncated SAP file: the music data is missing");
        }
        return true;
    }

    // Where the tune's code is entered, by type: a TYPE C player is entered at PLAYER+3 and
    // PLAYER+6 only, so its code may start there.
    std::vector<std::pair<const char*, std::uint16_t>> entryPoints() const {
        std::vector<std::pair<const char*, std::uint16_t>> entries;
        const auto plus = [](std::uint16_t address, int offset) {
            return static_cast<std::uint16_t>(address + offset);
        };
        switch (header_.type) {
            case 'B':
                entries = {{"PLAYER", *header_.playerAddress}, {"INIT", *header_.initAddress}};
                break;
            case 'C':
                entries = {{"PLAYER+3", plus(*header_.playerAddress, 3)},
                           {"PLAYER+6", plus(*header_.playerAddress, 6)}};
                break;
            case 'D':
                entries = {{"INIT", *header_.initAddress}};
                if (header_.playerAddress) entries.emplace_back("PLAYER", *header_.playerAddress);
                break;
            case 'S':
                entries = {{"INIT", *header_.initAddress}};
                break;
            default:
                break;
        }
        return entries;
    }

    // The emulator starts at the entry points; they must lie in data that arrived whole.
    bool checkEntryPoints() {
        if (header_.type == 'R') return true;
        const SapDataBlock& last = header_.blocks.back();
        const bool truncated = !last.complete();
        const auto entries = entryPoints();

        for (const auto& entry : entries) {
            // Plain names, not a structured binding: clang 14 cannot capture one in the lambda.
            const char* const keyword = entry.first;
            const std::uint16_t address = entry.second;
            const bool loaded = std::any_of(
                header_.blocks.begin(), header_.blocks.end(),
                [&](const SapDataBlock& b) { return b.complete() && b.contains(address); });
            if (loaded) continue;
            if (truncated && last.contains(address)) {
                return fail("Truncated SAP file: the file ends " +
                            std::to_string(last.size() - last.bytesPresent) +
                            " bytes before the end of its player code");
            }
            return fail(std::string("Damaged SAP file: no code is loaded at the ") + keyword +
                        " address " + hex4(address));
        }
        if (truncated) {
            warn("Truncated SAP file: the data block " + hex4(last.start) + "-" + hex4(last.end) +
                 " lacks its last " + std::to_string(last.size() - last.bytesPresent) +
                 " bytes and was left out; the tune may not sound right");
            header_.blocks.pop_back();
        }
        return true;
    }

    Bytes file_;
    SapHeader header_;
    std::string error_;
    std::vector<std::string> warnings_;
    std::optional<int> songs_;
    std::optional<int> defaultSong_;
    std::size_t dataStart_ = 0;
};

void appendLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\r');
    out.push_back('\n');
}

}  // namespace

SapParseResult parseSap(std::span<const std::uint8_t> file) { return SapParser(file).run(); }

std::string sapHeaderText(const SapHeader& header) {
    return "AUTHOR " + quoted(header.author.value_or("")) + "\r\n" +  //
           "NAME " + quoted(header.name.value_or("")) + "\r\n" +      //
           "DATE " + quoted(header.date.value_or(""));
}

std::vector<std::uint8_t> sapDecoderImage(const SapHeader& header,
                                          std::span<const std::uint8_t> file) {
    std::vector<std::uint8_t> image;
    appendLine(image, "SAP");
    appendLine(image, "SONGS " + std::to_string(header.songCount));
    appendLine(image, std::string("TYPE ") + header.type);
    if (header.initAddress) appendLine(image, "INIT " + hex4(*header.initAddress));
    if (header.playerAddress) appendLine(image, "PLAYER " + hex4(*header.playerAddress));
    if (header.musicAddress) appendLine(image, "MUSIC " + hex4(*header.musicAddress));
    // The emulator knows no NTSC tag; an NTSC tune's player still has to run 60 times a second.
    appendLine(image, "FASTPLAY " + std::to_string(header.linesPerCall()));
    if (header.stereo) appendLine(image, "STEREO");
    image.push_back(0xFF);
    image.push_back(0xFF);
    for (const SapDataBlock& block : header.blocks) {
        for (std::uint16_t address : {block.start, block.end}) {
            image.push_back(static_cast<std::uint8_t>(address & 0xFF));
            image.push_back(static_cast<std::uint8_t>(address >> 8));
        }
        const auto data = file.subspan(block.fileOffset, block.bytesPresent);
        image.insert(image.end(), data.begin(), data.end());
    }
    return image;
}

}  // namespace nebrik
