// A large JSON object read in parts: the same values as the whole text read at once, or no
// document where the text is not what the parts can read (the whole reading then says why).
#include "utils/json_parts.h"
#include "utils/json_text.h"

#include <QtTest>

#include <string>

namespace {

namespace json = boost::json;

// A part is made of elements up to this many bytes of text: the texts below are cut often.
constexpr std::size_t kPartBytes = 48;

// The object of the document with its lists put back.
std::string reassembled(const json_parts::Document& document) {
    // Starts from the document's object and sets each named member to a list rebuilt element by
    // element from the parts. A key with no list is left as the object has it. Writing with
    // json_text::serializeUtf8 lets the result be compared with wholeReading's text byte for byte.
    json::object object = document.object();
    for (const char* key : {"nodes_flat", "nodes_tree"}) {
        const json_parts::Elements* elements = document.list(key);
        if (!elements)
            continue;
        json::array list;
        for (std::size_t i = 0; i < elements->size(); ++i)
            list.push_back((*elements)[i]);
        object[key] = std::move(list);
    }
    return json_text::serializeUtf8(object);
}

// The "error: " prefix marks a failed whole reading. The tests check only that prefix, never the
// message after it.
std::string wholeReading(const std::string& text) {
    json_text::ParseError error;
    const json::value value = json_text::parse(text, error);
    return error ? std::string("error: ") + error.message() : json_text::serializeUtf8(value);
}

// "[" count times, then "]" count times.
std::string nested(int count) {
    // nested(3) is "[[[]]]", three levels of lists.
    return std::string(std::size_t(count), '[') + std::string(std::size_t(count), ']');
}

// A list of elements long enough to be cut.
std::string longList(const std::string& element, int count) {
    // longList("1", 3) is "[1,1,1]".
    std::string list = "[";
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + element;
    return list + "]";
}

// A member's long list whose first element is nested depth lists deep.
std::string deepText(int depth) {
    // substr(1) drops longList's own "[", because the member's list is already open. deepText(2)
    // is {"nodes_flat":[[[]],1,1,…,1]} with thirty 1s, long enough to exceed one 48-byte part.
    return R"({"nodes_flat":[)" + nested(depth) + "," + longList("1", 30).substr(1) + "}";
}

// The deepest nesting of deepText that the whole reading takes.
int deepestRead() {
    // Starts two levels past json_text::maxDepth and steps down until the whole reading succeeds.
    // The rows that use it therefore sit exactly at the limit, whatever its value. Returns 0 if no
    // depth is read.
    int depth = int(json_text::maxDepth) + 2;
    while (depth > 0 && wholeReading(deepText(depth)).starts_with("error: "))
        --depth;
    return depth;
}

} // namespace

class TestJsonParts : public QObject {
    Q_OBJECT
private slots:
    void readsAsTheWholeText_data();
    void readsAsTheWholeText();
    void leftToTheWholeReading_data();
    void leftToTheWholeReading();
};

void TestJsonParts::readsAsTheWholeText_data() {
    QTest::addColumn<QByteArray>("text");
    const std::string node = R"({"id":"n1","content":"isi","order":3,"children":[{"id":"n2"}]})";
    const auto add = [](const char* name, const std::string& text) {
        QTest::newRow(name) << QByteArray::fromStdString(text);
    };
    add("both lists among other members", R"({"id":"uu-1","nodes_flat":)" + longList(node, 20) +
                                              R"(,"title":"Judul","nodes_tree":)" +
                                              longList(node, 9) + R"(,"tahun":"2024"})");
    add("quotes, backslashes, brackets and commas inside texts",
        R"({"nodes_flat":)" +
            longList(R"({"content":"a \" ] } , [ { \\","x":"\\\\","y":"\\\"\\"})", 12) + "}");
    add("lone surrogate escapes and characters beyond ASCII",
        R"({"nodes_flat":)" + longList(R"({"content":"\ud83d \u00e9 é 😀 \ude00"})", 12) + "}");
    add("white space between every token",
        "\n{ \"nodes_flat\" :\t[ " + std::string(R"({ "a" : [ 1 , 2 ] } ,)") + "\r\n" +
            longList(R"( { "b" : null } )", 10).substr(1) + " \n}\n");
    add("numbers read to the nearest double",
        R"({"nodes_flat":)" + longList(R"({"order":12,"x":0.1,"y":1e400,"z":-0.0})", 12) + "}");
    add("elements that are not objects",
        R"({"nodes_flat":)" + longList(R"("teks")", 8) + R"(,"other":[1,2]})");
    add("nested as deep as the whole reading allows", deepText(deepestRead()));
}

// The part reading is given the two list keys and the part size. It must produce a document with a
// "nodes_flat" list, and the reassembled text must equal the whole reading's text.
void TestJsonParts::readsAsTheWholeText() {
    QFETCH(QByteArray, text);
    const std::string whole = text.toStdString();
    const std::optional<json_parts::Document> document =
        json_parts::parse(whole, {"nodes_flat", "nodes_tree"}, kPartBytes);
    QVERIFY(document);
    QVERIFY(document->list("nodes_flat"));
    QCOMPARE(QByteArray::fromStdString(reassembled(*document)),
             QByteArray::fromStdString(wholeReading(whole)));
}

void TestJsonParts::leftToTheWholeReading_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("wholeFails");
    const std::string list = longList(R"({"id":"n","content":"isi"})", 10);
    const auto add = [](const char* name, const std::string& text, bool fails) {
        QTest::newRow(name) << QByteArray::fromStdString(text) << fails;
    };
    // A list too short to be cut, or a text that is not an object, gives no document even though
    // the whole reading succeeds.
    add("no list long enough", R"({"nodes_flat":[1,2],"title":"x"})", false);
    add("not an object", "[" + list + "]", false);
    // list.substr(1, size − 2) strips the outer brackets. The last element is then followed by a
    // blank and a new object with no comma between them.
    add("a missing comma far down",
        R"({"nodes_flat":[)" + list.substr(1, list.size() - 2) + R"( {"id":"z"}]})", true);
    add("a bad word in an element",
        R"({"nodes_flat":)" + list.substr(0, list.size() - 1) + R"(,{"a":tru}]})", true);
    add("a text left open", R"({"nodes_flat":)" + list + R"(,"title":"open})", true);
    add("something after the object", R"({"nodes_flat":)" + list + "} x", true);
    add("nested deeper than the whole reading allows", deepText(deepestRead() + 1), true);
    // A list key given twice, or spelled with an escape that reads as a list key, gives no
    // document, although the whole reading accepts both texts.
    add("a list named twice", R"({"nodes_flat":)" + list + R"(,"nodes_flat":[]})", false);
    add("a key written with an escape", R"({"nodes\u005fflat":[],"nodes_flat":)" + list + "}",
        false);
}

void TestJsonParts::leftToTheWholeReading() {
    QFETCH(QByteArray, text);
    QFETCH(bool, wholeFails);
    const std::string whole = text.toStdString();
    // The part reading must give no document in every row. Whether the whole reading fails as well
    // is given by the row.
    QVERIFY(!json_parts::parse(whole, {"nodes_flat", "nodes_tree"}, kPartBytes));
    QCOMPARE(wholeReading(whole).starts_with("error: "), wholeFails);
}

QTEST_GUILESS_MAIN(TestJsonParts)
#include "tst_json_parts.moc"
