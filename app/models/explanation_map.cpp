#include "models/explanation_map.h"

#include "models/law.h"
#include "utils/ecma_regex.h"
#include "utils/html_helper.h"
#include "utils/json_text.h"
#include "utils/spread_work.h"

#include <boost/json/serialize.hpp>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

void ExplanationMap::set(const QString& key, const QString& value) {
    set(key, CompactText::packingMarkup(value));
}

void ExplanationMap::set(const QString& key, CompactText value) {
    const auto it = index_.constFind(key);
    if (it != index_.constEnd()) {
        entries_[std::size_t(*it)].second = std::move(value);
        return;
    }
    index_.insert(key, qsizetype(entries_.size()));
    entries_.emplace_back(key, std::move(value));
}

const CompactText* ExplanationMap::find(const QString& key) const {
    const auto it = index_.constFind(key);
    return it == index_.constEnd() ? nullptr : &entries_[std::size_t(*it)].second;
}

QString ExplanationMap::value(const QString& key, const QString& defaultValue) const {
    const CompactText* found = find(key);
    return found ? found->toString() : defaultValue;
}

QStringList ExplanationMap::keys() const {
    QStringList keys;
    keys.reserve(size());
    for (const Entry& e : entries_)
        keys.append(e.first);
    return keys;
}

namespace {

bool admitsContainer(QStringView parentType) {
    return parentType == u"SUB" || parentType == u"PASAL" || parentType == u"AYAT" ||
           parentType == u"BAGIAN" || parentType == u"PARAGRAF";
}

bool admitsArticle(QStringView parentType) {
    return parentType == u"SUB" || parentType == u"PASAL" || parentType == u"BAGIAN" ||
           parentType == u"PARAGRAF";
}

// Whether a node that is not top level may be shown under a parent of that type.
bool admittedUnder(const LawNode& node, QStringView parentType) {
    if (isContainer(node.type))
        return admitsContainer(parentType);
    if (node.type == u"PASAL")
        return admitsArticle(parentType);
    return true;
}

bool hasOwnExplanation(const LawNode& node) {
    const CompactText& explanation = node.explanation;
    if (explanation.isEmpty())
        return false;
    // Most explanations start with a visible character: no need to read them further.
    if (explanation.isUtf8()) {
        const uchar first = uchar(explanation.utf8().front());
        if (first > 0x20 && first < 0x7F)
            return true;
    }
    return !isEcmaBlank(explanation.toString());
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigits(QStringView s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// For each node of the subtree that rendering can reach: whether it or an admitted node below it
// has an explanation (the admission of the node itself is checked by whoever looks it up).
// Computed once, children before parents, so that rendering stays linear on deep trees. Held
// sorted by node in one list: an article's subtree is small, and a map would make an entry for
// each of its nodes.
class Reach {
public:
    void set(const LawNode* node, bool found) { entries_.push_back({node, found}); }
    void seal() {
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return std::less<>()(a.node, b.node); });
    }
    // Throws std::out_of_range for a node it was not given.
    bool at(const LawNode* node) const {
        const auto it = std::lower_bound(
            entries_.begin(), entries_.end(), node,
            [](const Entry& e, const LawNode* n) { return std::less<>()(e.node, n); });
        if (it == entries_.end() || it->node != node)
            throw std::out_of_range("explanation reach: a node outside the subtree");
        return it->found;
    }

private:
    struct Entry {
        const LawNode* node;
        bool found;
    };
    std::vector<Entry> entries_;
};

Reach explanationReach(const LawNode& root) {
    Reach reach;
    struct Frame {
        const LawNode* node;
        qsizetype next;
        bool found;
    };
    std::vector<Frame> stack;
    stack.push_back({&root, 0, hasOwnExplanation(root)});
    while (!stack.empty()) {
        Frame& top = stack.back();
        const LawNode& node = *top.node;
        if (top.next < node.children.size()) {
            const LawNode& child = node.children[top.next++];
            if (admittedUnder(child, node.type)) {
                stack.push_back({&child, 0, hasOwnExplanation(child)});
                continue;
            }
            continue;
        }
        const bool found = top.found;
        reach.set(top.node, found);
        stack.pop_back();
        if (!stack.empty() && found)
            stack.back().found = true;
    }
    reach.seal();
    return reach;
}

QString emText(qint64 value) {
    return QString::number(value) + u".0"_s;
}

// The last few distinct entries kept, the oldest replaced first.
template <typename Entry> class RecentEntries {
public:
    template <typename Matches> const Entry* find(Matches&& matches) const {
        for (const Entry& e : kept_)
            if (matches(e))
                return &e;
        return nullptr;
    }
    void keep(Entry entry) {
        if (kept_.size() < kKept)
            kept_.push_back(std::move(entry));
        else
            kept_[next_++ % kKept] = std::move(entry);
    }

private:
    static constexpr std::size_t kKept = 8;
    std::vector<Entry> kept_;
    std::size_t next_ = 0;
};

// The formatted explanations of one rendering, by text and margin: a regulation repeats a few
// texts ("Cukup jelas.") over many of its articles, and formatting is the same for the same text.
// A repeat gets the same (shared) text.
class FormattedExplanations {
public:
    QString format(const CompactText& explanation, double margin) {
        const QString text = explanation.toString();
        if (const Entry* e = recent_.find(
                [&](const Entry& kept) { return kept.margin == margin && kept.text == text; }))
            return e->html;
        QString html = HtmlHelper::formatRawExplanationPasal(text, margin);
        recent_.keep({text, margin, html});
        return html;
    }

private:
    struct Entry {
        QString text;
        double margin = 0;
        QString html;
    };
    RecentEntries<Entry> recent_;
};

// The packed form of the last few values set, so that a value that repeats one (the same shared
// text, as FormattedExplanations gives) shares its packed bytes too instead of being packed again.
class PackedValues {
public:
    CompactText pack(const QString& html) {
        if (const Entry* e = recent_.find([&](const Entry& kept) {
                return kept.first.constData() == html.constData() &&
                       kept.first.size() == html.size();
            }))
            return e->second;
        CompactText packed = CompactText::packingMarkup(html);
        recent_.keep({html, packed});
        return packed;
    }

private:
    using Entry = std::pair<QString, CompactText>;
    RecentEntries<Entry> recent_;
};

QString renderExplanation(const LawNode& node, int depth, bool isTopLevel,
                          const QString& parentType, FormattedExplanations& formatted);

} // namespace

bool hasExplanationOrDescendants(const LawNode& node, bool isTopLevel, const QString& parentType) {
    if (!isTopLevel && !admittedUnder(node, parentType))
        return false;
    // Depth first, stopping at the first explanation found.
    std::vector<const LawNode*> stack{&node};
    while (!stack.empty()) {
        const LawNode* current = stack.back();
        stack.pop_back();
        if (hasOwnExplanation(*current))
            return true;
        for (qsizetype i = current->children.size() - 1; i >= 0; --i) {
            const LawNode& child = current->children[i];
            if (admittedUnder(child, current->type))
                stack.push_back(&child);
        }
    }
    return false;
}

QString renderExplanationNode(const LawNode& node, int depth, bool isTopLevel,
                              const QString& parentType) {
    FormattedExplanations formatted;
    return renderExplanation(node, depth, isTopLevel, parentType, formatted);
}

namespace {

QString renderExplanation(const LawNode& node, int depth, bool isTopLevel,
                          const QString& parentType, FormattedExplanations& formatted) {
    if (!isTopLevel && !admittedUnder(node, parentType))
        return QString();
    const Reach reach = explanationReach(node);
    if (!reach.at(&node))
        return QString();

    QString out;
    struct Item {
        const LawNode* node;
        qint64 depth;
        bool isTopLevel;
        QStringView parentType;
    };
    std::vector<Item> stack;
    stack.push_back({&node, depth, isTopLevel, parentType});
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        const LawNode& n = *item.node;
        // Children are pushed only when admitted, so only the reach is left to check.
        if (!reach.at(&n))
            continue;

        QString label;
        bool heading = false;
        QString headingClass = u"explanation-node-title"_s;
        if (n.type == u"AYAT" || n.type == u"SUB") {
            label = ecmaTrim(n.number);
            QString core = label;
            core.remove(u'.').remove(u'(').remove(u')');
            core = ecmaTrim(core);
            heading = true;
            if (core.size() == 1 && isAsciiLetter(core[0])) {
                label = u"Huruf "_s + core;
            } else if (isAsciiDigits(core)) {
                if (n.type == u"AYAT") {
                    label = u"Ayat ("_s + core + u')';
                } else {
                    label = u"Angka "_s + core;
                    headingClass = u"explanation-node-angka"_s;
                }
            } else if (n.type == u"AYAT" && !label.contains(u"ayat", Qt::CaseInsensitive) &&
                       !label.contains(u"huruf", Qt::CaseInsensitive)) {
                label = u"Ayat "_s + label;
            }
        } else if (item.isTopLevel) {
            heading = false;
        } else if (n.type == u"PASAL" && admitsArticle(item.parentType)) {
            label = ecmaTrim(n.number);
            if (!label.contains(u"pasal", Qt::CaseInsensitive))
                label = u"Pasal "_s + label;
            headingClass = u"explanation-node-pasal"_s;
            heading = true;
        }

        if (heading && !label.isEmpty()) {
            out += u"<div class='"_s + headingClass + u"' style='margin-left: "_s +
                   emText(item.depth * 2) +
                   u"em; font-weight: bold; margin-top: 0.8em; margin-bottom: 0.3em;'>"_s + label +
                   u"</div>"_s;
        }
        const qint64 innerDepth = heading ? item.depth + 1 : item.depth;
        if (hasOwnExplanation(n))
            out += formatted.format(n.explanation, double(innerDepth * 2));
        for (qsizetype i = n.children.size() - 1; i >= 0; --i) {
            const LawNode& child = n.children[i];
            if (admittedUnder(child, n.type))
                stack.push_back({&child, innerDepth, false, n.type});
        }
    }
    return out;
}

} // namespace

ExplanationMap buildDynamicPenjelasanPasal(const QList<LawNode>& tree,
                                           const boost::json::object& rawMap) {
    // The articles in document order, each with its label.
    struct Article {
        const LawNode* node;
        QString label;
        QString html;
    };
    std::vector<Article> articles;
    struct Frame {
        const QList<LawNode>* list;
        qsizetype next;
    };
    std::vector<Frame> stack{{&tree, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.list->size()) {
            stack.pop_back();
            continue;
        }
        const LawNode& node = (*top.list)[top.next++];
        if (node.type != u"PASAL") {
            // Containers are searched for articles; paragraphs and items never are.
            if (isContainer(node.type) && !node.children.isEmpty())
                stack.push_back({&node.children, 0});
            continue;
        }
        QString label = ecmaTrim(node.number);
        if (label.isEmpty())
            label = ecmaTrim(node.type + u' ' + node.number);
        if (!label.toLower().startsWith(u"pasal"))
            label = u"Pasal "_s + label;
        articles.push_back({&node, std::move(label), QString()});
    }

    // Each article's own explanation; a regulation of thousands of articles renders them in
    // parts on the threads that are free.
    const auto render = [&articles](std::size_t begin, std::size_t end) {
        FormattedExplanations formatted;
        for (std::size_t i = begin; i < end; ++i)
            articles[i].html = renderExplanation(*articles[i].node, 1, true, QString(), formatted);
    };
    constexpr std::size_t kPerPart = 128;
    if (articles.size() >= 2 * kPerPart && spread_work::allowed())
        spread_work::run(int((articles.size() + kPerPart - 1) / kPerPart), [&](int part) {
            const std::size_t begin = std::size_t(part) * kPerPart;
            render(begin, std::min(articles.size(), begin + kPerPart));
        });
    else
        render(0, articles.size());

    ExplanationMap result;
    PackedValues packed;
    for (Article& article : articles) {
        QString& html = article.html;
        if (html.isEmpty()) {
            const boost::json::value* raw = rawMap.if_contains(json_text::toJson(article.label));
            if (!raw || raw->is_null())
                continue;
            const QString text = raw->is_string() ? json_text::toQString(raw->get_string())
                                                  : json_text::serialize(*raw);
            if (isEcmaBlank(text))
                continue;
            html = HtmlHelper::formatRawExplanationPasal(text);
        }
        result.set(article.label, packed.pack(html));
    }
    return result;
}
