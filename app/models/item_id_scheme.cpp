/*
 * Joins the node id, the folder id (or "root" when there is none) and the timestamp's epoch
 * milliseconds with underscores.
 */
#include "models/item_id_scheme.h"

QString ItemIdScheme::make(const QString& nodeId, const std::optional<QString>& folderId,
                           const IsoDateTime& timestamp) {
    // For example, node "n1" with no folder at 1500 ms gives "n1_root_1500".
    return nodeId + QLatin1Char('_') + folderId.value_or(QStringLiteral("root")) +
           QLatin1Char('_') + QString::number(timestamp.millisecondsSinceEpoch());
}
