// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a SAP file on our machine: whatever the parser accepts is loaded, and each
// subsong (the first few) runs for a few frames with a write log behind the chips. The machine
// must neither crash, hang nor read out of bounds, its clock only moves forward, and a stop
// always comes with a reason.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "decoder/SapHeader.h"
#include "decoder/SapMachinePlayer.h"
#include "decoder/SapWriteLog.h"

namespace {

constexpr int kMaxSongs = 4;
constexpr std::int64_t kCyclesPerSong = 4 * 312 * 114;  // four PAL frames
constexpr std::int64_t kSlice = 5000;                   // as an audio thread asks

void check(bool condition) {
    if (!condition) std::abort();
}

void playSong(nebrik::SapMachinePlayer& player, int song) {
    const nebrik::SapMachineStatus started = player.startSong(song);
    check(started.ok);
    const std::int64_t end = player.cycle() + kCyclesPerSong;
    while (player.cycle() < end) {
        const std::int64_t before = player.cycle();
        const std::int64_t target = std::min(end, before + kSlice);
        const nebrik::SapMachineStatus status = player.runUntil(target);
        if (!status.ok) {
            check(!status.error.empty());
            check(player.cycle() >= before);
            return;
        }
        check(player.cycle() >= target);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static nebrik::SapWriteLog log(false);
    // The machine is large: made once, reloaded for every input.
    static const auto player = std::make_unique<nebrik::SapMachinePlayer>(log, &log);
    const std::span<const std::uint8_t> bytes(data, size);
    const nebrik::SapParseResult parsed = nebrik::parseSap(bytes);
    if (!parsed.header) return 0;
    const nebrik::SapMachineStatus loaded = player->load(*parsed.header, bytes);
    check(loaded.ok);
    const int songs = std::min(parsed.header->songCount, kMaxSongs);
    for (int song = 0; song < songs; ++song) playSong(*player, song);
    return 0;
}
