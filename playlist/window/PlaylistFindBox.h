// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The find box of the playlist window: one line in the list's own green pixel type on black,
// "find: " and what has been typed, with how many entries match at its right. It only edits its
// text and says which key asked for what; the window does the finding. GUI thread only.
#include <QString>
#include <QWidget>

namespace nebrik {

class PlaylistFindBox : public QWidget {
    Q_OBJECT

public:
    explicit PlaylistFindBox(QWidget* parent = nullptr);

    QString query() const { return query_; }
    // Empties the box without a queryChanged.
    void clear();
    void setMatchCount(int found, int total);
    int heightPx() const;

Q_SIGNALS:
    void queryChanged(const QString& query);
    // Up (-1) or Down (+1): another match is to be the chosen one.
    void stepRequested(int step);
    void accepted();   // Enter
    void cancelled();  // Esc

protected:
    // Claims its keys before any shortcut acts on them: the list's Enter would play the whole
    // list's selection, and the main window's letters would switch effects.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static bool isTyping(const QKeyEvent& key);
    static bool claims(const QKeyEvent& key);
    void edit(const QString& query);

    QString query_;
    QString count_;
};

}  // namespace nebrik
