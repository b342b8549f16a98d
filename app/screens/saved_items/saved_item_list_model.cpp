/*
 * Exposes a list of card maps to QML under the single role "card". The list changes only by a
 * whole reset or by appending at the end, and each change is followed by countChanged.
 */
#include "screens/saved_items/saved_item_list_model.h"

SavedItemListModel::SavedItemListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int SavedItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(cards_.size());
}

QVariant SavedItemListModel::data(const QModelIndex& index, int role) const {
    // Any other role, and any row out of range, give an invalid QVariant.
    if (!index.isValid() || index.row() < 0 || index.row() >= cards_.size() || role != CardRole)
        return {};
    return cards_[index.row()];
}

QHash<int, QByteArray> SavedItemListModel::roleNames() const {
    return {{CardRole, "card"}};
}

void SavedItemListModel::reset(QList<QVariantMap> cards) {
    beginResetModel();
    cards_ = std::move(cards);
    endResetModel();
    emit countChanged();
}

void SavedItemListModel::append(const QList<QVariantMap>& cards) {
    // An empty page returns early; otherwise beginInsertRows would get a last row before its
    // first.
    if (cards.isEmpty())
        return;
    // The range is inclusive: with 20 rows and 10 new cards it covers rows 20 to 29.
    beginInsertRows(QModelIndex(), int(cards_.size()), int(cards_.size() + cards.size() - 1));
    cards_.append(cards);
    endInsertRows();
    emit countChanged();
}
