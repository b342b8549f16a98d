/*
 * A QML list model over catalogue entries that adds download state from a DatabaseProvider and a
 * map of progress percentages. The screen replaces or appends rows. The downloaded and
 * updateAvailable roles are computed on each data() call, and a libraryChanged signal from the
 * store only re-announces those two roles for all rows. Progress is kept per regulation id, with
 * -1 meaning no download in progress, and each change emits dataChanged for every row that has
 * that id.
 */
#include "screens/pustaka_screen/catalogue_list_model.h"

#include "providers/database_provider.h"

#include <algorithm>

CatalogueListModel::CatalogueListModel(QObject* parent)
    : QAbstractListModel(parent) {}

// The old store is disconnected first, so its libraryChanged no longer refreshes this model;
// storeChanged then refreshes both roles for the new store, or for no store.
void CatalogueListModel::setStore(DatabaseProvider* store) {
    if (store_ == store)
        return;
    if (store_)
        disconnect(store_, nullptr, this, nullptr);
    store_ = store;
    if (store)
        connect(store, &DatabaseProvider::libraryChanged, this, &CatalogueListModel::storeChanged);
    storeChanged();
}

// A full reset; countChanged is emitted only when the number of rows differs.
void CatalogueListModel::replace(QList<CatalogueEntry> entries) {
    const int before = count();
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
    if (before != count())
        emit countChanged();
}

void CatalogueListModel::append(const QList<CatalogueEntry>& entries) {
    if (entries.isEmpty())
        return;
    // Example: 20 existing rows plus 20 new entries insert rows 20 to 39.
    beginInsertRows(QModelIndex(), count(), count() + int(entries.size()) - 1);
    entries_.append(entries);
    endInsertRows();
    emit countChanged();
}

bool CatalogueListModel::isDownloaded(const CatalogueEntry& entry) const {
    return store_ && store_->isDownloaded(entry.id());
}

bool CatalogueListModel::isUpdateAvailable(const CatalogueEntry& entry) const {
    if (!store_)
        return false;
    const QString id = entry.id();
    return catalogue::isUpdateAvailable(store_->isDownloaded(id), entry.updatedAt(),
                                        store_->getLocalUpdatedAt(id));
}

// A total of 0 or less is ignored, which also avoids dividing by zero. Example: 512 of 2048 gives
// 25; the clamp keeps the value within 0 to 100 when received exceeds total. An unchanged
// percentage emits nothing, so there is at most one signal per percentage step.
void CatalogueListModel::setDownloadProgress(const QString& regulationId, qint64 received,
                                             qint64 total) {
    if (total <= 0)
        return;
    const int percent = int(std::clamp<qint64>(received * 100 / total, 0, 100));
    auto it = downloadPercent_.find(regulationId);
    if (it != downloadPercent_.end() && *it == percent)
        return;
    downloadPercent_.insert(regulationId, percent);
    progressChanged(regulationId);
}

// A signal is emitted only if progress was recorded; after this, downloadPercent reports -1.
void CatalogueListModel::endDownload(const QString& regulationId) {
    if (downloadPercent_.remove(regulationId) > 0)
        progressChanged(regulationId);
}

int CatalogueListModel::downloadPercent(const QString& regulationId) const {
    return downloadPercent_.value(regulationId, -1);
}

// A linear scan of every row; each row carrying this id is updated, duplicates included.
void CatalogueListModel::progressChanged(const QString& regulationId) {
    for (int row = 0; row < count(); ++row)
        if (entries_[row].id() == regulationId)
            emit dataChanged(index(row), index(row), {DownloadPercentRole});
}

// An empty list returns early, because index(count() - 1) would otherwise name row -1.
void CatalogueListModel::storeChanged() {
    if (entries_.isEmpty())
        return;
    emit dataChanged(index(0), index(count() - 1), {DownloadedRole, UpdateAvailableRole});
}

// The list is flat: a valid parent has no children.
int CatalogueListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

// An invalid index or a row past the end gives an empty QVariant.
QVariant CatalogueListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const CatalogueEntry& e = entries_[index.row()];
    switch (role) {
    case EntryIdRole:
        return e.id();
    case TitleRole:
        return e.title();
    case SubTitleRole:
        return e.subTitle().value_or(QString());
    case DownloadCountTextRole:
        return e.downloadCountText();
    case DownloadedRole:
        return isDownloaded(e);
    case UpdateAvailableRole:
        return isUpdateAvailable(e);
    case DownloadPercentRole:
        return downloadPercent(e.id());
    default:
        return {};
    }
}

QHash<int, QByteArray> CatalogueListModel::roleNames() const {
    return {{EntryIdRole, "entryId"},
            {TitleRole, "title"},
            {SubTitleRole, "subTitle"},
            {DownloadCountTextRole, "downloadCountText"},
            {DownloadedRole, "downloaded"},
            {UpdateAvailableRole, "updateAvailable"},
            {DownloadPercentRole, "downloadPercent"}};
}
