// SPDX-License-Identifier: GPL-3.0-or-later
// Find as you type at 10,000 entries: what one keystroke costs the finder alone (the first
// letter searches every entry; the following ones only what the last one kept) and the playlist
// window as a whole (the search, the narrowed list laid out again and painted).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "playlist/EntryFinder.h"
#include "playlist/PlaylistModel.h"
#include "playlist/window/PlaylistFindBox.h"
#include "playlist/window/PlaylistWindow.h"

namespace {

constexpr int kEntries = 10000;

// A collection's names, authors and titles: 500 authors of 20 tunes each.
struct Tune {
    QByteArray fileName;
    QString author;
    QString title;
};

std::vector<Tune> collection() {
    std::vector<Tune> tunes;
    tunes.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        const QString author = QStringLiteral("Composer%1 Surname%2").arg(i / 20).arg(i % 37);
        const QString title = QStringLiteral("Tune number %1 of the demo").arg(i);
        const QByteArray file = "/srv/music/asma/Composers/" + author.toUtf8() + "/Tune_" +
                                QByteArray::number(i) + ".sap";
        tunes.push_back({file, author, title});
    }
    return tunes;
}

nebrik::EntryFinder finderOver(const std::vector<Tune>& tunes) {
    std::vector<QString> texts;
    texts.reserve(tunes.size());
    for (const Tune& tune : tunes)
        texts.push_back(nebrik::EntryFinder::searchTextOf(nebrik::entryCaption(tune.fileName),
                                                          tune.author, tune.title));
    nebrik::EntryFinder finder;
    finder.setEntries(std::move(texts));
    return finder;
}

// The first letter: every entry searched.
void BM_FindFirstLetter10k(benchmark::State& state) {
    nebrik::EntryFinder finder = finderOver(collection());
    std::size_t found = 0;
    for (auto _ : state) {
        finder.find(u"");  // the next letter starts from the whole list again
        found = finder.find(u"u").size();
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FindFirstLetter10k)->Unit(benchmark::kMicrosecond);

// "composer12 tune 5" typed letter by letter: the mean cost of one keystroke.
void BM_FindTypingPerKey10k(benchmark::State& state) {
    nebrik::EntryFinder finder = finderOver(collection());
    const QString typed = QStringLiteral("composer12 tune 5");
    std::size_t found = 0;
    for (auto _ : state) {
        for (qsizetype length = 1; length <= typed.size(); ++length)
            found = finder.find(QStringView(typed).left(length)).size();
    }
    state.counters["found"] = double(found);
    state.counters["ms_per_key"] =
        benchmark::Counter(double(typed.size()) * double(state.iterations()) / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FindTypingPerKey10k)->Unit(benchmark::kMicrosecond);

// Building what is searched, once when the box opens.
void BM_FindOpen10k(benchmark::State& state) {
    const std::vector<Tune> tunes = collection();
    for (auto _ : state) benchmark::DoNotOptimize(finderOver(tunes));
}
BENCHMARK(BM_FindOpen10k)->Unit(benchmark::kMillisecond);

void sendKey(QWidget& to, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&to, &press);
}

// The whole GUI-thread cost of a keystroke in a shown window: a digit that keeps about a third
// of the list and the Backspace that brings all 10,000 back, each searched, laid out and painted.
void BM_PlaylistWindowFindKeystroke10k(benchmark::State& state) {
    QTemporaryDir dataHome;
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    {
        nebrik::PlaylistModel model;
        QItemSelectionModel selection(&model);
        nebrik::PlaylistWindow window(model, selection);
        QList<QByteArray> names;
        for (const Tune& tune : collection()) names.append(tune.fileName);
        model.AddEntries(names);
        window.show();
        QApplication::processEvents();
        window.openFind();
        QApplication::processEvents();
        auto* box = window.findChild<nebrik::PlaylistFindBox*>();
        QListView* found = window.foundView();
        auto keystroke = [&](int key, const QString& text) {
            sendKey(*box, key, text);
            QApplication::processEvents();
            found->viewport()->repaint();
            box->repaint();
        };
        for (auto _ : state) {
            keystroke(Qt::Key_5, QStringLiteral("5"));
            keystroke(Qt::Key_Backspace, QString());
        }
        state.counters["ms_per_key"] =
            benchmark::Counter(2.0 * double(state.iterations()) / 1000.0,
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    qputenv("XDG_DATA_HOME", savedDataHome);
}
BENCHMARK(BM_PlaylistWindowFindKeystroke10k)->Unit(benchmark::kMillisecond);

}  // namespace
