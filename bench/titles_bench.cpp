// SPDX-License-Identifier: GPL-3.0-or-later
// Titles for 10,000 entries: read from the files' headers on the worker with no cache yet
// (the files themselves in the system's page cache), and again from the title cache as at the
// next start; each time the longest the GUI thread was held (a 1 ms timer's longest gap, from the
// moment the rows are in) while a shown playlist window with "show author and title" filled.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "playback/PlaylistTitles.h"
#include "playback/TitleReader.h"
#include "playlist/PlaylistModel.h"
#include "playlist/window/PlaylistWindow.h"

namespace {

constexpr int kEntries = 10000;

// 10,000 small playable tunes, each with an author, a title and a length of its own.
struct TuneFolder {
    QTemporaryDir dir;
    QList<QByteArray> names;

    TuneFolder() {
        names.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            const std::string path =
                dir.path().toStdString() + "/tune" + std::to_string(i) + ".sap";
            std::ofstream out(path, std::ios::binary);
            out << "SAP\r\nAUTHOR \"Composer " << i / 20 << "\"\r\nNAME \"Tune " << i
                << "\"\r\nTIME 0" << i % 10 << ":" << 10 + i % 50
                << ".000\r\nTYPE B\r\nINIT 2000\r\nPLAYER 2000\r\n";
            out.write("\xFF\xFF\x00\x20\x00\x20\x60", 7);
            names.append(QByteArray::fromStdString(path));
        }
    }
};

TuneFolder& tunes() {
    static TuneFolder folder;
    return folder;
}

qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Fill {
    double seconds = 0;
    double longestBlockMs = 0;
    double longestBlockCpuMs = 0;
    int titled = 0;
};

// Fills the titles of a fresh list in a shown window, reading through `cachePath`.
Fill fillTitles(const std::string& cachePath) {
    nebrik::PlaylistModel model;
    QItemSelectionModel selection(&model);
    nebrik::PlaylistWindow window(model, selection);
    window.setShowTitles(true);
    window.show();
    QApplication::processEvents();
    nebrik::PlaylistTitles titles(model);
    titles.setCachePath(cachePath);

    QEventLoop loop;
    QObject::connect(&titles.reader(), &nebrik::TitleReader::idle, &loop, &QEventLoop::quit);
    QElapsedTimer sinceTick;
    qint64 longestNs = 0;
    QTimer ticker;
    // Every millisecond: often enough to see a block, seldom enough not to take a core from
    // the worker.
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    // Wall time between ticks includes the machine's other work; the GUI thread's own CPU time
    // between them is what it spent.
    qint64 longestCpuNs = 0;
    qint64 lastCpuNs = threadCpuNs();
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
        sinceTick.start();
        const qint64 cpuNs = threadCpuNs();
        longestCpuNs = std::max(longestCpuNs, cpuNs - lastCpuNs);
        lastCpuNs = cpuNs;
    });
    // Adding the rows and laying them out is the list's own cost, the same with titles or
    // without: the time and the block measured are what the titles cost after it (the worker
    // starts with the rows' arrival, so the time is measured from there).
    QElapsedTimer elapsed;
    elapsed.start();
    model.AddEntries(tunes().names);
    window.listView()->doItemsLayout();
    QApplication::processEvents();
    sinceTick.start();
    lastCpuNs = threadCpuNs();
    ticker.start();
    loop.exec();
    ticker.stop();
    Fill fill;
    fill.seconds = double(elapsed.nsecsElapsed()) / 1e9;
    fill.longestBlockMs = double(longestNs) / 1e6;
    fill.longestBlockCpuMs = double(longestCpuNs) / 1e6;
    for (int row = 0; row < model.Count(); ++row)
        if (model.Node(row)->LengthMs >= 0) ++fill.titled;
    return fill;
}

void report(benchmark::State& state, const Fill& fill) {
    state.SetIterationTime(fill.seconds);
    state.counters["gui_longest_block_ms"] = fill.longestBlockMs;
    state.counters["gui_longest_block_cpu_ms"] = fill.longestBlockCpuMs;
    state.counters["titled"] = fill.titled;
}

void BM_TitlesFill10kCold(benchmark::State& state) {
    tunes();
    for (auto _ : state) {
        QTemporaryDir cache;
        report(state, fillTitles(cache.path().toStdString() + "/nebrik/titles"));
    }
}
BENCHMARK(BM_TitlesFill10kCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TitlesFill10kFromCache(benchmark::State& state) {
    tunes();
    QTemporaryDir cache;
    const std::string path = cache.path().toStdString() + "/nebrik/titles";
    (void)fillTitles(path);  // the first run writes the cache
    for (auto _ : state) report(state, fillTitles(path));
}
BENCHMARK(BM_TitlesFill10kFromCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
