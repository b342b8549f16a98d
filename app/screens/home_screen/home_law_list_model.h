#pragma once

#include "models/law.h"
#include "screens/home_screen/home_filter.h"

#include <QAbstractListModel>
#include <QQmlEngine>

#include <vector>

// The regulations of the home library that pass the search and the category (filteredLaws), as
// the list and the grid show them. A new search changes only the rows that come or go, so the
// rows that stay keep their place on screen; a new library replaces every row.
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

    // A new library (its search texts are prepared here, once), filtered as given.
    void setLaws(const QList<Law>& laws, const QString& searchQuery,
                 const QString& selectedCategory);
    // The library's rows that pass.
    void setFilter(const QString& searchQuery, const QString& selectedCategory);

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

private:
    // Moves the rows from rows_ to next, removing and inserting runs.
    void applyRows(const std::vector<int>& next);

    LibrarySearch search_;
    std::vector<int> rows_;
};
