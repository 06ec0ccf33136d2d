// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/PlaylistTitles.h"

#include "playlist/PlaylistModel.h"

namespace nebrik {

// Hands the names of rows inserted into the playlist model to a title reader whose results go to
// the model's SetTitles; the constructor makes a reader before it connects the row signal, so
// entriesAdded finds one.
PlaylistTitles::PlaylistTitles(PlaylistModel& model, QObject* parent)
    : QObject(parent), model_(model) {
    setCachePath({});
    connect(&model_, &PlaylistModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { entriesAdded(first, last); });
}

void PlaylistTitles::setCachePath(std::string path) {
    // Assigning destroys the previous reader and its connections with it, so both signals are
    // connected again for the new one.
    reader_ = std::make_unique<TitleReader>(std::move(path));
    connect(reader_.get(), &TitleReader::titlesRead, &model_, &PlaylistModel::SetTitles);
    connect(reader_.get(), &TitleReader::cacheProblem, this,
            [](const QString& problem) { qWarning("nebrik: %s", qUtf8Printable(problem)); });
}

void PlaylistTitles::entriesAdded(int first, int last) {
    QList<QByteArray> names;
    names.reserve(last - first + 1);
    for (int row = first; row <= last; ++row) names.append(model_.FileNameAt(row));
    reader_->read(names);
}

}  // namespace nebrik
