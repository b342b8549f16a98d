#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QVariantMap>

// The cards a saved-item list shows, one map of display values per row (role "card"). A load
// replaces the rows; a page appends to them, so the list keeps its scroll position.
class SavedItemListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a saved-item list's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { CardRole = Qt::UserRole + 1 };

    explicit SavedItemListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(cards_.size()); }
    const QList<QVariantMap>& cards() const { return cards_; }

    void reset(QList<QVariantMap> cards);
    void append(const QList<QVariantMap>& cards);

signals:
    void countChanged();

private:
    QList<QVariantMap> cards_;
};
