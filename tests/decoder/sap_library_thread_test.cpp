// SPDX-License-Identifier: GPL-3.0-or-later
// The audio thread renders while the control thread loads files and changes subsongs, as in
// the player. Meant to run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "decoder/DecoderTestSupport.h"
#include "decoder/SapLibrary.h"

namespace nebrik::test {
namespace {

TEST(SapLibraryThreads, RenderingGoesOnWhileFilesAndSongsChange) {
    SapLibrary library;
    ASSERT_TRUE(library.LoadSapLibrary());

    std::atomic<bool> stop{false};
    std::atomic<long> buffers{0}, soundingBuffers{0};
    std::thread audio([&] {
        Pcm buffer(512 * 2);
        while (!stop.load()) {
            library.sapRenderBuffer(buffer.data(), 512);
            ++buffers;
            if (std::any_of(buffer.begin(), buffer.end(), [](auto s) { return s != 0; })) {
                ++soundingBuffers;
            }
        }
    });

    const std::vector<std::string> files = {"mono3.sap", "stereo.sap",   "haltsatload.sap",
                                            "demo.sap",  "fastplay.sap", "truncated.sap"};
    int loaded = 0;
    for (int round = 0; round < 120; ++round) {
        const std::string& file = files[round % files.size()];
        const TSapMusicInfo* info = library.sapLoadMusicFile(tunePath(file).c_str());
        if (info != nullptr) {
            ++loaded;
            for (int song = 0; song < 3; ++song) library.sapPlaySong(song);
        }
        if (round % 25 == 24) {
            library.UnloadSapLibrary();
            ASSERT_TRUE(library.LoadSapLibrary());
        }
        std::this_thread::yield();
    }
    // Let the renderer hear the last tune before stopping.
    ASSERT_NE(library.sapLoadMusicFile(tunePath("mono3.sap").c_str()), nullptr);
    const long before = soundingBuffers.load();
    while (soundingBuffers.load() < before + 4) std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_EQ(loaded, 80);
    EXPECT_GT(buffers.load(), soundingBuffers.load() / 2);
}

}  // namespace
}  // namespace nebrik::test
