/*
 * Turns a regulation into the viewer's flat, ordered row list. buildFlatItems first adds the fixed
 * rows for the parts present. It then flattens the node tree depth first, each continuation row
 * after its node's subtree, and adds the closing and explanation rows. With a focus id it instead
 * gives a banner and then either the explanation rows or only the nodes on the path to and below
 * the focused node. Rows hold pointers into the Law, so it must outlive them. key, hasKey, sameKey
 * and sameAs let ViewerRowModel::setRows match rows across rebuilds.
 */
#include "screens/viewer_screen/rows/viewer_rows.h"

#include <algorithm>
#include <vector>

namespace {

// A node's type against a name, the lengths first (the name is not measured at every node).
template <qsizetype N> bool isType(const QString& type, const char16_t (&name)[N]) {
    // N - 1 drops the literal's terminating null, so u"AYAT" is compared as four characters.
    return QStringView(type) == QStringView(name, N - 1);
}

bool isAyatOrSub(const QString& type) {
    return isType(type, u"AYAT") || isType(type, u"SUB");
}

// A node's own fields, without its children.
bool sameNode(const LawNode& a, const LawNode& b) {
    // Children are left out: a change inside a child shows up on the child's own row.
    return a.id == b.id && a.parentId == b.parentId && a.type == b.type && a.number == b.number &&
           a.title == b.title && a.content == b.content && a.explanation == b.explanation &&
           a.order == b.order && a.linkedAmendments == b.linkedAmendments &&
           a.continuationContent == b.continuationContent &&
           a.continuationAmendments == b.continuationAmendments;
}

bool hasClosingSection(const Law& law) {
    // Any one signer field, gazette field, closing text or additional signatory is enough for a
    // closing row.
    return !isEmptyText(law.jabatan1) || !isEmptyText(law.nama1) || !isEmptyText(law.jabatan2) ||
           !isEmptyText(law.nama2) || !isEmptyText(law.pengumuman) ||
           !isEmptyText(law.nomorPengumuman) || !isEmptyText(law.tahunPengumuman) ||
           !isEmptyText(law.penutup1) || !law.penandatanganTambahan.isEmpty();
}

ViewerRowItem fixedRow(ViewerRowType type, const QString& key) {
    ViewerRowItem row;
    row.type = type;
    row.fixedKey = key;
    return row;
}

constexpr QStringView kContinuationSuffix = u"_continuation";
constexpr QStringView kExplanationPrefix = u"explanation_";

// The explanation rows of the whole document and of the explanation focus, without the footer.
void appendExplanationRows(const Law& law, QList<ViewerRowItem>& rows) {
    // The header appears when either part exists; the article title only with at least one article
    // entry.
    const bool hasUmum = !isEmptyText(law.penjelasanUmum);
    const bool hasPasal = !law.penjelasanPasal.isEmpty();
    if (hasUmum || hasPasal)
        rows.append(
            fixedRow(ViewerRowType::explanationHeader, QStringLiteral("explanation_header")));
    if (hasUmum)
        rows.append(fixedRow(ViewerRowType::explanationUmum, QStringLiteral("explanation_umum")));
    if (hasPasal) {
        rows.append(fixedRow(ViewerRowType::explanationPasalTitle,
                             QStringLiteral("explanation_pasal_title")));
        // Each item row points at its entry in law.penjelasanPasal and follows the map's iteration
        // order.
        for (const ExplanationMap::Entry& entry : law.penjelasanPasal) {
            ViewerRowItem row;
            row.type = ViewerRowType::explanationPasalItem;
            row.data = ExplanationEntry{&entry};
            rows.append(std::move(row));
        }
    }
}

} // namespace

// The names TypeNameRole gives the views; an out-of-range value falls through to "".
QString viewerRowTypeValueName(ViewerRowType type) {
    switch (type) {
    case ViewerRowType::title:
        return QStringLiteral("title");
    case ViewerRowType::metadata:
        return QStringLiteral("metadata");
    case ViewerRowType::preambleMenimbang:
        return QStringLiteral("preambleMenimbang");
    case ViewerRowType::preambleMengingat:
        return QStringLiteral("preambleMengingat");
    case ViewerRowType::memutuskan:
        return QStringLiteral("memutuskan");
    case ViewerRowType::menetapkan:
        return QStringLiteral("menetapkan");
    case ViewerRowType::node:
        return QStringLiteral("node");
    case ViewerRowType::nodeContinuation:
        return QStringLiteral("nodeContinuation");
    case ViewerRowType::closing:
        return QStringLiteral("closing");
    case ViewerRowType::explanationHeader:
        return QStringLiteral("explanationHeader");
    case ViewerRowType::explanationUmum:
        return QStringLiteral("explanationUmum");
    case ViewerRowType::explanationPasalTitle:
        return QStringLiteral("explanationPasalTitle");
    case ViewerRowType::explanationPasalItem:
        return QStringLiteral("explanationPasalItem");
    case ViewerRowType::explanationFooter:
        return QStringLiteral("explanationFooter");
    case ViewerRowType::focusHeader:
        return QStringLiteral("focusHeader");
    }
    return QString();
}

QString viewerRowTypeName(ViewerRowType type) {
    return QStringLiteral("ViewerRowType.") + viewerRowTypeValueName(type);
}

// E.g. node id "p1" gives "p1", its continuation "p1_continuation", an explanation entry with key
// "5" gives "explanation_5". A focus banner has a node but not the node type, so it keeps its
// fixed key "focus_header".
QString ViewerRowItem::key() const {
    const LawNode* n = node();
    if (type == ViewerRowType::node && n)
        return n->id;
    if (type == ViewerRowType::nodeContinuation && n)
        return n->id + kContinuationSuffix.toString();
    if (const ExplanationEntry* entry = explanationEntry())
        return kExplanationPrefix.toString() + entry->key();
    return fixedKey;
}

// Matches what key() would give without building it: length first, then prefix and suffix. E.g. id
// "p1" against "p1_continuation": 2 + 13 = 15 characters.
bool ViewerRowItem::hasKey(QStringView key) const {
    const LawNode* n = node();
    if (type == ViewerRowType::node && n)
        return n->id == key;
    if (type == ViewerRowType::nodeContinuation && n)
        return key.size() == n->id.size() + kContinuationSuffix.size() && key.startsWith(n->id) &&
               key.endsWith(kContinuationSuffix);
    if (const ExplanationEntry* entry = explanationEntry())
        return key.size() == kExplanationPrefix.size() + entry->key().size() &&
               key.startsWith(kExplanationPrefix) && key.endsWith(entry->key());
    return fixedKey == key;
}

// Same type: nodes match by pointer or id, explanation entries by key; anything else falls back to
// comparing keys as strings.
bool ViewerRowItem::sameKey(const ViewerRowItem& other) const {
    if (type == other.type) {
        const LawNode* a = node();
        const LawNode* b = other.node();
        if ((type == ViewerRowType::node || type == ViewerRowType::nodeContinuation) && a && b)
            return a == b || a->id == b->id;
        const ExplanationEntry* x = explanationEntry();
        const ExplanationEntry* y = other.explanationEntry();
        if (x && y)
            return x->key() == y->key();
    }
    return hasKey(other.key());
}

// data.index() requires the same alternative in both variants before their contents are compared.
bool ViewerRowItem::sameAs(const ViewerRowItem& other) const {
    if (type != other.type || !sameKey(other) || indent != other.indent ||
        labelRepeated != other.labelRepeated || data.index() != other.data.index())
        return false;
    if (const LawNode* a = node()) {
        const LawNode* b = other.node();
        // The same pointer is enough; otherwise the node's own fields decide, not the children's.
        return a == b || sameNode(*a, *b);
    }
    if (const ExplanationEntry* a = explanationEntry())
        return *a == *other.explanationEntry();
    return true;
}

// A synthetic node for the explanation focus banner, built anew from the regulation's short title
// on each call.
LawNode explanationFocusNode(const Law& law) {
    LawNode node;
    node.id = kExplanationFocusId.toString();
    node.type = QStringLiteral("EXPLANATION");
    node.number = QStringLiteral("PENJELASAN");
    node.title = law.shortTitle;
    node.order = 0;
    return node;
}

// E.g. "a." at 14 gives 18.2, raised to 24; a long number stops at 100.
double viewerLabelBoxWidth(const QString& number, double fontSize) {
    return std::clamp(double(number.size()) * fontSize * 0.65, 24.0, 100.0);
}

ViewerRowBuilder::ViewerRowBuilder(const Law& law, double fontSize)
    : law_(law)
    , fontSize_(fontSize) {}

// A disengaged optional whose address gives the parent trackers something to dereference after a
// reset. The number trackers are null then, so the first AYAT or SUB is never marked repeated.
const std::optional<QString> ViewerRowBuilder::kNoParent;

// Needed before flattenNodes: the trackers point at numbers and parent ids inside the regulation's
// nodes.
void ViewerRowBuilder::resetTrackers() {
    lastPasalNumber_ = nullptr;
    lastAyatParentId_ = &kNoParent;
    lastAyatNumber_ = nullptr;
    lastSubParentId_ = &kNoParent;
    lastSubNumber_ = nullptr;
}

// The first match in depth-first order wins. collected_ then holds its ancestors, the node and its
// whole subtree, and focusedNode_ points at it. Either way path ends at the size it had on entry.
bool ViewerRowBuilder::findPath(const QList<LawNode>& nodes, const QString& targetId,
                                QStringList& path) {
    // Depth first without recursion: one frame per open sibling list. While a frame for the
    // children of a node is open, that node's id is the last one on the path.
    struct Frame {
        const QList<LawNode>* list;
        qsizetype next;
    };
    const qsizetype base = path.size();
    std::vector<Frame> stack{{&nodes, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // A finished list closes its parent's frame, so the parent's id leaves the path; the root
        // frame has no such id.
        if (frame.next >= frame.list->size()) {
            stack.pop_back();
            if (!stack.empty())
                path.removeLast();
            continue;
        }
        const LawNode& node = frame.list->at(frame.next++);
        path.append(node.id);
        if (node.id == targetId) {
            for (const QString& id : std::as_const(path))
                collected_.insert(id);
            focusedNode_ = &node;
            // The subtree is walked with its own stack, again without recursion.
            std::vector<const LawNode*> below{&node};
            while (!below.empty()) {
                const LawNode* n = below.back();
                below.pop_back();
                collected_.insert(n->id);
                for (const LawNode& child : n->children)
                    below.push_back(&child);
            }
            path.resize(base);
            return true;
        }
        // A leaf's id leaves the path at once; a parent's stays until its children's frame ends.
        if (!node.children.isEmpty())
            stack.push_back({&node.children, 0});
        else
            path.removeLast();
    }
    return false;
}

// A PASAL repeats when its number equals the previous PASAL's. An AYAT or SUB repeats when both
// number and parent id equal the previous one of its own type. E.g. two PASAL nodes numbered "5"
// in a row: the second is repeated. Skipped nodes in focus mode never reach here, so they do not
// move the trackers.
bool ViewerRowBuilder::labelRepeatedFor(const LawNode& node) {
    if (isType(node.type, u"PASAL")) {
        if (lastPasalNumber_ && *lastPasalNumber_ == node.number)
            return true;
        lastPasalNumber_ = &node.number;
        return false;
    }
    const bool ayat = isType(node.type, u"AYAT");
    if (ayat || isType(node.type, u"SUB")) {
        const std::optional<QString>*& lastParent = ayat ? lastAyatParentId_ : lastSubParentId_;
        const QString*& lastNumber = ayat ? lastAyatNumber_ : lastSubNumber_;
        // The numbers first: short, and most often different, so the long parent ids of a long
        // regulation are rarely read.
        const bool repeated =
            lastNumber && *lastNumber == node.number && *lastParent == node.parentId;
        lastParent = &node.parentId;
        lastNumber = &node.number;
        return repeated;
    }
    return false;
}

void ViewerRowBuilder::flattenNodes(const QList<LawNode>& nodes, double indent, double labelWidth,
                                    const QString& parentType) {
    // One frame per open sibling list, with what its nodes need from their parent; owner is the
    // parent node, whose continuation row follows the rows of its children.
    struct Frame {
        const QList<LawNode>* list;
        qsizetype next;
        double parentIndent;
        double parentLabelWidth;
        const QString* parentType;
        const LawNode* owner;
        double ownerIndent;
    };
    auto appendContinuation = [this](const LawNode& node, double rowIndent) {
        if (!node.continuationContent || node.continuationContent->isEmpty())
            return;
        ViewerRowItem row;
        row.type = ViewerRowType::nodeContinuation;
        row.data = &node;
        row.indent = rowIndent;
        rows_.append(std::move(row));
    };

    std::vector<Frame> stack{{&nodes, 0, indent, labelWidth, &parentType, nullptr, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // The owner's continuation row is added only once all rows of its subtree are in.
        if (frame.next >= frame.list->size()) {
            const LawNode* owner = frame.owner;
            const double ownerIndent = frame.ownerIndent;
            stack.pop_back();
            if (owner)
                appendContinuation(*owner, ownerIndent);
            continue;
        }
        const LawNode& node = frame.list->at(frame.next++);
        // A node outside the focus is skipped with its subtree, as its children are never pushed.
        if (nodeFocus_ && !collected_.contains(node.id))
            continue;

        const bool repeated = labelRepeatedFor(node);
        // AYAT sits at 8; SUB sits at 0 under a PASAL, else past its parent's label. E.g. a SUB
        // under AYAT "(1)" at font 16: 8 + (31.2 + 8) = 47.2; other types stay at 0.
        double rowIndent = 0;
        if (isType(node.type, u"AYAT"))
            rowIndent = 8;
        else if (isType(node.type, u"SUB"))
            rowIndent = isType(*frame.parentType, u"PASAL")
                            ? 0
                            : frame.parentIndent + frame.parentLabelWidth;
        // The label room this node gives its children: its own label box plus 8 for AYAT and SUB,
        // else 20.
        const double childLabelWidth =
            isAyatOrSub(node.type) ? viewerLabelBoxWidth(node.number, fontSize_) + 8 : 20;

        ViewerRowItem row;
        row.type = ViewerRowType::node;
        row.data = &node;
        row.indent = rowIndent;
        row.labelRepeated = repeated;
        rows_.append(std::move(row));

        if (!node.children.isEmpty())
            stack.push_back(
                {&node.children, 0, rowIndent, childLabelWidth, &node.type, &node, rowIndent});
        else
            appendContinuation(node, rowIndent);
    }
}

QList<ViewerRowItem> buildFlatItems(const Law& law, const std::optional<QString>& focusNodeId,
                                    double fontSize) {
    ViewerRowBuilder builder(law, fontSize);
    QList<ViewerRowItem>& rows = builder.rows();
    // Every node, every article explanation and the fixed rows, when the flat list names every
    // node: the list is made once, not copied as it grows.
    rows.reserve(law.nodesFlat.size() + law.penjelasanPasal.size() + 16);

    if (!focusNodeId) {
        rows.append(fixedRow(ViewerRowType::title, QStringLiteral("top_title")));
        if (!isEmptyText(law.fdrt) || !isEmptyText(law.jppp))
            rows.append(fixedRow(ViewerRowType::metadata, QStringLiteral("metadata")));
        if (!law.menimbang.isEmpty())
            rows.append(
                fixedRow(ViewerRowType::preambleMenimbang, QStringLiteral("preamble_menimbang")));
        if (!law.mengingat.isEmpty())
            rows.append(
                fixedRow(ViewerRowType::preambleMengingat, QStringLiteral("preamble_mengingat")));
        if (!isEmptyText(law.memutuskan))
            rows.append(fixedRow(ViewerRowType::memutuskan, QStringLiteral("memutuskan")));
        if (!isEmptyText(law.menetapkan))
            rows.append(fixedRow(ViewerRowType::menetapkan, QStringLiteral("menetapkan")));
    } else if (*focusNodeId == kExplanationFocusId) {
        ViewerRowItem banner = fixedRow(ViewerRowType::focusHeader, QStringLiteral("focus_header"));
        banner.data = std::make_shared<const LawNode>(explanationFocusNode(law));
        rows.append(std::move(banner));
        // No explanation at all: the banner alone.
        if (isEmptyText(law.penjelasanUmum) && law.penjelasanPasal.isEmpty())
            return rows;
        appendExplanationRows(law, rows);
        return rows;
    } else {
        QStringList path;
        // The result is ignored: an unknown id leaves the banner without a node, and with an empty
        // collected_ the focus mode adds no node rows.
        builder.findPath(law.nodesTree, *focusNodeId, path);
        ViewerRowItem banner = fixedRow(ViewerRowType::focusHeader, QStringLiteral("focus_header"));
        if (builder.focusedNode())
            banner.data = builder.focusedNode();
        rows.append(std::move(banner));
        builder.setNodeFocus(true);
    }

    // Both branches that reach here pass through this reset, so labels never repeat against a
    // previous build.
    builder.resetTrackers();
    builder.flattenNodes(law.nodesTree, 0, 0, QStringLiteral("ROOT"));
    // Any node focus ends after the nodes: no closing or explanation rows.
    if (focusNodeId)
        return rows;

    if (hasClosingSection(law))
        rows.append(fixedRow(ViewerRowType::closing, QStringLiteral("closing_section")));
    // A gazette supplement alone still goes on: appendExplanationRows adds nothing then, and only
    // the footer can follow.
    if (isEmptyText(law.penjelasanUmum) && law.penjelasanPasal.isEmpty() &&
        isEmptyText(law.jenisTambahanPengumuman))
        return rows;
    appendExplanationRows(law, rows);
    // The footer is left out in the constitution form, the same test as isConstitutionForm: the
    // lower-cased form contains "konstitusi".
    if (!isEmptyText(law.jenisTambahanPengumuman) &&
        !law.jenisPeraturan.toLower().contains(u"konstitusi"))
        rows.append(
            fixedRow(ViewerRowType::explanationFooter, QStringLiteral("explanation_footer")));
    return rows;
}
