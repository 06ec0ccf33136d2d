// SPDX-License-Identifier: GPL-3.0-or-later
// Playlist costs at 100,000 entries: reading and writing the .pla file, drawing one whole
// random cycle, removing a scattered selection.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <vector>

#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistModel.h"

namespace {

// Also the number of draws per iteration in the random-order benchmark, so the model there must
// hold exactly this many entries for the two to match.
constexpr int kEntries = 100000;

// Names as a large collection has them: a folder per artist, some below the playlist's folder,
// some elsewhere on the disk.
QList<QByteArray> collectionNames(const QByteArray& folder) {
    QList<QByteArray> names;
    names.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        // Twenty tunes share an artist: i 0 to 19 give "Artist 0", and the last, 99999, gives
        // "Artist 4999".
        const QByteArray artist = "Artist " + QByteArray::number(i / 20);
        const QByteArray tune = "Tune " + QByteArray::number(i) + ".sap";
        // Every fourth name lies outside the given folder: 4 becomes "/srv/music/Artist 0/Tune
        // 4.sap", while 5 goes below the folder. The names are only text; no tune files are
        // created.
        names.push_back(i % 4 == 0 ? QByteArray("/srv/music/" + artist + '/' + tune)
                                   : QByteArray(folder + '/' + artist + '/' + tune));
    }
    return names;
}

// The folder is declared first and so destroyed last; its destructor deletes the directory with
// the playlists in it.
struct Collection {
    QTemporaryDir folder;
    QByteArray playlistName;
    nebrik::PlaylistModel model;

    Collection() {
        playlistName = QFile::encodeName(folder.path()) + "/collection.pla";
        model.AddEntries(collectionNames(QFile::encodeName(folder.path())));
        // Without the saved file the load benchmark would have nothing to read, so a failure ends
        // the run.
        if (!nebrik::SavePlaylist(model, playlistName)) std::abort();
    }
};

Collection& collection() {
    // Built on the first call, then shared by the load and save benchmarks, so the setup is paid
    // for once and outside their timed loops.
    static Collection instance;
    return instance;
}

void BM_PlaylistLoad100k(benchmark::State& state) {
    Collection& shared = collection();
    for (auto _ : state) {
        // A new model each time keeps entries from piling up; its destruction at the end of the
        // body is timed too.
        nebrik::PlaylistModel model;
        model.AddEntries(nebrik::ReadPlaylist(shared.playlistName).entries);
        benchmark::DoNotOptimize(model.Count());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
    state.SetBytesProcessed(state.iterations() *
                            QFile(QFile::decodeName(shared.playlistName)).size());
}
BENCHMARK(BM_PlaylistLoad100k)->Unit(benchmark::kMillisecond);

void BM_PlaylistSave100k(benchmark::State& state) {
    Collection& shared = collection();
    // A separate name leaves the file that the load benchmark reads untouched.
    const QByteArray target = QFile::encodeName(shared.folder.path()) + "/saved.pla";
    for (auto _ : state) {
        benchmark::DoNotOptimize(nebrik::SavePlaylist(shared.model, target));
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlaylistSave100k)->Unit(benchmark::kMillisecond);

// PickNextEntry 100,000 times: one whole cycle of the random order.
void BM_PlaylistDrawWholeCycle100k(benchmark::State& state) {
    nebrik::PlaylistModel model;
    model.AddEntries(collectionNames("/music"));
    for (auto _ : state) {
        // The model outlives the iteration, so each round carries on from the state the previous
        // draws left.
        for (int i = 0; i < kEntries; ++i) benchmark::DoNotOptimize(model.PickNextEntry());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlaylistDrawWholeCycle100k)->Unit(benchmark::kMillisecond);

// Every other row selected and removed: 50,000 rows, 50,000 pool removals.
void BM_PlaylistRemoveEveryOtherRow100k(benchmark::State& state) {
    const QList<QByteArray> names = collectionNames("/music");
    std::vector<int> everyOther;
    for (int row = 0; row < kEntries; row += 2) everyOther.push_back(row);
    for (auto _ : state) {
        state.PauseTiming();
        // Removal uses the model up, so each iteration needs a full one, built with the clock
        // stopped. Holding it by pointer lets reset() destroy it while the clock is stopped again;
        // a plain local would be destroyed after ResumeTiming and counted.
        auto model = std::make_unique<nebrik::PlaylistModel>();
        model->AddEntries(names);
        state.ResumeTiming();
        model->RemoveSelectedEntries(everyOther);
        benchmark::DoNotOptimize(model->Count());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    // Counts removed rows, 50,000 per iteration, not the entries in the model.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(everyOther.size()));
}
BENCHMARK(BM_PlaylistRemoveEveryOtherRow100k)->Unit(benchmark::kMillisecond);

}  // namespace
