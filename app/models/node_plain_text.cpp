/*
 * Turns a regulation's article-tree nodes into the plain text that copy and share hand on, and
 * into the details of activity entries. findNode walks the tree with an explicit stack, and
 * nodeTextRepresentation calls it once for each ancestor as it climbs the parent ids from the
 * node. plain and contentSample both strip markup with one tag pattern, which is built once and
 * then shared by every call.
 */
#include "models/node_plain_text.h"

#include "utils/ecma_regex.h"
#include "utils/html_helper.h"
#include "utils/json_text.h"

#include <QSet>
#include <QStringList>

#include <utility>

namespace node_text {

namespace {

const EcmaRegex& tagPattern() {
    // A function-local static is built once, on the first call, and C++ makes that first build
    // thread-safe. The pattern drops everything from a '<' to the next '>', so a '<' that is never
    // closed stays in the text.
    static const EcmaRegex re(u"<[^>]*>");
    return re;
}

QString withoutTags(const QString& html) {
    // Each match becomes an empty string, so "a<b>c</b>" gives "ac" with no blank where the tags
    // were.
    return tagPattern().replace(html, [](const QRegularExpressionMatch&) { return QString(); });
}

// The ancestors named in the text: containers and articles.
bool isHeadingType(const QString& type) {
    return isContainer(type) || type == u"PASAL";
}

} // namespace

const LawNode* findNode(const QList<LawNode>& nodes, const QString& id) {
    // An explicit stack of (list, next index) keeps the reading order without recursion.
    QList<std::pair<const QList<LawNode>*, qsizetype>> stack{{&nodes, 0}};
    while (!stack.isEmpty()) {
        // The reference points into the stack's storage, so the index is advanced before any
        // append (which may move that storage), and the reference is not used after the append.
        auto& [list, index] = stack.last();
        if (index >= list->size()) {
            stack.removeLast();
            continue;
        }
        // The returned pointer points into the given lists and stays valid only while they are not
        // changed.
        const LawNode& node = list->at(index++);
        if (node.id == id)
            return &node;
        if (!node.children.isEmpty())
            stack.append({&node.children, 0});
    }
    return nullptr;
}

QString plain(const QString& html) {
    return HtmlHelper::decode(withoutTags(html));
}

QString nodeTextRepresentation(const Law& law, const LawNode& node, const QString& storePageUrl) {
    QString out = law.title + u'\n';

    // The ancestors, innermost first; a parent id that is not in the tree ends the walk, and a
    // cycle of parent ids is walked once.
    QStringList entries;
    // The node's own id is seen from the start, so a chain of parents that leads back to the node
    // stops there.
    QSet<QString> seen{node.id};
    std::optional<QString> parentId = node.parentId;
    while (parentId && !seen.contains(*parentId)) {
        seen.insert(*parentId);
        // Each ancestor is searched from the roots again, so the cost is the depth of the node
        // times the size of the tree.
        const LawNode* ancestor = findNode(law.nodesTree, *parentId);
        if (!ancestor)
            break;
        if (isHeadingType(ancestor->type)) {
            // For example type "BAB", number "II" and title "Umum" give "BAB II - Umum".
            QString entry = ancestor->type + u' ' + ancestor->number;
            if (!ancestor->title.isEmpty())
                entry += QStringLiteral(" - ") + ancestor->title;
            if (ancestor->type == u"PASAL" && !ancestor->content.isEmpty())
                entry += u'\n' + plain(ancestor->content.toString());
            // The walk runs innermost first, so prepending puts the outermost heading first, e.g.
            // BAB before PASAL.
            entries.prepend(entry);
        }
        parentId = ancestor->parentId;
    }
    if (!entries.isEmpty())
        out += entries.join(u'\n') + u'\n';
    // This empty line is added even when no heading was found.
    out += u'\n';

    // The type and number share one line, e.g. "PASAL 5"; a node with a number but no type gives
    // only the number.
    if (!node.type.isEmpty())
        out += node.type + u' ';
    if (!node.number.isEmpty())
        out += node.number;
    if (!node.title.isEmpty())
        out += u'\n' + node.title;
    if (!node.content.isEmpty())
        out += QStringLiteral("\n\n") + plain(node.content.toString());
    if (node.continuationContent && !node.continuationContent->isEmpty())
        out += QStringLiteral("\n\n") + plain(*node.continuationContent);

    out += QStringLiteral("\n\n---\nUnduh aplikasi Kavorind di Play Store untuk akses peraturan "
                          "hukum lengkap offline:\n") +
           storePageUrl;
    return out;
}

QString contentSample(const QString& text) {
    QString cleaned = withoutTags(text);
    cleaned.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    cleaned.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    cleaned = ecmaTrim(cleaned);
    // The length is counted in UTF-16 units.
    if (cleaned.size() <= kContentSampleLength)
        return cleaned;
    qsizetype cut = kContentSampleLength;
    // Here cleaned is longer than 150, so at(cut) exists. If units 149 and 150 form a surrogate
    // pair, the sample keeps 149 units.
    if (cleaned.at(cut - 1).isHighSurrogate() && cleaned.at(cut).isLowSurrogate())
        --cut;
    return cleaned.left(cut);
}

boost::json::object nodeActivityDetails(const Law& law, const LawNode& node,
                                        const std::optional<QString>& extraText) {
    boost::json::object details;
    details["regulationId"] = json_text::toJson(law.id);
    details["regulationTitle"] = json_text::toJson(law.title);
    details["nodeId"] = json_text::toJson(node.id);
    details["nodeType"] = json_text::toJson(node.type);
    details["nodeNumber"] = json_text::toJson(node.number);
    details["nodeTitle"] = json_text::toJson(node.title);
    // Without extra text the key is left out, not written as null; the sample comes from
    // extraText, not from the node's content.
    if (extraText)
        details["contentSample"] = json_text::toJson(contentSample(*extraText));
    return details;
}

} // namespace node_text
