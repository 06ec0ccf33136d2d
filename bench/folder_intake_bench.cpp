// SPDX-License-Identifier: GPL-3.0-or-later
// A collection of 100,000 tunes in 1,000 folders dropped as one folder: how long until every
// tune is in the playlist (shown in a list view), and the longest stretch the GUI thread was
// blocked meanwhile (measured as the largest gap between 1 ms timer ticks).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include "playlist/FolderIntake.h"
#include "playlist/PlaylistModel.h"

namespace {

constexpr int kFolders = 1000;
constexpr int kTunesPerFolder = 100;

struct Tree {
    QTemporaryDir dir;
    Tree() {
        for (int f = 0; f < kFolders; ++f) {
            const QString folder = dir.filePath(QStringLiteral("Artist %1").arg(f));
            QDir().mkpath(folder);
            for (int t = 0; t < kTunesPerFolder; ++t) {
                QFile file(folder + QStringLiteral("/Tune %1.sap").arg(t));
                if (!file.open(QIODevice::WriteOnly)) std::abort();
            }
        }
    }
};

void BM_FolderDrop100k(benchmark::State& state) {
    static Tree tree;
    double longestBlockMs = 0;
    for (auto _ : state) {
        nebrik::PlaylistModel model;
        QListView view;
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(270, 433);
        view.show();
        nebrik::FolderIntake intake(model);
        QElapsedTimer sinceTick;
        qint64 longestGapNs = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        ticker.start(1);
        sinceTick.start();
        intake.addDropped({QFile::encodeName(tree.dir.path())});
        while (intake.busy()) QApplication::processEvents(QEventLoop::AllEvents);
        if (model.Count() != kFolders * kTunesPerFolder) state.SkipWithError("tunes missing");
        longestBlockMs = std::max(longestBlockMs, longestGapNs / 1e6);
    }
    state.counters["longest_gui_block_ms"] = longestBlockMs;
    state.SetItemsProcessed(state.iterations() * kFolders * kTunesPerFolder);
}
BENCHMARK(BM_FolderDrop100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
