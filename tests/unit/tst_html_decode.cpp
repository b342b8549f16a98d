/*
 * Tests HtmlHelper::decode and HtmlHelper::decodeUtf8 through data-driven Qt Test slots: each
 * *_data slot fills a table of rows, and its partner slot fetches one row at a time and compares.
 * The rows pin down how nested encodings unwind over repeated passes, which named entities need
 * their semicolon, and how numeric references and surrogates are read. They also check that
 * unchanged text keeps its storage, which inputs the byte path accepts and matches decode on, and
 * that decode gives the same results from many threads.
 */
#include "utils/html_helper.h"

#include <QtConcurrent>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestHtmlDecode : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void namedEntities_data();
    void namedEntities();
    void unchangedTextIsShared_data();
    void unchangedTextIsShared();
    void usualTextsOnTheirBytes_data();
    void usualTextsOnTheirBytes();
    void concurrentUse();
};

void TestHtmlDecode::decode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("double encoded tag") << u"&amp;lt;b&amp;gt;"_s << u"<b>"_s;
    // Each pass turns one "&amp;" into "&": "&amp;amp;amp;amp;" becomes "&amp;amp;amp;", then
    // "&amp;amp;", then "&amp;", and the fourth level is left as it stands.
    QTest::newRow("three passes at most") << u"&amp;amp;amp;amp;"_s << u"&amp;"_s;
    QTest::newRow("triple encoded quote")
        << u"&amp;amp;ldquo;x&amp;amp;rdquo;"_s << u"\u201Cx\u201D"_s;
    // The last reference has no semicolon and is still decoded.
    QTest::newRow("numeric references") << u"&#65;&#x42;&#67"_s << u"ABC"_s;
    QTest::newRow("hex digits either case") << u"&#x4a;&#x4A;"_s << u"JJ"_s;
    // An upper-case X is not taken as a hexadecimal mark, so the reference stays as written.
    QTest::newRow("hex x is lower case only") << u"&#X41;"_s << u"&#X41;"_s;
    QTest::newRow("leading zeros") << u"&#00065;"_s << u"A"_s;
    // Zero, values above 0x10FFFF and digit runs too long for 64 bits are all left as the original
    // text rather than replaced.
    QTest::newRow("zero stays") << u"&#0;"_s << u"&#0;"_s;
    QTest::newRow("past the last code point") << u"&#x110000;"_s << u"&#x110000;"_s;
    QTest::newRow("too long for 64 bits")
        << u"&#99999999999999999999999;"_s << u"&#99999999999999999999999;"_s;
    QTest::newRow("last code point") << u"&#x10FFFF;"_s << QString::fromUcs4(U"\U0010FFFF", 1);
    QTest::newRow("astral is one character") << u"&#128512;"_s << u"\U0001F600"_s;
    // Two references naming a high and a low surrogate join into one character, whether each is
    // written in decimal or hexadecimal.
    QTest::newRow("surrogate pair of references") << u"&#xD83D;&#xDE00;"_s << u"\U0001F600"_s;
    // A surrogate with no partner becomes U+FFFD while the text around it is kept.
    QTest::newRow("lone surrogate reference") << u"a&#xD800;b"_s << u"a\uFFFDb"_s;
    QTest::newRow("surrogate pair of a decimal and a hexadecimal reference")
        << u"&#55357;&#xDE00;"_s << u"\U0001F600"_s;
    // The unpaired high surrogate becomes U+FFFD and the following reference is still decoded on
    // its own, giving "A".
    QTest::newRow("lone decimal surrogate before a hexadecimal letter")
        << u"&#55357;&#x41;"_s << u"\uFFFDA"_s;
    // The first pass yields "&lt;", which a later pass turns into "<", so numeric results are
    // reread like any other text.
    QTest::newRow("reference to an ampersand") << u"&#38;lt;"_s << u"<"_s;
    QTest::newRow("rupiah") << u"&rp;10.000"_s << u"Rp10.000"_s;
    QTest::newRow("rupiah needs its semicolon") << u"&rp 10"_s << u"&rp 10"_s;
    QTest::newRow("lt without semicolon") << u"&ltx"_s << u"<x"_s;
    // "&amp" matches as a prefix without its semicolon, and the "&lifier" left behind is no
    // entity, so it stays.
    QTest::newRow("amp at the start of a word") << u"&amplifier"_s << u"&lifier"_s;
    QTest::newRow("le needs its semicolon") << u"&le;1 &le 2"_s << u"\u22641 &le 2"_s;
    // No-break spaces come out as U+0020, with or without the semicolon.
    QTest::newRow("nbsp is a plain space") << u"a&nbsp;b&nbspc"_s << u"a b c"_s;
    QTest::newRow("case sensitive") << u"&LT; &Amp;"_s << u"&LT; &Amp;"_s;
    QTest::newRow("prime and Prime") << u"&prime;&Prime;"_s << u"\u2032\u2033"_s;
    QTest::newRow("lone ampersand") << u"PT A & B"_s << u"PT A & B"_s;
    QTest::newRow("unknown entity") << u"&foo; &#;"_s << u"&foo; &#;"_s;
    QTest::newRow("loose quote") << u"&quot;kutip&quot"_s << u"\"kutip\""_s;
    // The loose entities and the ampersand are read without patterns; these agree with
    // "&(ldquo|rdquo|lsquo|rsquo|quot|apos|nbsp|lt|gt);?" and "&amp;?".
    QTest::newRow("every loose entity") << u"&ldquo&rdquo&lsquo&rsquo&quot&apos&nbsp&lt&gt."_s
                                        << u"\u201C\u201D\u2018\u2019\"' <>."_s;
    QTest::newRow("loose entity glued to a word") << u"&ltb&gtdan&aposs"_s << u"<b>dan's"_s;
    QTest::newRow("ampersand entity at the end") << u"A &amp"_s << u"A &"_s;
    // Both halves become "&quot" after the ampersand is read, with or without its semicolon, and
    // the next pass turns that into a quote.
    QTest::newRow("ampersand before a loose entity") << u"&amp;quot &ampquot"_s << u"\" \""_s;
    QTest::newRow("loose entities beside a character beyond the basic plane")
        << u"\U0001F600&quot&amp;lt"_s << u"\U0001F600\"<"_s;
}

void TestHtmlDecode::decode() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(HtmlHelper::decode(text), expected);
}

void TestHtmlDecode::namedEntities_data() {
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QString>("character");
    const QList<std::pair<const char16_t*, const char16_t*>> table = {
        {u"&ldquo;", u"\u201C"}, {u"&rdquo;", u"\u201D"},  {u"&lsquo;", u"\u2018"},
        {u"&rsquo;", u"\u2019"}, {u"&quot;", u"\""},       {u"&apos;", u"'"},
        {u"&ndash;", u"\u2013"}, {u"&mdash;", u"\u2014"},  {u"&hellip;", u"\u2026"},
        {u"&bull;", u"\u2022"},  {u"&prime;", u"\u2032"},  {u"&Prime;", u"\u2033"},
        {u"&lt;", u"<"},         {u"&gt;", u">"},          {u"&nbsp;", u" "},
        {u"&copy;", u"\u00A9"},  {u"&reg;", u"\u00AE"},    {u"&trade;", u"\u2122"},
        {u"&sect;", u"\u00A7"},  {u"&para;", u"\u00B6"},   {u"&deg;", u"\u00B0"},
        {u"&times;", u"\u00D7"}, {u"&divide;", u"\u00F7"}, {u"&plusmn;", u"\u00B1"},
        {u"&le;", u"\u2264"},    {u"&ge;", u"\u2265"},     {u"&ne;", u"\u2260"},
        {u"&asymp;", u"\u2248"}, {u"&euro;", u"\u20AC"},   {u"&pound;", u"\u00A3"},
        {u"&yen;", u"\u00A5"},   {u"&cent;", u"\u00A2"},   {u"&rp;", u"Rp"},
        {u"&amp;", u"&"},
    };
    // The entity text itself, as UTF-8, serves as the row name.
    for (const auto& [entity, character] : table)
        QTest::newRow(QStringView(entity).toUtf8().constData())
            << QStringView(entity).toString() << QStringView(character).toString();
}

void TestHtmlDecode::namedEntities() {
    QFETCH(QString, entity);
    QFETCH(QString, character);
    // Letters on both sides check that the entity is decoded in the middle of text and that its
    // neighbours are untouched.
    QCOMPARE(HtmlHelper::decode(u"x"_s + entity + u"y"_s), u"x"_s + character + u"y"_s);
}

void TestHtmlDecode::unchangedTextIsShared_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("no ampersand") << u"Pasal 1 ayat (2)"_s;
}

void TestHtmlDecode::unchangedTextIsShared() {
    QFETCH(QString, text);
    const QString decoded = HtmlHelper::decode(text);
    QCOMPARE(decoded, text);
    // Equal data pointers require decode to hand back the input's own buffer when nothing is
    // replaced, including for a null string.
    QCOMPARE(decoded.constData(), text.constData());
}

void TestHtmlDecode::usualTextsOnTheirBytes_data() {
    QTest::addColumn<QString>("text");
    // Whether the bytes are decoded in one pass (else decode reads the text).
    QTest::addColumn<bool>("onBytes");
    QTest::newRow("no entity") << u"Pasal 1 ayat (2)"_s << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("quotes and a section sign")
        << u"&ldquo;badan&rdquo; menurut &sect; 2&nbsp;huruf b"_s << true;
    QTest::newRow("ampersand") << u"A &amp; B"_s << true;
    QTest::newRow("ampersand at the end") << u"A &amp;"_s << true;
    QTest::newRow("ampersands side by side") << u"&amp;&amp;;&amp;&ldquo;"_s << true;
    QTest::newRow("ampersand before a letter beyond ASCII") << u"&amp;été"_s << true;
    QTest::newRow("entities beside letters beyond ASCII") << u"É&rp;–&ne;é"_s << true;
    QTest::newRow("every exact entity")
        << u"&ldquo;&rdquo;&lsquo;&rsquo;&quot;&apos;&ndash;&mdash;&hellip;&bull;&prime;&Prime;"
           "&lt;&gt;&nbsp;&copy;&reg;&trade;&sect;&para;&deg;&times;&divide;&plusmn;&le;&ge;"
           "&ne;&asymp;&euro;&pound;&yen;&cent;&rp;"_s
        << true;
    // A further pass would read the ampersand with what follows.
    QTest::newRow("double encoded") << u"&amp;lt;b&amp;gt;"_s << false;
    QTest::newRow("ampersand before a reference") << u"&amp;#65;"_s << false;
    QTest::newRow("reference") << u"&#65;"_s << false;
    QTest::newRow("loose entity") << u"a&nbspc"_s << false;
    QTest::newRow("ampersand without its semicolon") << u"A &amp B"_s << false;
    QTest::newRow("lone ampersand") << u"PT A & B"_s << false;
    QTest::newRow("ampersand at the very end") << u"A &"_s << false;
    QTest::newRow("unknown entity") << u"&foo;"_s << false;
    QTest::newRow("case sensitive") << u"&LT;"_s << false;
    QTest::newRow("name too long") << u"&abcdefg;"_s << false;
    QTest::newRow("one usual, one not") << u"&ldquo;x&rdquo; &#x41;"_s << false;
}

void TestHtmlDecode::usualTextsOnTheirBytes() {
    QFETCH(QString, text);
    QFETCH(bool, onBytes);
    // decodeUtf8 gives no value when the input needs more than a single pass over the bytes; when
    // it does give one, that value must equal what decode makes of the same text.
    const std::optional<QByteArray> decoded = HtmlHelper::decodeUtf8(text.toUtf8());
    QCOMPARE(decoded.has_value(), onBytes);
    if (decoded)
        QCOMPARE(QString::fromUtf8(*decoded), HtmlHelper::decode(text));
}

void TestHtmlDecode::concurrentUse() {
    QStringList inputs;
    // The number and the reference vary per input, and 65 + i % 26 keeps the reference between "A"
    // and "Z".
    for (int i = 0; i < 3000; ++i)
        inputs.append(u"&amp;ldquo;Pasal %1&amp;rdquo; &#%2; &nbsp"_s.arg(i).arg(65 + i % 26));
    QStringList expected;
    for (const QString& s : inputs)
        expected.append(HtmlHelper::decode(s));
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    // A separate pool capped at eight threads makes several calls overlap without depending on the
    // global pool's size.
    QCOMPARE(QtConcurrent::blockingMapped(&pool, inputs, &HtmlHelper::decode), expected);
    // For i = 1 the input decodes to the quoted "Pasal 1", then "B" from "&#66;", then a literal
    // space followed by the space from "&nbsp".
    QCOMPARE(expected.at(1), u"\u201CPasal 1\u201D B  "_s);
}

// Runs the tests under a core application with no GUI.
QTEST_GUILESS_MAIN(TestHtmlDecode)
#include "tst_html_decode.moc"
