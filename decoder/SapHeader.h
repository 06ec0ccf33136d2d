// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and checking a SAP file before the emulator sees it: the text header, the binary
// blocks, and a clean copy of the file for the emulator. Plain functions on bytes; no shared
// state, safe on any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nebrik {

// One Atari binary block: bytes [start, end] of memory, stored at `fileOffset` in the file.
struct SapDataBlock {
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    std::size_t fileOffset = 0;    // first data byte
    std::size_t bytesPresent = 0;  // fewer than size() when the file ends inside the block

    std::size_t size() const { return std::size_t{end} - start + 1; }
    bool complete() const { return bytesPresent == size(); }
    bool contains(std::uint16_t address) const { return address >= start && address <= end; }
};

// The playable facts of a SAP file; every field is checked.
struct SapHeader {
    static constexpr int kMaxSongs = 256;
    static constexpr int kPalLinesPerFrame = 312;
    static constexpr int kNtscLinesPerFrame = 262;
    // Real players are called as seldom as every dozen frames (FASTPLAY 3944); beyond a few
    // seconds between calls a value is a typing error, not a tune.
    static constexpr int kMaxFastplayLines = 65535;
    static constexpr int kRegisterFrameBytes = 9;  // one TYPE R frame: POKEY $D200-$D208

    // AUTHOR, NAME and DATE values without their quotation marks; empty when absent.
    std::optional<std::string> author;
    std::optional<std::string> name;
    std::optional<std::string> date;
    int songCount = 1;    // SONGS, 1..kMaxSongs
    int defaultSong = 0;  // DEFSONG, 0-based, within songCount
    bool stereo = false;
    bool ntsc = false;
    std::optional<int> fastplayLines;            // FASTPLAY: scan lines between player calls
    char type = 'B';                             // B, C, D, S or R
    std::optional<std::uint16_t> initAddress;    // B, D and S
    std::optional<std::uint16_t> playerAddress;  // B and C; optional for D
    std::optional<std::uint16_t> musicAddress;   // C
    std::optional<std::uint16_t> covoxAddress;   // COVOX: four 8-bit DACs from this address
    std::vector<int> songLengthsMs;              // TIME lines in song order; -1 where unreadable
    std::vector<SapDataBlock> blocks;            // none for TYPE R
    // TYPE R: whole 9-byte frames of POKEY registers from `registerFramesOffset` of the file.
    std::size_t registerFramesOffset = 0;
    std::size_t registerFrameCount = 0;

    // Scan lines between player calls as the tune expects them (PAL or NTSC frame by default).
    int linesPerCall() const {
        return fastplayLines.value_or(ntsc ? kNtscLinesPerFrame : kPalLinesPerFrame);
    }
};

struct SapParseResult {
    std::optional<SapHeader> header;    // set when the file can be played
    std::string error;                  // why it cannot, in words for the user
    std::vector<std::string> warnings;  // playable, but something is off
};

// Parses and checks a whole SAP file. Header lines may end in CR LF, LF or CR.
[[nodiscard]] SapParseResult parseSap(std::span<const std::uint8_t> file);

// The file's AUTHOR, NAME and DATE lines, in this order, CR LF between them; a missing line is
// given with an empty value (DATE ""), so that fixed-width cuts of the lines stay valid.
std::string sapHeaderText(const SapHeader& header);

// A copy of the file that the emulator reads safely: a header with only the tags it needs,
// CR LF line ends, and the complete data blocks.
std::vector<std::uint8_t> sapDecoderImage(const SapHeader& header,
                                          std::span<const std::uint8_t> file);

}  // namespace nebrik
