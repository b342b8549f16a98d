#pragma once

#include "screens/pustaka_screen/catalogue_entry.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QQmlEngine>

class DatabaseProvider;

// The catalogue entries that the list shows, with their stored-copy marks read from the local
// store at every look (so a finished download or a reload shows at once: the model tells its
// views whenever the store notifies).
// (Declared like HomeLawListModel, but its rows are pages of the service's answers, replaced or
// extended, with marks looked up at each read.)
class CatalogueListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the catalogue screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        EntryIdRole = Qt::UserRole + 1,
        TitleRole,
        SubTitleRole,
        DownloadCountTextRole,
        DownloadedRole,
        UpdateAvailableRole,
        DownloadPercentRole, // 0..100 while a download of known size runs, -1 otherwise
    };

    explicit CatalogueListModel(QObject* parent = nullptr);

    // The local store whose marks the rows show (none: no row is marked).
    void setStore(DatabaseProvider* store);

    const QList<CatalogueEntry>& entries() const { return entries_; }
    int count() const { return int(entries_.size()); }
    void replace(QList<CatalogueEntry> entries);
    void append(const QList<CatalogueEntry>& entries);
    void clear() { replace({}); }

    // Whether the entry is stored on this machine, and whether its stored copy is out of date.
    bool isDownloaded(const CatalogueEntry& entry) const;
    bool isUpdateAvailable(const CatalogueEntry& entry) const;

    // A download of the regulation with that id has received bytes of total (-1: the answer did
    // not announce its size, and no progress is shown). The rows hear only of a new percentage.
    void setDownloadProgress(const QString& regulationId, qint64 received, qint64 total);
    // The download has ended (in any way): its rows show no progress.
    void endDownload(const QString& regulationId);
    // The percentage shown for the regulation, -1 when none.
    int downloadPercent(const QString& regulationId) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void storeChanged();
    void progressChanged(const QString& regulationId);

    QPointer<DatabaseProvider> store_;
    QList<CatalogueEntry> entries_;
    QHash<QString, int> downloadPercent_; // by regulation id, only while known
};
