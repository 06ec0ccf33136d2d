// SPDX-License-Identifier: GPL-3.0-or-later
// The SAP header parser on any bytes, and the decoder's load of the same bytes from a file
// followed by a little rendering of every subsong: a tune that loads must render without
// crashing, hanging or reading out of bounds.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "decoder/SapHeader.h"
#include "decoder/SapLibrary.h"
#include "fuzz/ScratchFile.h"

namespace {

constexpr std::int32_t kFramesPerSubsong = 2048;  // about 46 ms

void checkParser(std::span<const std::uint8_t> bytes) {
    const nebrik::SapParseResult parsed = nebrik::parseSap(bytes);
    if (!parsed.header) return;
    const nebrik::SapHeader& header = *parsed.header;
    if (header.songCount < 1 || header.songCount > nebrik::SapHeader::kMaxSongs ||
        header.defaultSong < 0 || header.defaultSong >= header.songCount)
        std::abort();
    for (const nebrik::SapDataBlock& block : header.blocks) {
        if (block.fileOffset > bytes.size() || block.bytesPresent > bytes.size() - block.fileOffset)
            std::abort();
    }
    (void)nebrik::sapHeaderText(header);
    (void)nebrik::sapDecoderImage(header, bytes);
}

void loadAndRender(nebrik::SapLibrary& library, const std::string& path) {
    const nebrik::TSapMusicInfo* info = library.sapLoadMusicFile(path.c_str());
    if (info == nullptr) return;
    static std::array<std::int16_t, 2 * kFramesPerSubsong> buffer;
    const std::int32_t songs = std::max<std::int32_t>(info->SongCount, 1);
    for (std::int32_t song = 0; song < songs; ++song) {
        library.sapPlaySong(song);
        library.sapRenderBuffer(buffer.data(), kFramesPerSubsong);
        (void)library.songLengthMs(song);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static nebrik::SapLibrary library;
    static const bool loaded = library.LoadSapLibrary();
    static const nebrik::ScratchFile file(".sap");
    if (!loaded) std::abort();
    checkParser({data, size});
    if (file.write(data, size)) loadAndRender(library, file.path());
    return 0;
}
