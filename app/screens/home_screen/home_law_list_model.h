#pragma once

#include "models/law.h"
#include "screens/home_screen/home_filter.h"

#include <QAbstractListModel>
#include <QFutureWatcher>
#include <QPointer>
#include <QQmlEngine>

#include <vector>

// The regulations of the home library that pass the search and the category (filteredLaws), as
// the list and the grid show them. A new search changes only the rows that come or go, so the
// rows that stay keep their place on screen; a new library replaces every row.
//
// A large library's search texts are prepared on the worker pool, never on the UI thread: with
// an empty search the new library is listed at once (an empty search needs no texts), otherwise
// the previous rows stay until the texts are ready; a search typed meanwhile is applied then.
// (Declared like CatalogueListModel, but its rows are a diffed filter over a prepared library.)
class HomeLawListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        LawIdRole = Qt::UserRole + 1,
        TitleRole,
        SubTitleRole,
        JenisPeraturanRole,
    };

    explicit HomeLawListModel(QObject* parent = nullptr);

    // A new library (its search texts are prepared once: here when the library is small, else
    // on the worker pool), filtered as given.
    void setLaws(const QList<Law>& laws, const QString& searchQuery,
                 const QString& selectedCategory);
    // The library's rows that pass (once the search texts are ready, when they are needed).
    void setFilter(const QString& searchQuery, const QString& selectedCategory);
    // Whether the rows are those of the last library and filter given (no preparation pending).
    bool isSettled() const { return !preparing_; }

    // Libraries with fewer characters of text than this are prepared on the calling thread.
    static constexpr qsizetype kPrepareHereChars = 1 << 18;

    const QList<Law>& laws() const { return search_.laws(); }
    // The regulation of a row (rows count from 0).
    const Law& lawAt(int row) const { return search_.laws().at(rows_.at(std::size_t(row))); }
    int count() const { return int(rows_.size()); }
    const std::vector<int>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    // The preparation of a large library's search texts ended and its rows are shown.
    void settled();

private:
    // Moves the rows from rows_ to next, removing and inserting runs.
    void applyRows(const std::vector<int>& next);
    // Replaces every row: the library is search_'s now.
    void resetRows(const std::vector<int>& next);
    void textsReady(quint64 generation, std::vector<LibrarySearch::Prepared> prepared);
    // Shows incoming_ (unprepared) with the empty search.
    void showIncoming();

    LibrarySearch search_;
    std::vector<int> rows_;
    // The last filter asked for, applied when preparation ends.
    QString query_;
    QString category_;
    // A library being prepared that is not shown yet (a search was under way when it came).
    QList<Law> incoming_;
    bool hasIncoming_ = false;
    bool preparing_ = false;
    quint64 generation_ = 0;
    QPointer<QFutureWatcher<LibrarySearch::Prepared>> watcher_;
};
