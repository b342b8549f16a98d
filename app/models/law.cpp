#include "models/law.h"

#include "models/law_tree.h"
#include "utils/html_helper.h"
#include "utils/json_parts.h"
#include "utils/json_text.h"
#include "utils/spread_work.h"

#include <QThreadPool>

#include <boost/json/monotonic_resource.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace json = boost::json;

namespace {

// ---------------------------------------------------------------------------------------------
// Reading

// Where a value sits in the regulation, for error messages ("nodes_tree[2].children[0]").
class JsonPath {
public:
    void push(std::string_view key, std::size_t index = npos) { segments_.push_back({key, index}); }
    void pop() { segments_.pop_back(); }

    std::string text(std::string_view key) const {
        std::string out;
        for (const Segment& s : segments_) {
            if (!out.empty())
                out += '.';
            out += s.key;
            if (s.index != npos)
                out += '[' + std::to_string(s.index) + ']';
        }
        if (!key.empty()) {
            if (!out.empty())
                out += '.';
            out += key;
        }
        return out;
    }

private:
    static constexpr std::size_t npos = std::size_t(-1);
    struct Segment {
        std::string_view key;
        std::size_t index;
    };
    std::vector<Segment> segments_;
};

const char* kindName(const json::value& v) {
    switch (v.kind()) {
    case json::kind::null:
        return "null";
    case json::kind::bool_:
        return "a boolean";
    case json::kind::int64:
    case json::kind::uint64:
        return "an integer";
    case json::kind::double_:
        return "a decimal number";
    case json::kind::string:
        return "a text";
    case json::kind::array:
        return "a list";
    case json::kind::object:
        return "an object";
    }
    return "an unknown value";
}

[[noreturn]] void fail(const JsonPath& path, std::string_view key, const char* expected,
                       const char* found) {
    std::string where = path.text(key);
    throw LawFormatError("Invalid regulation data" +
                         (where.empty() ? std::string() : " at " + where) + ": expected " +
                         expected + ", found " + found);
}

QString toQString(const json::string& s) {
    return json_text::toQString(s);
}

// The members of a node's JSON object that its reading looks up, found in one pass over the
// object instead of one search a lookup (a node is read with some thirty of them); other keys are
// searched in the object.
class NodeMembers {
public:
    explicit NodeMembers(const json::object& object)
        : object_(&object) {
        for (const json::key_value_pair& member : object)
            if (const int i = indexOf(member.key()); i >= 0)
                values_[std::size_t(i)] = &member.value();
    }

    const json::object& object() const { return *object_; }

    // The value under key, or nullptr.
    const json::value* find(std::string_view key) const {
        const int i = indexOf(key);
        return i >= 0 ? values_[std::size_t(i)] : object_->if_contains(key);
    }

private:
    // The slot of a node key, told by its length first (only "title" and "order" share one);
    // -1 for any other key.
    static int indexOf(std::string_view key) {
        switch (key.size()) {
        case 2:
            return slot(key, "id", 0);
        case 4:
            return slot(key, "type", 1);
        case 5:
            return key[0] == 't' ? slot(key, "title", 2) : slot(key, "order", 3);
        case 6:
            return slot(key, "number", 4);
        case 7:
            return slot(key, "content", 5);
        case 8:
            return slot(key, "children", 6);
        case 9:
            return slot(key, "parent_id", 7);
        case 11:
            return slot(key, "explanation", 8);
        case 17:
            return slot(key, "linked_amendments", 9);
        case 20:
            return slot(key, "continuation_content", 10);
        case 23:
            return slot(key, "continuation_amendments", 11);
        default:
            return -1;
        }
    }

    // index when key, of the name's length, is the name.
    template <std::size_t N>
    static int slot(std::string_view key, const char (&name)[N], int index) {
        return std::memcmp(key.data(), name, N - 1) == 0 ? index : -1;
    }

    const json::object* object_;
    std::array<const json::value*, 12> values_{};
};

// The fields of one JSON object. A key that is absent or null counts as absent everywhere.
class Fields {
public:
    Fields(const json::object& object, JsonPath& path)
        : object_(object)
        , path_(path) {}
    // A node's, looked up in its members.
    Fields(const NodeMembers& members, JsonPath& path)
        : object_(members.object())
        , members_(&members)
        , path_(path) {}

    JsonPath& path() const { return path_; }

    const json::value* get(std::string_view key) const {
        const json::value* v = members_ ? members_->find(key) : object_.if_contains(key);
        return v && !v->is_null() ? v : nullptr;
    }

    // A text as the record keeps it: without the spare room its making left (it is kept for as
    // long as the library is loaded).
    static QString kept(QString text) {
        text.squeeze();
        return text;
    }

    QString text(std::string_view key, const QString& fallback = QString()) const {
        const json::value* v = get(key);
        if (!v)
            return fallback;
        if (!v->is_string())
            fail(path_, key, "a text", kindName(*v));
        return kept(toQString(v->get_string()));
    }

    QString decodedText(std::string_view key) const { return kept(HtmlHelper::decode(text(key))); }

    // The same, kept compact: a text without entities is taken from its JSON bytes as they are,
    // and one with only the usual ones is decoded on its bytes.
    CompactText compactDecodedText(std::string_view key) const {
        if (const json::value* v = get(key); v && v->is_string()) {
            const json::string& s = v->get_string();
            const QByteArrayView bytes(s.data(), qsizetype(s.size()));
            if (!bytes.contains('&')) {
                if (std::optional<CompactText> plain = CompactText::fromPlainUtf8(bytes))
                    return std::move(*plain);
            } else if (const std::optional<QByteArray> decoded = HtmlHelper::decodeUtf8(bytes)) {
                if (std::optional<CompactText> plain = CompactText::fromPlainUtf8(*decoded))
                    return std::move(*plain);
            }
        }
        // Converted as it is: no need to trim its spare room first.
        return HtmlHelper::decode(text(key));
    }

    std::optional<QString> optionalText(std::string_view key) const {
        if (!get(key))
            return std::nullopt;
        return text(key);
    }

    std::optional<QString> optionalDecodedText(std::string_view key) const {
        if (!get(key))
            return std::nullopt;
        return kept(HtmlHelper::decode(text(key)));
    }

    bool boolean(std::string_view key, bool fallback) const {
        const json::value* v = get(key);
        if (!v)
            return fallback;
        if (!v->is_bool())
            fail(path_, key, "a boolean", kindName(*v));
        return v->get_bool();
    }

    qint64 integer(std::string_view key, qint64 fallback) const {
        const json::value* v = get(key);
        if (!v)
            return fallback;
        if (v->is_int64())
            return v->get_int64();
        if (v->is_uint64())
            fail(path_, key, "an integer", "an integer out of range");
        fail(path_, key, "an integer", kindName(*v));
    }

    // nullptr when absent or null.
    const json::array* array(std::string_view key) const {
        const json::value* v = get(key);
        if (!v)
            return nullptr;
        if (!v->is_array())
            fail(path_, key, "a list", kindName(*v));
        return &v->get_array();
    }

    const json::object* object(std::string_view key) const {
        const json::value* v = get(key);
        if (!v)
            return nullptr;
        if (!v->is_object())
            fail(path_, key, "an object", kindName(*v));
        return &v->get_object();
    }

    // A list of any values, copied into the default storage (the parsed document may live in a
    // short-lived arena).
    json::array anyList(std::string_view key) const {
        const json::array* a = array(key);
        return a ? json::array(*a, json::storage_ptr()) : json::array();
    }

private:
    const json::object& object_;
    const NodeMembers* members_ = nullptr;
    JsonPath& path_;
};

// The flat list's nodes by their JSON id, so that a node of the received tree whose text is the
// same as its flat twin's takes the twin's text (one shared copy, decoded once) instead of
// making its own. Only top-level entries of "nodes_flat" are twins; a text counts as the same
// when its JSON string is byte for byte the twin's.
class FlatTwins {
public:
    FlatTwins(const json_parts::Elements* flatJson, const QList<LawNode>& flat) {
        if (!flatJson || qsizetype(flatJson->size()) != flat.size())
            return;
        byId_.reserve(flatJson->size());
        for (std::size_t i = 0; i < flatJson->size(); ++i) {
            const json::object& o = (*flatJson)[i].get_object();
            const json::value* id = o.if_contains("id");
            if (id && id->is_string())
                byId_.emplace(view(id->get_string()), Twin{&o, &flat[qsizetype(i)]});
        }
    }

    struct Twin {
        const json::object* json = nullptr;
        const LawNode* node = nullptr;
    };

    // The twin of a tree node's JSON object, or an empty Twin.
    Twin of(const NodeMembers& node) const {
        if (byId_.empty())
            return {};
        const json::value* id = node.find("id");
        if (!id || !id->is_string())
            return {};
        const auto it = byId_.find(view(id->get_string()));
        return it == byId_.end() ? Twin{} : it->second;
    }

private:
    static std::string_view view(const json::string& s) { return {s.data(), s.size()}; }
    std::unordered_map<std::string_view, Twin> byId_;
};

// Texts that many nodes of one regulation repeat, each made once and shared: the node types
// ("PASAL", "AYAT", ...), the short numbers ("1.", "(2)", "a.") and the ids that other nodes name
// as their parent. Keys are the JSON strings of the document being read.
class SharedTexts {
public:
    QString type(const Fields& f) {
        const std::string_view key = shortString(f, "type", kLongestType);
        if (key.data() == nullptr)
            return f.text("type");
        for (const auto& [name, text] : types_)
            if (name == key)
                return text;
        QString text = f.text("type");
        if (types_.size() < kMostTypes)
            types_.emplace_back(key, text);
        return text;
    }

    QString number(const Fields& f) {
        const std::string_view key = shortString(f, "number", kLongestNumber);
        if (key.data() == nullptr)
            return f.text("number");
        const auto [it, added] = numbers_.try_emplace(key);
        if (added)
            it->second = f.text("number");
        return it->second;
    }

    // The node's id, kept for the nodes read after it that name it as their parent.
    QString id(const Fields& f) {
        QString text = f.text("id");
        const std::string_view key = shortString(f, "id", kLongestId);
        if (key.data() != nullptr)
            ids_.try_emplace(key, text);
        return text;
    }

    // The parent's id: the text of that node's id when it was read before.
    std::optional<QString> parentId(const Fields& f) {
        const std::string_view key = shortString(f, "parent_id", kLongestId);
        if (key.data() != nullptr)
            if (const auto it = ids_.find(key); it != ids_.end())
                return it->second;
        return f.optionalText("parent_id");
    }

private:
    // The bytes of the text under key when it is a text of at most longest bytes, else a view
    // without data.
    static std::string_view shortString(const Fields& f, std::string_view key,
                                        std::size_t longest) {
        const json::value* v = f.get(key);
        if (!v || !v->is_string() || v->get_string().size() > longest)
            return {};
        const json::string& s = v->get_string();
        return {s.data(), s.size()};
    }

    static constexpr std::size_t kLongestType = 16;
    static constexpr std::size_t kMostTypes = 16;
    static constexpr std::size_t kLongestNumber = 16;
    static constexpr std::size_t kLongestId = 128;
    std::vector<std::pair<std::string_view, QString>> types_;
    std::unordered_map<std::string_view, QString> numbers_;
    std::unordered_map<std::string_view, QString> ids_;
};

// Whether key holds the same JSON string in both objects.
bool sameString(const NodeMembers& a, const NodeMembers& b, std::string_view key) {
    const json::value* x = a.find(key);
    if (!x || !x->is_string())
        return false;
    const json::value* y = b.find(key);
    return y && y->is_string() && x->get_string() == y->get_string();
}

// The element at index of a list of records (a JSON list, or the elements of one read in
// parts), which must be an object.
template <typename List>
const json::object& element(const List& list, std::size_t index, std::string_view key,
                            JsonPath& path) {
    const json::value& v = list[index];
    if (!v.is_object()) {
        path.push(key, index);
        fail(path, {}, "an object", kindName(v));
    }
    return v.get_object();
}

LinkedAmendment readAmendment(const json::object& o, JsonPath& path) {
    const Fields f(o, path);
    LinkedAmendment a;
    a.targetRegulationId = f.text("target_regulation_id");
    a.targetNodeId = f.text("target_node_id");
    a.symbol = f.text("symbol", a.symbol);
    a.placement = f.text("placement", a.placement);
    return a;
}

QList<LinkedAmendment> readAmendments(const json::array& list, std::string_view key,
                                      JsonPath& path) {
    QList<LinkedAmendment> out;
    out.reserve(qsizetype(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json::object& o = element(list, i, key, path);
        path.push(key, i);
        out.append(readAmendment(o, path));
        path.pop();
    }
    return out;
}

PreambleItem readPreamble(const json::object& o, JsonPath& path) {
    const Fields f(o, path);
    PreambleItem p;
    p.type = f.text("type");
    p.prefix = f.text("prefix");
    p.content = f.text("content");
    return p;
}

// A node and its subtree, children before the node's own remaining fields (so that the first
// wrong value met is the one a depth-first reading meets first), with an explicit stack. With
// twins, a text equal to the flat twin's is the twin's.
LawNode readNodeTree(const json::object& root, JsonPath& path, SharedTexts& texts,
                     const FlatTwins* twins = nullptr) {
    struct Frame {
        NodeMembers members;
        LawNode node;
        const json::array* children = nullptr;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    const auto open = [&](const json::object& o) {
        Frame frame{NodeMembers(o), LawNode(), nullptr, 0};
        const Fields f(frame.members, path);
        if (const json::array* amendments = f.array("linked_amendments"))
            frame.node.linkedAmendments = readAmendments(*amendments, "linked_amendments", path);
        frame.children = f.array("children");
        if (frame.children)
            frame.node.children.reserve(qsizetype(frame.children->size()));
        stack.push_back(std::move(frame));
    };

    open(root);
    while (true) {
        Frame& top = stack.back();
        if (top.children && top.next < top.children->size()) {
            const std::size_t index = top.next++;
            const json::object& child = element(*top.children, index, "children", path);
            path.push("children", index);
            open(child); // `top` may dangle now
            continue;
        }

        const Fields f(top.members, path);
        LawNode& n = top.node;
        if (const json::value* v = f.get("continuation_amendments")) {
            if (!v->is_array())
                fail(path, "continuation_amendments", "a list", kindName(*v));
            n.continuationAmendments =
                readAmendments(v->get_array(), "continuation_amendments", path);
        }
        const FlatTwins::Twin twin = twins ? twins->of(top.members) : FlatTwins::Twin{};
        std::optional<NodeMembers> twinMembers;
        if (twin.json)
            twinMembers.emplace(*twin.json);
        const auto same = [&](std::string_view key) {
            return twinMembers && sameString(top.members, *twinMembers, key);
        };
        n.id = same("id") ? twin.node->id : texts.id(f);
        n.parentId = same("parent_id") ? twin.node->parentId : texts.parentId(f);
        n.type = same("type") ? twin.node->type : texts.type(f);
        n.number = same("number") ? twin.node->number : texts.number(f);
        n.title = same("title") ? twin.node->title : f.decodedText("title");
        n.content = same("content") ? twin.node->content : f.compactDecodedText("content");
        n.explanation =
            same("explanation") ? twin.node->explanation : f.compactDecodedText("explanation");
        n.order = f.integer("order", 0);
        if (same("continuation_content"))
            n.continuationContent = twin.node->continuationContent;
        else
            n.continuationContent = f.optionalDecodedText("continuation_content");

        LawNode done = std::move(n);
        stack.pop_back();
        if (stack.empty())
            return done;
        path.pop();
        stack.back().node.children.append(std::move(done));
    }
}

// The nodes of list from begin to end, appended to out.
void readNodeRange(const json_parts::Elements& list, std::size_t begin, std::size_t end,
                   std::string_view key, JsonPath& path, SharedTexts& texts, const FlatTwins* twins,
                   QList<LawNode>& out) {
    out.reserve(out.size() + qsizetype(end - begin));
    for (std::size_t i = begin; i < end; ++i) {
        const json::object& o = element(list, i, key, path);
        path.push(key, i);
        out.append(readNodeTree(o, path, texts, twins));
        path.pop();
    }
}

// A list of nodes this long is read in parts on the threads that are free (a regulation of a
// thousand articles has several thousand nodes; the library's usual ones have a few hundred).
constexpr std::size_t kSpreadNodes = 2048;
constexpr std::size_t kNodesPerPart = 512;

// The nodes of a long list, read in parts at once; nullopt when a part fails (the list is then
// read in order, which throws the failure of its first bad node, as ever).
std::optional<QList<LawNode>> readNodeListInParts(const json_parts::Elements& list,
                                                  std::string_view key, const JsonPath& path,
                                                  const FlatTwins* twins, std::size_t perPart) {
    const std::size_t n = list.size();
    const int parts = int((n + perPart - 1) / perPart);
    std::vector<QList<LawNode>> read(static_cast<std::size_t>(parts));
    std::atomic<bool> failed{false};
    spread_work::run(parts, [&](int part) {
        if (failed)
            return;
        // The repeated texts are shared within a part.
        SharedTexts texts;
        JsonPath at = path;
        const std::size_t begin = std::size_t(part) * perPart;
        const std::size_t end = std::min(n, begin + perPart);
        try {
            readNodeRange(list, begin, end, key, at, texts, twins, read[std::size_t(part)]);
        } catch (...) {
            failed = true;
        }
    });
    if (failed)
        return std::nullopt;
    QList<LawNode> out;
    out.reserve(qsizetype(n));
    for (QList<LawNode>& part : read)
        for (LawNode& node : part)
            out.append(std::move(node));
    return out;
}

// The elements of the list under key: those read in parts when the document has them, else those
// of the list in the object (held in own); nullptr without the key.
const json_parts::Elements* nodeElements(const Fields& f, std::string_view key,
                                         const json_parts::Document* parts,
                                         json_parts::Elements& own) {
    if (parts)
        if (const json_parts::Elements* read = parts->list(key))
            return read;
    const json::array* list = f.array(key);
    if (!list)
        return nullptr;
    own.reserve(list->size());
    for (const json::value& v : *list)
        own.append(v);
    return &own;
}

// nodes: how many nodes the list holds with their children (the flat list's length for the
// tree, whose elements are the top containers), or 0 for the list's own length.
QList<LawNode> readNodeList(const Fields& f, std::string_view key, const json_parts::Elements* list,
                            SharedTexts& texts, const FlatTwins* twins = nullptr,
                            std::size_t nodes = 0) {
    QList<LawNode> out;
    if (!list)
        return out;
    const std::size_t count = list->size();
    const std::size_t all = nodes ? nodes : count;
    if (all >= kSpreadNodes && count >= 2 && spread_work::allowed()) {
        // Parts of about kNodesPerPart nodes each.
        const std::size_t perPart =
            std::max<std::size_t>(1, count * kNodesPerPart / std::max(all, count));
        if (std::optional<QList<LawNode>> inParts =
                readNodeListInParts(*list, key, f.path(), twins, perPart))
            return std::move(*inParts);
    }
    readNodeRange(*list, 0, count, key, f.path(), texts, twins, out);
    return out;
}

QList<PreambleItem> readPreambleList(const Fields& f, std::string_view key) {
    QList<PreambleItem> out;
    const json::array* list = f.array(key);
    if (!list)
        return out;
    out.reserve(qsizetype(list->size()));
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json::object& o = element(*list, i, key, f.path());
        f.path().push(key, i);
        out.append(readPreamble(o, f.path()));
        f.path().pop();
    }
    return out;
}

const json::object& requireObject(const json::value& v) {
    if (!v.is_object()) {
        const JsonPath root;
        fail(root, {}, "an object", kindName(v));
    }
    return v.get_object();
}

// ---------------------------------------------------------------------------------------------
// Writing

json::string toJsonString(const QString& s) {
    return json_text::toJson(s);
}

json::value toJsonValue(const std::optional<QString>& s) {
    if (!s)
        return nullptr;
    return toJsonString(*s);
}

json::array toJsonArray(const QList<LinkedAmendment>& list) {
    json::array a;
    a.reserve(std::size_t(list.size()));
    for (const LinkedAmendment& item : list)
        a.emplace_back(item.toJson());
    return a;
}

} // namespace

// -------------------------------------------------------------------------------------------------
// LinkedAmendment

LinkedAmendment LinkedAmendment::fromJson(const json::object& json) {
    JsonPath path;
    return readAmendment(json, path);
}

LinkedAmendment LinkedAmendment::fromJson(const json::value& json) {
    return fromJson(requireObject(json));
}

json::object LinkedAmendment::toJson() const {
    json::object o;
    o.reserve(4);
    o.emplace("target_regulation_id", toJsonString(targetRegulationId));
    o.emplace("target_node_id", toJsonString(targetNodeId));
    o.emplace("symbol", toJsonString(symbol));
    o.emplace("placement", toJsonString(placement));
    return o;
}

// -------------------------------------------------------------------------------------------------
// LawNode

LawNode::LawNode(QString id, std::optional<QString> parentId, QString type, QString number,
                 QString title, QString content, QString explanation, qint64 order,
                 QList<LinkedAmendment> linkedAmendments, QList<LawNode> children,
                 std::optional<QString> continuationContent,
                 std::optional<QList<LinkedAmendment>> continuationAmendments)
    : id(std::move(id))
    , parentId(std::move(parentId))
    , type(std::move(type))
    , number(std::move(number))
    , title(std::move(title))
    , content(std::move(content))
    , explanation(std::move(explanation))
    , order(order)
    , linkedAmendments(std::move(linkedAmendments))
    , children(std::move(children))
    , continuationContent(std::move(continuationContent))
    , continuationAmendments(std::move(continuationAmendments)) {}

LawNode::~LawNode() {
    // Tear a deep subtree down level by level instead of through nested destructors. A children
    // list that someone else still shares is only released (its other owner keeps it alive).
    if (children.isEmpty())
        return;
    std::vector<QList<LawNode>> pending;
    pending.emplace_back();
    pending.back().swap(children);
    while (!pending.empty()) {
        QList<LawNode> list;
        list.swap(pending.back());
        pending.pop_back();
        if (!list.isDetached())
            continue;
        for (LawNode& node : list) {
            if (!node.children.isEmpty()) {
                pending.emplace_back();
                pending.back().swap(node.children);
            }
        }
    }
}

bool LawNode::sameFields(const LawNode& other) const {
    return id == other.id && parentId == other.parentId && type == other.type &&
           number == other.number && title == other.title && content == other.content &&
           explanation == other.explanation && order == other.order &&
           linkedAmendments == other.linkedAmendments &&
           continuationContent == other.continuationContent &&
           continuationAmendments == other.continuationAmendments;
}

bool LawNode::operator==(const LawNode& other) const {
    std::vector<std::pair<const LawNode*, const LawNode*>> stack{{this, &other}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (!a->sameFields(*b) || a->children.size() != b->children.size())
            return false;
        for (qsizetype i = 0; i < a->children.size(); ++i)
            stack.emplace_back(&a->children[i], &b->children[i]);
    }
    return true;
}

bool isContainer(QStringView nodeType) {
    return nodeType == u"BUKU" || nodeType == u"BAB" || nodeType == u"BAGIAN" ||
           nodeType == u"PARAGRAF";
}

LawNode LawNode::fromJson(const json::object& json) {
    JsonPath path;
    SharedTexts texts;
    return readNodeTree(json, path, texts);
}

LawNode LawNode::fromJson(const json::value& json) {
    return fromJson(requireObject(json));
}

namespace {

// A node's object with its subtree, children first with an explicit stack: each node's object is
// completed once its children array is.
json::object nodeObject(const LawNode& root) {
    struct Frame {
        const LawNode* node;
        qsizetype next = 0;
        json::array children;
    };
    const auto finish = [](const LawNode& n, json::array children) {
        json::object o;
        o.reserve(12);
        o.emplace("id", toJsonString(n.id));
        o.emplace("parent_id", toJsonValue(n.parentId));
        o.emplace("type", toJsonString(n.type));
        o.emplace("number", toJsonString(n.number));
        o.emplace("title", toJsonString(n.title));
        o.emplace("content", toJsonString(n.content.toString()));
        o.emplace("explanation", toJsonString(n.explanation.toString()));
        o.emplace("order", n.order);
        o.emplace("linked_amendments", toJsonArray(n.linkedAmendments));
        o.emplace("children", std::move(children));
        o.emplace("continuation_content", toJsonValue(n.continuationContent));
        if (n.continuationAmendments)
            o.emplace("continuation_amendments", toJsonArray(*n.continuationAmendments));
        else
            o.emplace("continuation_amendments", nullptr);
        return o;
    };

    std::vector<Frame> stack;
    stack.push_back({&root, 0, {}});
    while (true) {
        Frame& top = stack.back();
        if (top.next < top.node->children.size()) {
            const LawNode* child = &top.node->children[top.next++];
            if (top.next == 1)
                top.children.reserve(std::size_t(top.node->children.size()));
            stack.push_back({child, 0, {}});
            continue;
        }
        json::object done = finish(*top.node, std::move(top.children));
        stack.pop_back();
        if (stack.empty())
            return done;
        stack.back().children.emplace_back(std::move(done));
    }
}

} // namespace

json_text::DeepObject LawNode::toJson() const {
    return json_text::DeepObject(nodeObject(*this));
}

// -------------------------------------------------------------------------------------------------
// PreambleItem

PreambleItem PreambleItem::fromJson(const json::object& json) {
    JsonPath path;
    return readPreamble(json, path);
}

PreambleItem PreambleItem::fromJson(const json::value& json) {
    return fromJson(requireObject(json));
}

json::object PreambleItem::toJson() const {
    json::object o;
    o.reserve(3);
    o.emplace("type", toJsonString(type));
    o.emplace("prefix", toJsonString(prefix));
    o.emplace("content", toJsonString(content));
    return o;
}

// -------------------------------------------------------------------------------------------------
// AdditionalSignatory

AdditionalSignatory::AdditionalSignatory(json::value json)
    : json_(std::move(json), json::storage_ptr()) {}

QString AdditionalSignatory::textOf(std::string_view key) const {
    if (!json_.is_object())
        return QString();
    const json::value* v = json_.get_object().if_contains(key);
    if (!v || !v->is_string())
        return QString();
    return toQString(v->get_string());
}

QString AdditionalSignatory::jabatan() const {
    return textOf("jabatan");
}

QString AdditionalSignatory::nama() const {
    return textOf("nama");
}

// -------------------------------------------------------------------------------------------------
// Law

namespace {

// The keys of the lists that a large regulation's text reads in parts.
constexpr std::string_view kFlatKey = "nodes_flat";
constexpr std::string_view kTreeKey = "nodes_tree";

// The regulation of the object; with parts, its node lists are the elements read in parts.
Law readLaw(const json::object& json, const json_parts::Document* parts) {
    JsonPath path;
    const Fields f(json, path);
    Law law;

    law.menimbang = readPreambleList(f, "menimbang");
    law.mengingat = readPreambleList(f, "mengingat");
    SharedTexts texts;
    json_parts::Elements ownFlat;
    const json_parts::Elements* flat = nodeElements(f, kFlatKey, parts, ownFlat);
    QList<LawNode> flatNodes = readNodeList(f, kFlatKey, flat, texts);
    // The service sends each node twice, in the flat list and in the tree: the tree's texts are
    // the flat list's where they are the same.
    const FlatTwins twins(flat, flatNodes);
    json_parts::Elements ownTree;
    QList<LawNode> tree = readNodeList(f, kTreeKey, nodeElements(f, kTreeKey, parts, ownTree),
                                       texts, &twins, std::size_t(flatNodes.size()));
    const json::object* penjelasanPasal = f.object("penjelasan_pasal");

    if (f.get("id"))
        law.id = f.text("id");
    else
        law.id = f.text("_id");

    law.title = f.decodedText("title");
    law.shortTitle = f.decodedText("short_title");
    law.status = f.text("status");
    law.createdBy = f.text("created_by");
    law.folderId = f.optionalText("folder_id");
    law.description = f.decodedText("description");
    law.summary = f.optionalDecodedText("summary");
    law.anotasi = f.decodedText("anotasi");
    law.jenisPeraturan = f.text("jenis_peraturan");
    law.isKonstitusi = f.boolean("is_konstitusi", false);
    law.tahun = f.text("tahun");
    law.nomor = f.text("nomor");
    law.ditetapkanDi = f.text("ditetapkan_di");
    law.tanggalDitetapkan = f.text("tanggal_ditetapkan");
    law.jabatan1 = f.text("jabatan_1");
    law.nama1 = f.text("nama_1");
    law.diundangkanDi = f.text("diundangkan_di");
    law.tanggalBerlaku = f.text("tanggal_berlaku");
    law.jabatan2 = f.text("jabatan_2");
    law.nama2 = f.text("nama_2");
    law.pengumuman = f.text("pengumuman");
    law.nomorPengumuman = f.text("nomor_pengumuman");
    law.tahunPengumuman = f.text("tahun_pengumuman");
    law.jenisTambahanPengumuman = f.text("jenis_tambahan_pengumuman");
    law.nomorTambahanPengumuman = f.text("nomor_tambahan_pengumuman");
    law.statusRegulation = f.text("status_regulation", law.statusRegulation);
    law.targetRegulationId = f.anyList("target_regulation_id");
    law.integrasiKeywords = f.anyList("integrasi_keywords");
    law.keywords = f.anyList("keywords");
    law.judul = f.decodedText("judul");
    law.fdrt = f.text("fdrt");
    law.jppp = f.text("jppp");
    law.subTitle = f.decodedText("sub_title");
    if (const json::array* signatories = f.array("penandatangan_tambahan")) {
        law.penandatanganTambahan.reserve(qsizetype(signatories->size()));
        for (const json::value& v : *signatories)
            law.penandatanganTambahan.append(
                AdditionalSignatory(json::value(v, json::storage_ptr())));
    }
    law.penutup1 = f.text("penutup1");
    law.referenceSource = f.text("reference_source");
    law.memutuskan = f.decodedText("memutuskan");
    law.menetapkan = f.decodedText("menetapkan");
    law.penjelasanUmum = f.decodedText("penjelasan_umum");
    law.updatedAt = f.optionalText("updated_at");

    // Nothing below can fail: the tree, its letter nesting and the explanation map.
    if (tree.isEmpty() && !flatNodes.isEmpty())
        tree = buildTreeFromFlat(flatNodes);
    law.nodesTree = nestDefinitionSubNodes(std::move(tree));
    // Most nodes of the flat list are read from their twins in the tree from now on.
    law.nodesFlat = FlatNodeList::sharingTree(std::move(flatNodes), law.nodesTree);
    law.penjelasanPasal = buildDynamicPenjelasanPasal(
        law.nodesTree, penjelasanPasal ? *penjelasanPasal : json::object());
    return law;
}

} // namespace

Law Law::fromJson(const json::object& json) {
    return readLaw(json, nullptr);
}

Law Law::fromJson(const json::value& json) {
    return fromJson(requireObject(json));
}

Law Law::fromJsonText(std::string_view utf8) {
    return fromJsonText(utf8, nullptr, 0);
}

Law Law::fromJsonText(std::string_view utf8, void* scratch, std::size_t scratchSize) {
    // The document lives only while it is read: an arena makes parsing it cheaper, and every
    // value the Law keeps is copied out of it.
    std::optional<json::monotonic_resource> arena;
    if (scratch && scratchSize > 0)
        arena.emplace(static_cast<unsigned char*>(scratch), scratchSize);
    else
        arena.emplace();
    // A large text has its node lists read in parts on the threads that are free, the rest of it
    // at the same time; a text that does not read so is read whole, which says where it fails.
    constexpr std::size_t kPartBytes = 1 << 20;
    if (utf8.size() >= 2 * kPartBytes && spread_work::allowed())
        if (std::optional<json_parts::Document> parts = json_parts::parse(
                utf8, {kFlatKey, kTreeKey}, kPartBytes, json::storage_ptr(&*arena)))
            return readLaw(parts->object(), &*parts);
    json_text::ParseError error;
    const json::value document = json_text::parse(utf8, error, json::storage_ptr(&*arena));
    if (error)
        throw LawFormatError("Invalid regulation JSON: " + error.message());
    return fromJson(document);
}

json_text::DeepObject Law::toJson() const {
    json::object o;
    o.reserve(46);
    o.emplace("id", toJsonString(id));
    o.emplace("title", toJsonString(title));
    o.emplace("short_title", toJsonString(shortTitle));
    o.emplace("status", toJsonString(status));
    o.emplace("created_by", toJsonString(createdBy));
    o.emplace("folder_id", toJsonValue(folderId));
    o.emplace("description", toJsonString(description));
    o.emplace("summary", toJsonValue(summary));
    o.emplace("anotasi", toJsonString(anotasi));
    o.emplace("jenis_peraturan", toJsonString(jenisPeraturan));
    o.emplace("is_konstitusi", isKonstitusi);
    o.emplace("tahun", toJsonString(tahun));
    o.emplace("nomor", toJsonString(nomor));
    o.emplace("ditetapkan_di", toJsonString(ditetapkanDi));
    o.emplace("tanggal_ditetapkan", toJsonString(tanggalDitetapkan));
    o.emplace("jabatan_1", toJsonString(jabatan1));
    o.emplace("nama_1", toJsonString(nama1));
    o.emplace("diundangkan_di", toJsonString(diundangkanDi));
    o.emplace("tanggal_berlaku", toJsonString(tanggalBerlaku));
    o.emplace("jabatan_2", toJsonString(jabatan2));
    o.emplace("nama_2", toJsonString(nama2));
    o.emplace("pengumuman", toJsonString(pengumuman));
    o.emplace("nomor_pengumuman", toJsonString(nomorPengumuman));
    o.emplace("tahun_pengumuman", toJsonString(tahunPengumuman));
    o.emplace("jenis_tambahan_pengumuman", toJsonString(jenisTambahanPengumuman));
    o.emplace("nomor_tambahan_pengumuman", toJsonString(nomorTambahanPengumuman));
    o.emplace("status_regulation", toJsonString(statusRegulation));
    o.emplace("target_regulation_id", targetRegulationId);
    o.emplace("integrasi_keywords", integrasiKeywords);
    o.emplace("keywords", keywords);
    o.emplace("judul", toJsonString(judul));
    o.emplace("fdrt", toJsonString(fdrt));
    o.emplace("jppp", toJsonString(jppp));
    o.emplace("sub_title", toJsonString(subTitle));
    json::array signatories;
    signatories.reserve(std::size_t(penandatanganTambahan.size()));
    for (const AdditionalSignatory& s : penandatanganTambahan)
        signatories.push_back(s.json());
    o.emplace("penandatangan_tambahan", std::move(signatories));
    o.emplace("penutup1", toJsonString(penutup1));
    const auto preamble = [](const QList<PreambleItem>& items) {
        json::array a;
        a.reserve(std::size_t(items.size()));
        for (const PreambleItem& item : items)
            a.emplace_back(item.toJson());
        return a;
    };
    o.emplace("menimbang", preamble(menimbang));
    o.emplace("mengingat", preamble(mengingat));
    o.emplace("reference_source", toJsonString(referenceSource));
    o.emplace("memutuskan", toJsonString(memutuskan));
    o.emplace("menetapkan", toJsonString(menetapkan));
    o.emplace("penjelasan_umum", toJsonString(penjelasanUmum));
    json::object explanations;
    explanations.reserve(std::size_t(penjelasanPasal.size()));
    for (const auto& [label, html] : penjelasanPasal)
        explanations.emplace(json_text::toJson(label), toJsonString(html.toString()));
    o.emplace("penjelasan_pasal", std::move(explanations));
    json::array flat;
    flat.reserve(std::size_t(nodesFlat.size()));
    for (qsizetype i = 0; i < nodesFlat.size(); ++i)
        flat.emplace_back(nodesFlat.readsTree(i) ? nodeObject(nodesFlat.node(i))
                                                 : nodeObject(nodesFlat.at(i)));
    o.emplace("nodes_flat", std::move(flat));
    json::array treeNodes;
    treeNodes.reserve(std::size_t(nodesTree.size()));
    for (const LawNode& node : nodesTree)
        treeNodes.emplace_back(nodeObject(node));
    o.emplace("nodes_tree", std::move(treeNodes));
    o.emplace("updated_at", toJsonValue(updatedAt));
    return json_text::DeepObject(std::move(o));
}

void releaseLaws(QList<Law>&& laws) {
    QList<Law> released = std::move(laws);
    if (released.isEmpty() || !released.isDetached())
        return;
    QThreadPool::globalInstance()->start(
        [list = std::move(released)]() mutable { list = QList<Law>(); });
}
