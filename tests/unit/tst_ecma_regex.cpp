/*
 * Checks EcmaRegex, which wraps a QRegularExpression, against ECMAScript matching rules, and
 * checks the ecmaTrim and isEcmaBlank helpers that use the same white-space set. Each X_data slot
 * builds a table, and QtTest then runs the matching X slot once per row, fetching the columns by
 * name, so column names and QFETCH names must stay in step. The rows cover matching, invalid
 * patterns, template and callback replacement, splitting, lone surrogates, trimming, one shared
 * instance used from many threads, and copying. Several checks compare constData pointers to show
 * that a result left unchanged reuses the input string's storage.
 */
#include "utils/ecma_regex.h"

#include <QtConcurrent>
#include <QtTest>

using namespace Qt::StringLiterals;

// QtTest runs every private slot as a test, and it calls each X_data slot before X to fill that
// slot's row table.
class TestEcmaRegex : public QObject {
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void invalidPatterns_data();
    void invalidPatterns();
    void replaceTemplate_data();
    void replaceTemplate();
    void replaceCallbackSeesGroups();
    void unchangedSubjectIsShared();
    void split_data();
    void split();
    void loneSurrogateSubject();
    void trim_data();
    void trim();
    void concurrentUse();
    void copies();
};

void TestEcmaRegex::matches_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("matches");

    // The table column is int, so the flags are stored as plain ints here and matches() turns them
    // back into EcmaRegex::Options.
    const int none = EcmaRegex::NoOptions;
    const int icase = EcmaRegex::IgnoreCase;
    const int dotAll = EcmaRegex::DotAll;
    // \s is the ECMAScript set.
    QTest::newRow("\\s no-break space") << u"^\\s$"_s << none << u"\u00A0"_s << true;
    QTest::newRow("\\s line separator") << u"^\\s$"_s << none << u"\u2028"_s << true;
    QTest::newRow("\\s byte order mark") << u"^\\s$"_s << none << u"\uFEFF"_s << true;
    QTest::newRow("\\s ideographic space") << u"^\\s$"_s << none << u"\u3000"_s << true;
    QTest::newRow("\\s vertical tab") << u"^\\s$"_s << none << u"\v"_s << true;
    // U+0085 and U+200B lie outside the ECMAScript white-space set, so \s must reject both of
    // them.
    QTest::newRow("\\s not next line") << u"^\\s$"_s << none << u"\u0085"_s << false;
    QTest::newRow("\\s not zero width space") << u"^\\s$"_s << none << u"\u200B"_s << false;
    QTest::newRow("\\S no-break space") << u"^\\S$"_s << none << u"\u00A0"_s << false;
    QTest::newRow("\\S letter") << u"^\\S$"_s << none << u"x"_s << true;
    QTest::newRow("[\\s] no-break space") << u"^[\\s]$"_s << none << u"\u00A0"_s << true;
    QTest::newRow("[^\\s] no-break space") << u"^[^\\s]$"_s << none << u"\u00A0"_s << false;
    // Inside a class, \S together with a covers every non-space, so the class takes q and rejects
    // U+00A0; the negated rows below must give the exact complement.
    QTest::newRow("[a\\S] letter") << u"^[a\\S]$"_s << none << u"q"_s << true;
    QTest::newRow("[a\\S] space") << u"^[a\\S]$"_s << none << u"\u00A0"_s << false;
    QTest::newRow("[^a\\S] space") << u"^[^a\\S]$"_s << none << u"\u00A0"_s << true;
    QTest::newRow("[^a\\S] letter") << u"^[^a\\S]$"_s << none << u"q"_s << false;
    // The class excludes both the literal space and every non-space, so nothing is left and even a
    // plain space fails.
    QTest::newRow("[^ \\S] space") << u"^[^ \\S]$"_s << none << u" "_s << false;
    // . stops at every ECMAScript line terminator, unless dotAll.
    QTest::newRow(". carriage return") << u"^a.b$"_s << none << u"a\rb"_s << false;
    QTest::newRow(". line separator") << u"^a.b$"_s << none << u"a\u2028b"_s << false;
    // U+0085 is not an ECMAScript line terminator, so . crosses it, while \r and U+2028 stop it.
    QTest::newRow(". next line") << u"^a.b$"_s << none << u"a\u0085b"_s << true;
    QTest::newRow(". dotAll newline") << u"^a.b$"_s << dotAll << u"a\nb"_s << true;
    QTest::newRow("[.] is a dot") << u"^[.]$"_s << none << u"x"_s << false;
    // $ is the very end.
    QTest::newRow("$ before final newline") << u"a$"_s << none << u"a\n"_s << false;
    QTest::newRow("$ at end") << u"a$"_s << none << u"a"_s << true;
    // Escapes.
    QTest::newRow("\\v is vertical tab only") << u"^\\v$"_s << none << u"\n"_s << false;
    QTest::newRow("\\u escape") << u"^\\u00A0$"_s << none << u"\u00A0"_s << true;
    // An escaped surrogate pair must join into one astral code point and match the emoji as a
    // single character.
    QTest::newRow("\\u pair") << u"^\\uD83D\\uDE00$"_s << none << u"\U0001F600"_s << true;
    QTest::newRow("\\x escape") << u"^\\x41$"_s << none << u"A"_s << true;
    // A \x with no hex digits and an unknown letter escape both fall back to the literal letter.
    QTest::newRow("\\x without digits") << u"^\\xg$"_s << none << u"xg"_s << true;
    QTest::newRow("identity escape \\e") << u"^\\e$"_s << none << u"e"_s << true;
    QTest::newRow("identity escape \\z") << u"^a\\z$"_s << none << u"az"_s << true;
    QTest::newRow("\\0 is NUL") << u"^\\0$"_s << none << QString(QChar(0)) << true;
    QTest::newRow("escaped slash") << u"^<\\/b>$"_s << none << u"</b>"_s << true;
    // Classes.
    QTest::newRow("[] matches nothing") << u"[]"_s << none << u"abc"_s << false;
    QTest::newRow("[^] matches newline") << u"^[^]$"_s << none << u"\n"_s << true;
    // A hyphen next to a class escape such as \w is a literal, so the first row matches a-b.c and
    // the comma row shows that no range was formed.
    QTest::newRow("[\\w-.] hyphen") << u"^[\\w-\\.]+$"_s << none << u"a-b.c"_s << true;
    QTest::newRow("[\\w-.] no range") << u"^[\\w-\\.]$"_s << none << u","_s << false;
    // After the range a-c, the next hyphen is a literal, so - matches and d, which would lie in a
    // range c-e, does not.
    QTest::newRow("[a-c-e] hyphen") << u"^[a-c-e]$"_s << none << u"-"_s << true;
    QTest::newRow("[a-c-e] no range to e") << u"^[a-c-e]$"_s << none << u"d"_s << false;
    // POSIX bracket names have no meaning here, so [[:a] is simply a class of [, : and a.
    QTest::newRow("[[:alpha:]] literal") << u"^[[:a]+$"_s << none << u"[:a"_s << true;
    QTest::newRow("\\b in class is backspace") << u"^[\\b]$"_s << none << u"\b"_s << true;
    // ASCII \d \w \b, case folding.
    QTest::newRow("\\d ASCII only") << u"^\\d$"_s << none << u"\u0661"_s << false;
    QTest::newRow("\\w ASCII only") << u"^\\w$"_s << none << u"\u00E9"_s << false;
    QTest::newRow("\\b before non-ASCII") << u"\\ba"_s << none << u"\u00E9a"_s << true;
    QTest::newRow("ignore case class") << u"^[a-z]+$"_s << icase << u"PaSaL"_s << true;
    QTest::newRow("case sensitive") << u"^pasal$"_s << none << u"Pasal"_s << false;
}

void TestEcmaRegex::matches() {
    QFETCH(QString, pattern);
    QFETCH(int, options);
    QFETCH(QString, subject);
    QFETCH(bool, matches);
    // If compiling fails, the message shows the error together with the pattern held by the
    // underlying QRegularExpression.
    const EcmaRegex re(pattern, EcmaRegex::Options(options));
    QVERIFY2(re.isValid(),
             qPrintable(re.errorString() + u" in "_s + re.regularExpression().pattern()));
    QCOMPARE(re.test(subject), matches);
}

void TestEcmaRegex::invalidPatterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::newRow("unclosed group") << u"(a"_s;
    QTest::newRow("unclosed class") << u"[a"_s;
    QTest::newRow("trailing backslash") << u"a\\"_s;
}

void TestEcmaRegex::invalidPatterns() {
    QFETCH(QString, pattern);
    // An invalid instance must fail quietly: test gives false, replace returns the subject
    // unchanged, and split returns the subject as one piece.
    const EcmaRegex re(pattern);
    QVERIFY(!re.isValid());
    QVERIFY(!re.test(u"a(["_s));
    QCOMPARE(re.replace(u"a(["_s, u"x"), u"a(["_s);
    QCOMPARE(re.split(u"a(["_s), QStringList{u"a(["_s});
}

void TestEcmaRegex::replaceTemplate_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");
    QTest::newRow("every match") << u"a"_s << u"banana"_s << u"o"_s << u"bonono"_s;
    QTest::newRow("whole match") << u"\\d+"_s << u"x12y3"_s << u"[$&]"_s << u"x[12]y[3]"_s;
    QTest::newRow("groups") << u"(\\w)(\\d)"_s << u"a1 b2"_s << u"$2$1"_s << u"1a 2b"_s;
    QTest::newRow("dollar") << u"x"_s << u"axb"_s << u"$$"_s << u"a$b"_s;
    QTest::newRow("before and after") << u"x"_s << u"axb"_s << u"[$`|$']"_s << u"a[a|b]b"_s;
    // $2 names a group the pattern lacks, so it is copied literally; with one group, $10 falls
    // back to $1 followed by a literal 0, giving a0.
    QTest::newRow("missing group stays") << u"(a)"_s << u"a"_s << u"$2"_s << u"$2"_s;
    QTest::newRow("two-digit falls back") << u"(a)"_s << u"a"_s << u"$10"_s << u"a0"_s;
    QTest::newRow("named group") << u"(?<n>\\d)"_s << u"a1"_s << u"<$<n>>"_s << u"a<1>"_s;
    // After an empty match the search goes on one character further.
    QTest::newRow("empty matches") << u"x*"_s << u"abc"_s << u"-"_s << u"-a-b-c-"_s;
    QTest::newRow("empty and full") << u"x*"_s << u"axxb"_s << u"-"_s << u"-a--b-"_s;
    // An empty pattern must step over a surrogate pair as one character, so no separator lands
    // between its two halves.
    QTest::newRow("astral empty") << u""_s << u"\U0001F600"_s << u"|"_s << u"|\U0001F600|"_s;
}

void TestEcmaRegex::replaceTemplate() {
    QFETCH(QString, pattern);
    QFETCH(QString, subject);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    QCOMPARE(EcmaRegex(pattern).replace(subject, replacement), expected);
}

void TestEcmaRegex::replaceCallbackSeesGroups() {
    // The callback receives each match, so 1-2 becomes 3 and 30-4 becomes 34; count finds 2
    // matches because the final 5 has no hyphen, and the second match starts at index 5, where 30
    // begins.
    const EcmaRegex re(u"(\\d+)-(\\d+)");
    const QString out = re.replace(u"1-2, 30-4"_s, [](const QRegularExpressionMatch& m) {
        return QString::number(m.captured(1).toInt() + m.captured(2).toInt());
    });
    QCOMPARE(out, u"3, 34"_s);
    QCOMPARE(re.count(u"1-2, 30-4, 5"_s), 2);
    QCOMPARE(re.matchAll(u"1-2, 30-4"_s).at(1).capturedStart(0), 5);
}

void TestEcmaRegex::unchangedSubjectIsShared() {
    const QString subject = u"tanpa angka"_s;
    const QString out = EcmaRegex(u"\\d"_s).replace(subject, u"#");
    QCOMPARE(out, subject);
    // Pointer equality shows that, with no match, replace hands back the input's own storage
    // rather than building a new string.
    QCOMPARE(out.constData(), subject.constData());
}

void TestEcmaRegex::split_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("expected");
    // \r?\n splits CRLF and LF alike, and the empty line between the two newlines gives an empty
    // piece.
    QTest::newRow("lines") << u"\\r?\\n"_s << u"a\r\nb\n\nc"_s
                           << QStringList{u"a"_s, u"b"_s, u""_s, u"c"_s};
    QTest::newRow("lone carriage return stays")
        << u"\\r?\\n"_s << u"a\rb"_s << QStringList{u"a\rb"_s};
    QTest::newRow("edges give empty parts")
        << u","_s << u",a,"_s << QStringList{u""_s, u"a"_s, u""_s};
    // As in ECMAScript split, the text of each captured group is put in between the pieces around
    // it.
    QTest::newRow("groups are kept")
        << u"(\\d)"_s << u"a1b2c"_s << QStringList{u"a"_s, u"1"_s, u"b"_s, u"2"_s, u"c"_s};
    // An empty subject gives one empty piece, or no pieces at all when the pattern matches it
    // empty; an empty pattern splits between characters with no empty pieces at the edges.
    QTest::newRow("empty subject") << u","_s << u""_s << QStringList{u""_s};
    QTest::newRow("empty subject, empty match") << u"x*"_s << u""_s << QStringList{};
    QTest::newRow("empty pattern") << u""_s << u"ab"_s << QStringList{u"a"_s, u"b"_s};
}

void TestEcmaRegex::split() {
    QFETCH(QString, pattern);
    QFETCH(QString, subject);
    QFETCH(QStringList, expected);
    QCOMPARE(EcmaRegex(pattern).split(subject), expected);
}

void TestEcmaRegex::loneSurrogateSubject() {
    // PCRE2 refuses invalid UTF-16; the lone surrogate is matched as U+FFFD instead.
    const QString subject = u"a "_s + QChar(0xD800) + u" b"_s;
    const EcmaRegex space(u"\\s"_s);
    QCOMPARE(space.count(subject), 2);
    QCOMPARE(space.replace(subject, u"_"), u"a_\uFFFD_b"_s);
    QVERIFY(EcmaRegex(u"^a\\s.\\sb$"_s).test(subject));
}

void TestEcmaRegex::trim_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii") << u" \t\n a b \r\n"_s << u"a b"_s;
    // Every edge character here, including U+FEFF and U+2009, is removed, while U+0085 and U+200B
    // in the next rows must stay.
    QTest::newRow("unicode spaces") << u"\u00A0\u2028\uFEFF\u3000a\u2009"_s << u"a"_s;
    QTest::newRow("keeps next line") << u"\u0085a\u0085"_s << u"\u0085a\u0085"_s;
    QTest::newRow("keeps zero width space") << u"\u200Ba"_s << u"\u200Ba"_s;
    QTest::newRow("blank") << u" \u00A0 "_s << u""_s;
}

void TestEcmaRegex::trim() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ecmaTrim(text), expected);
    // isEcmaBlank must be true exactly when trimming leaves nothing.
    QCOMPARE(isEcmaBlank(text), expected.isEmpty());
    const QString already = u"utuh"_s;
    // A string with no white space at its edges must come back sharing the same storage.
    QCOMPARE(ecmaTrim(already).constData(), already.constData());
}

void TestEcmaRegex::concurrentUse() {
    // One shared instance, many threads, the same answers as one thread gives.
    static const EcmaRegex re(u"(Pasal\\s+\\d+)\\s*:"_s, EcmaRegex::IgnoreCase);
    QStringList inputs;
    for (int i = 0; i < 2000; ++i)
        inputs.append(u"Lihat pasal %1: isi\u00A0teks. PASAL %2 : lain"_s.arg(i).arg(i + 1));
    const auto work = [](const QString& s) {
        return re.replace(
            s, [](const QRegularExpressionMatch& m) { return u"<"_s + m.captured(1) + u">"_s; });
    };
    // A single-threaded run builds the reference results that the parallel run must equal.
    QStringList expected;
    for (const QString& s : inputs)
        expected.append(work(s));
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    // blockingMapped keeps the results in input order, so the two lists can be compared directly
    // while up to 8 pool threads use the one instance.
    const QStringList parallel = QtConcurrent::blockingMapped(&pool, inputs, work);
    QCOMPARE(parallel, expected);
    QCOMPARE(expected.first(), u"Lihat <pasal 0> isi\u00A0teks. <PASAL 1> lain"_s);
}

void TestEcmaRegex::copies() {
    const EcmaRegex digits(u"\\d+"_s);
    QVERIFY(digits.test(u"a1"_s)); // its own thread copy exists now
    // Copying after use must give a working copy, and later assigning a new regex to the copy must
    // leave the source intact, which the last count on digits checks.
    EcmaRegex copy = digits;
    QCOMPARE(copy.replace(u"a12b3"_s, u"#"), u"a#b#"_s);
    copy = EcmaRegex(u"\\s"_s, EcmaRegex::IgnoreCase);
    QCOMPARE(copy.options(), EcmaRegex::Options(EcmaRegex::IgnoreCase));
    // IgnoreCase does not narrow \s, so U+00A0 is still replaced.
    QCOMPARE(copy.replace(u"a\u00A0b"_s, u"_"), u"a_b"_s);
    QCOMPARE(digits.count(u"1 22 333"_s), 3);
}

QTEST_GUILESS_MAIN(TestEcmaRegex)
#include "tst_ecma_regex.moc"
