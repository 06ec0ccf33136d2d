// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist window at 100,000 entries: filling it (adding the entries, laying the view out and
// painting its first page) and paging through the whole list with every page painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <memory>

#include "playlist/PlaylistModel.h"
#include "playlist/window/PlaylistWindow.h"

namespace {

constexpr int kEntries = 100000;

QList<QByteArray> manyNames() {
    QList<QByteArray> names;
    names.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i)
        names.push_back("/srv/music/Artist " + QByteArray::number(i / 20) + "/Tune " +
                        QByteArray::number(i) + ".sap");
    return names;
}

// A shown window over its own model; its default playlist goes to a temporary folder.
struct ShownWindow {
    QTemporaryDir dataHome;
    QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    nebrik::PlaylistModel model;
    QItemSelectionModel selection{&model};
    std::unique_ptr<nebrik::PlaylistWindow> window;

    ShownWindow() {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        window = std::make_unique<nebrik::PlaylistWindow>(model, selection);
        window->show();
        QApplication::processEvents();
    }
    ~ShownWindow() {
        window.reset();
        qputenv("XDG_DATA_HOME", savedDataHome);
    }
    QListView& view() { return *window->listView(); }
    // Lays out and paints what the view shows now.
    void paintNow() {
        QApplication::processEvents();
        view().viewport()->repaint();
    }
};

void BM_PlaylistWindowFill100k(benchmark::State& state) {
    ShownWindow shown;
    const QList<QByteArray> names = manyNames();
    for (auto _ : state) {
        state.PauseTiming();
        shown.model.ClearPlaylist();
        QApplication::processEvents();
        state.ResumeTiming();
        shown.model.AddEntries(names);
        shown.view().doItemsLayout();
        shown.paintNow();
    }
    state.counters["rows"] = shown.model.Count();
}
BENCHMARK(BM_PlaylistWindowFill100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlaylistWindowPageThrough100k(benchmark::State& state) {
    ShownWindow shown;
    shown.model.AddEntries(manyNames());
    shown.paintNow();
    QScrollBar* bar = shown.view().verticalScrollBar();
    int pages = 0;
    for (auto _ : state) {
        bar->setValue(0);
        shown.paintNow();
        pages = 0;
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            shown.paintNow();
            ++pages;
        }
    }
    state.counters["pages"] = pages;
    state.counters["s_per_page"] =
        benchmark::Counter(double(pages) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlaylistWindowPageThrough100k)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
