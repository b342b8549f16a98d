#include "screens/viewer_screen/outline/outline_tree.h"

#include <optional>

namespace {

const QString kPasal = QStringLiteral("PASAL");

// The outline lists containers and articles.
bool isStructural(const QString& type) {
    return isContainer(type) || type == kPasal;
}

// The node's own part of its searchable text: number, title, content, explanation and the
// continuation text when there is one, each followed by " ".
void appendOwnText(QString& out, const LawNode& node) {
    const QChar space(QLatin1Char(' '));
    out += node.number;
    out += space;
    out += node.title;
    out += space;
    out += node.content.toString();
    out += space;
    out += node.explanation.toString();
    out += space;
    if (node.continuationContent) {
        out += *node.continuationContent;
        out += space;
    }
}

QString labelOf(const LawNode& node) {
    if (node.title.isEmpty())
        return node.number;
    return node.number + QStringLiteral(" - ") + node.title;
}

} // namespace

QString getSearchableContent(const LawNode& node) {
    // The text of a node is its own text followed by each child's text and " ": the texts of the
    // whole subtree in reading order, every node's text closed by " " except the first node's.
    // Walked with an explicit stack, so trees of any depth are safe.
    struct Frame {
        const LawNode* node;
        qsizetype next;
    };
    QString out;
    appendOwnText(out, node);
    std::vector<Frame> stack{{&node, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.node->children.size()) {
            const LawNode* child = &top.node->children[top.next++];
            appendOwnText(out, *child);
            stack.push_back({child, 0});
            continue;
        }
        stack.pop_back();
        if (!stack.empty())
            out += QLatin1Char(' ');
    }
    return out;
}

bool hasClosingSection(const Law& law) {
    return !law.jabatan1.isEmpty() || !law.nama1.isEmpty() || !law.jabatan2.isEmpty() ||
           !law.nama2.isEmpty() || !law.pengumuman.isEmpty() || !law.nomorPengumuman.isEmpty() ||
           !law.tahunPengumuman.isEmpty() || !law.penutup1.isEmpty() ||
           !law.penandatanganTambahan.isEmpty();
}

bool hasExplanation(const Law& law) {
    return !law.penjelasanUmum.isEmpty() || !law.penjelasanPasal.isEmpty();
}

OutlineClosingTexts::OutlineClosingTexts(const Law& law) {
    for (const QString* field :
         {&law.penutup1, &law.jabatan1, &law.nama1, &law.ditetapkanDi, &law.tanggalDitetapkan,
          &law.jabatan2, &law.nama2, &law.diundangkanDi, &law.tanggalBerlaku, &law.pengumuman,
          &law.nomorPengumuman, &law.tahunPengumuman, &law.jenisTambahanPengumuman,
          &law.nomorTambahanPengumuman})
        lowered_.append(field->toLower());
    for (const AdditionalSignatory& signatory : law.penandatanganTambahan) {
        if (!signatory.isObject())
            continue;
        lowered_.append(signatory.nama().toLower());
        lowered_.append(signatory.jabatan().toLower());
    }
}

bool OutlineClosingTexts::matches(const QString& query) const {
    if (query.isEmpty())
        return true;
    const QString q = query.toLower();
    for (const QString& text : lowered_) {
        if (text.contains(q))
            return true;
    }
    return false;
}

bool closingSectionMatchesQuery(const Law& law, const QString& query) {
    if (query.isEmpty())
        return true;
    return OutlineClosingTexts(law).matches(query);
}

OutlineTree::OutlineTree(const QList<LawNode>& nodesTree) {
    // One walk over every node in reading order. Each node's lower-cased own text is appended to
    // documentLower_ when the walk enters it and " " when it leaves it, so a node's searchable
    // text is the range from its entry to its leaving (before that " "). Lower-casing node by
    // node gives the same text as lower-casing each searchable text: QString::toLower maps code
    // point by code point, and every node's part ends with " ", so no piece splits a surrogate
    // pair.
    struct Frame {
        const LawNode* node;
        qsizetype next;
        int entry;   // the node's entry, -1 when it gives none
        bool listed; // its children are candidates for entries
    };
    std::optional<QString> lastPasalNumber;
    std::vector<Frame> stack;
    QString own;

    const auto enter = [&](const LawNode& node, bool levelListed, int parentEntry) {
        const qsizetype begin = documentLower_.size();
        own.clear();
        appendOwnText(own, node);
        documentLower_ += own.toLower();

        Frame frame{&node, 0, -1, false};
        if (levelListed && isStructural(node.type)) {
            const bool repeated = node.type == kPasal && lastPasalNumber == node.number;
            if (!repeated) {
                if (node.type == kPasal)
                    lastPasalNumber = node.number;
                const int index = int(entries_.size());
                OutlineTreeNode entry;
                entry.nodeId = node.id;
                entry.nodeType = node.type;
                entry.label = labelOf(node);
                entry.parent = parentEntry;
                entry.depth = parentEntry < 0 ? 0 : entries_[std::size_t(parentEntry)].depth + 1;
                labelsLower_.push_back(entry.label.toLower());
                entries_.push_back(std::move(entry));
                textBegin_.push_back(begin);
                textEnd_.push_back(begin);
                if (parentEntry < 0)
                    roots_.push_back(index);
                else
                    entries_[std::size_t(parentEntry)].children.push_back(index);
                frame.entry = index;
                frame.listed = true;
            }
        }
        stack.push_back(frame);
    };

    for (const LawNode& root : nodesTree) {
        enter(root, true, -1);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.node->children.size()) {
                const LawNode& child = top.node->children[top.next++];
                const bool listed = top.listed;
                const int entry = top.entry;
                enter(child, listed, entry);
                continue;
            }
            if (top.entry >= 0) {
                textEnd_[std::size_t(top.entry)] = documentLower_.size();
                entries_[std::size_t(top.entry)].subtreeEnd = int(entries_.size());
            }
            documentLower_ += QLatin1Char(' ');
            stack.pop_back();
        }
    }
    documentLower_.squeeze();
}

QStringView OutlineTree::searchTextLower(int index) const {
    const qsizetype begin = textBegin_[std::size_t(index)];
    return QStringView(documentLower_).mid(begin, textEnd_[std::size_t(index)] - begin);
}

bool OutlineTree::hasArrow(int index) const {
    for (int child : entries_[std::size_t(index)].children) {
        if (entries_[std::size_t(child)].visible)
            return true;
    }
    return false;
}

void OutlineTree::filter(const QString& query) {
    if (query.isEmpty()) {
        for (OutlineTreeNode& entry : entries_)
            entry.visible = true;
        return;
    }
    const QString q = query.toLower();
    const qsizetype n = q.size();

    // Whether each entry matches by itself. Entries come in reading order, so their text ranges
    // start further and further on: the first occurrence of q at or after one entry's start is
    // also the first at or after the next entry's start while it does not lie before it. One
    // search therefore serves many entries, and the searches together read the document once.
    std::vector<bool> self(entries_.size());
    qsizetype searchedFrom = -1; // where the last search started; -1: none yet
    qsizetype found = -1;        // what it found; -1: no occurrence from searchedFrom on
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (QStringView(labelsLower_[i]).contains(q)) {
            self[i] = true;
            continue;
        }
        const qsizetype begin = textBegin_[i];
        if (searchedFrom < 0 || (found >= 0 && found < begin)) {
            found = documentLower_.indexOf(q, begin);
            searchedFrom = begin;
        }
        self[i] = found >= 0 && found + n <= textEnd_[i];
    }

    // Children come after their parents: walking backwards settles every child first.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        OutlineTreeNode& entry = entries_[i];
        bool childVisible = false;
        for (int child : entry.children)
            childVisible = childVisible || entries_[std::size_t(child)].visible;
        entry.visible = self[i] || childVisible;
        if (childVisible)
            entry.expanded = true;
    }
}

void OutlineTree::expandAll(bool value) {
    for (OutlineTreeNode& entry : entries_)
        entry.expanded = value;
}

void OutlineTree::setExpanded(int index, bool value) {
    entries_[std::size_t(index)].expanded = value;
}

std::vector<int> OutlineTree::displayedEntries() const {
    std::vector<int> out;
    int i = 0;
    const int count = size();
    while (i < count) {
        const OutlineTreeNode& entry = entries_[std::size_t(i)];
        if (!entry.visible) {
            i = entry.subtreeEnd;
            continue;
        }
        out.push_back(i);
        // The children follow the entry directly; a folded entry skips them.
        i = entry.expanded ? i + 1 : entry.subtreeEnd;
    }
    return out;
}

OutlineLabelStyle outlineLabelStyle(const QString& nodeType, bool focused, bool dark,
                                    const QColor& textColor) {
    const bool major = nodeType == QLatin1String("BUKU") || nodeType == QLatin1String("BAB");
    OutlineLabelStyle style;
    style.pixelSize = major ? 12 : 11;
    style.bold = major || focused;
    if (focused)
        style.color = outline_colors::focused();
    else if (nodeType == kPasal)
        style.color = outline_colors::pasal(dark);
    else
        style.color = textColor;
    return style;
}
