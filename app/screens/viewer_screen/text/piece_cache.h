#pragma once

#include "regulation_text/rich_text_renderer.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <memory>

// The parsed pieces of the texts one viewer draws: each text is parsed on first use and kept for
// the life of the cache (the screen's), so a row that is built again draws without parsing.
class PieceCache : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the viewer's state")
public:
    using QObject::QObject;

    std::shared_ptr<const rich_text::Pieces> pieces(const QString& html, bool isPasalExplanation);

private:
    // By text, apart for the article explanations (parsed with their own options).
    QHash<QString, std::shared_ptr<const rich_text::Pieces>> pieces_[2];
};
