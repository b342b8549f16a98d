// The link rules (which argument is a link, what a link opens, how a later start hands it over)
// and the URL-scheme registration of the desktop.
#include "links/deep_link_helper.h"
#include "links/instance_request.h"
#include "links/single_instance.h"
#include "platform/mime_apps_list.h"
#include "platform/url_scheme_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The arguments a desktop makes of an Exec value, by the rules of the Desktop Entry format: first
// the string escapes of the value (\s \n \t \r \\), then the quoting of arguments (inside
// double quotes a backslash escapes '"', '`', '$' and itself), then "%%" as "%"; a field code
// stays as it is ("%u"). An empty list when the value breaks the rules. raw (when given) gets
// the arguments before "%%" is turned into "%", as a launcher that looks the program up first
// sees them.
QStringList execArguments(const QString& value, QStringList* raw = nullptr) {
    // First pass: resolve the string escapes of the value before any quoting is read. For example,
    // the value a\sb becomes "a b", which the second pass then splits into the two words "a" and
    // "b".
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            unescaped += value[i];
            continue;
        }
        // A backslash at the very end has nothing to escape, so the whole value is refused instead
        // of being kept as it stands.
        if (++i == value.size())
            return {};
        switch (value[i].unicode()) {
        case 's':
            unescaped += u' ';
            break;
        case 'n':
            unescaped += u'\n';
            break;
        case 't':
            unescaped += u'\t';
            break;
        case 'r':
            unescaped += u'\r';
            break;
        case '\\':
            unescaped += u'\\';
            break;
        // Any other letter after a backslash, such as \q, is not a string escape, so the value is
        // refused.
        default:
            return {};
        }
    }
    // Second pass: split the unescaped text into words. inWord tells a quoted empty argument ""
    // apart from a run of blanks, so "" yields one empty word and blanks yield none.
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        // An unquoted blank or tab ends the current word. Several blanks in a row add no empty
        // words, because inWord is already false.
        if (c == u' ' || c == u'\t') {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else if (c == u'"') {
            inWord = true;
            // The quoted text joins the current word, so a"b c"d reads as the single word "ab cd".
            // The loop stops on the closing quote, and the outer loop's ++i then steps past it.
            for (++i; i < unescaped.size() && unescaped[i] != u'"'; ++i) {
                if (unescaped[i] == u'\\') {
                    // Inside quotes a backslash may only come before '"', '`', '$' or another
                    // backslash. The backslash is dropped and the escaped character is kept, so \$
                    // reads as $.
                    if (++i == unescaped.size() || !QStringLiteral("\"`$\\").contains(unescaped[i]))
                        return {};
                }
                word += unescaped[i];
            }
            // The quote loop ran to the end of the text without finding a closing '"'.
            if (i == unescaped.size())
                return {}; // no closing quote
        } else if (QStringLiteral("\\'><~|&;$*?#()`").contains(c)) {
            return {}; // a reserved character outside quotes
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    // raw keeps the words as they are before "%%" is expanded, which is what the test checks for a
    // leftover "%".
    if (raw)
        *raw = words;
    // Only a word that is exactly "%u" keeps its field code. Every other word has "%%" turned into
    // "%", so "/x/100%%/k" becomes "/x/100%/k".
    for (QString& w : words)
        if (w != QLatin1String("%u"))
            w.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return words;
}

// Returns the text after "Exec=" on the first line that starts with it. When there is no such line
// it returns an empty string, which execArguments turns into an empty list.
QString execValue(const QString& entry) {
    for (const QString& line : entry.split(u'\n'))
        if (line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    return QString();
}

// Returns the inode number of the file, or 0 when stat fails. If the inode is the same before and
// after a call, the call did not replace the file with a new one.
ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Returns an empty string when the file cannot be opened, so a missing file reads as empty.
QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Truncates the file or creates it, then checks that every byte of content was written.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
}

} // namespace

using Kind = DeepLinkAction::Kind;

// Registering DeepLinkAction as a metatype lets it serve as a QTest column type and be read back
// with QFETCH.
Q_DECLARE_METATYPE(DeepLinkAction)

class TestDeepLinkRules : public QObject {
    Q_OBJECT
private slots:
    // Each slot ending in _data fills a table of rows for the slot of the same name that follows
    // it, and QtTest runs that slot once per row, reading the columns with QFETCH.
    void linkForms_data();
    void linkForms();
    void linkArgument_data();
    void linkArgument();
    void argumentOpensWhatTheLinkSourceOpens_data();
    void argumentOpensWhatTheLinkSourceOpens();
    void desktopEntryQuotesTheProgram_data();
    void desktopEntryQuotesTheProgram();
    void desktopEntryRefusesUnusablePaths_data();
    void desktopEntryRefusesUnusablePaths();
    void desktopEntryIsWrittenWhole();
    void execLineReadsBackAsTheProgram_data();
    void execLineReadsBackAsTheProgram();
    void defaultHandlerLine_data();
    void defaultHandlerLine();
    void defaultHandlerIsWrittenKeepingTheRest();
    void handedOverRequestsReadBack_data();
    void handedOverRequestsReadBack();
    void unknownRequestsAreRefused_data();
    void unknownRequestsAreRefused();
    void namesFollowTheDataFolder();
};

// Pairs link texts with the action they must produce. The default-constructed action none stands
// for a link that opens nothing.
void TestDeepLinkRules::linkForms_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<DeepLinkAction>("action");
    // These helpers build the expected actions. A viewer action carries an optional focus, while
    // summary and route actions never carry one.
    const auto viewer = [](QString id, std::optional<QString> focus = std::nullopt) {
        return DeepLinkAction{Kind::Viewer, id, focus};
    };
    const auto summary = [](QString id) {
        return DeepLinkAction{Kind::Summary, id, {}};
    };
    const auto route = [](QString r) {
        return DeepLinkAction{Kind::Route, r, {}};
    };
    const DeepLinkAction none;

    // The forms that open the viewer.
    QTest::newRow("scheme host viewer") << "kavorind://viewer/uu-1-2020" << viewer("uu-1-2020");
    // With an empty host, the path alone decides the route.
    QTest::newRow("scheme empty host") << "kavorind:///viewer/uu-1-2020" << viewer("uu-1-2020");
    QTest::newRow("web link") << "https://kavorind.id/viewer/uu-1-2020" << viewer("uu-1-2020");
    QTest::newRow("http web link") << "http://kavorind.id/viewer/pp-5" << viewer("pp-5");
    QTest::newRow("focus closing") << "kavorind://viewer/uu-1?focus=closing_section"
                                   << viewer("uu-1", QStringLiteral("closing_section"));
    // The focus value is percent-decoded ("pasal%201" becomes "pasal 1"), and other query items
    // such as x=2 are ignored.
    QTest::newRow("focus node encoded") << "kavorind://viewer/uu-1?focus=pasal%201&x=2"
                                        << viewer("uu-1", QStringLiteral("pasal 1"));
    // The id is percent-decoded first and then trimmed, so the encoded blank and tab around it are
    // dropped.
    QTest::newRow("id trimmed") << "kavorind://viewer/%20uu-1%09" << viewer("uu-1");
    // A "/" or "?" inside the id stays in the id (it goes into a request as one segment).
    QTest::newRow("slash in id") << "kavorind://viewer/a/../b" << viewer("a/../b");
    // An encoded slash is decoded into the id as well, giving "a/b".
    QTest::newRow("encoded slash") << "kavorind://viewer/a%2Fb" << viewer("a/b");
    // The host of a scheme link without "." leads the route path (the name is lower-cased).
    QTest::newRow("host Pustaka") << "kavorind://Pustaka" << route("/pustaka");
    QTest::newRow("host settings") << "kavorind://settings" << route("/settings");
    QTest::newRow("path bookmarks") << "kavorind:///bookmarks" << route("/bookmarks");
    QTest::newRow("web annotations") << "https://kavorind.id/annotations" << route("/annotations");
    QTest::newRow("preview") << "kavorind://preview/uu-1-2020" << summary("uu-1-2020");
    QTest::newRow("web preview") << "https://kavorind.id/preview/uu-1-2020" << summary("uu-1-2020");
    // A host with "." is routed by its path alone.
    QTest::newRow("dotted host") << "kavorind://kavorind.id/viewer/uu-1" << viewer("uu-1");
    // A name host before "/viewer/..." makes a route path that opens nothing.
    QTest::newRow("name host and viewer path") << "kavorind://app/viewer/uu-1" << none;
    // A viewer or preview link whose id is empty, blank or made only of dots (even when encoded)
    // opens nothing.
    QTest::newRow("nothing after viewer") << "kavorind://viewer/" << none;
    QTest::newRow("blank after viewer") << "kavorind://viewer/%20%20" << none;
    QTest::newRow("nothing after preview") << "kavorind://preview" << none;
    QTest::newRow("dots only") << "kavorind://viewer/.." << none;
    QTest::newRow("encoded dots only") << "kavorind://preview/%2E%2E%2E" << none;
    // Route names must match exactly. A route with anything after it, or a name the rules do not
    // know, opens nothing.
    QTest::newRow("route with suffix") << "kavorind://pustaka/x" << none;
    QTest::newRow("unknown route") << "kavorind://edit-profile" << none;
    QTest::newRow("web root") << "https://kavorind.id/" << none;
}

// Each link is parsed in strict mode and checked for validity first, so these rows exercise
// actionFor only on well-formed URLs. Kind, target and focus are then compared one by one.
void TestDeepLinkRules::linkForms() {
    QFETCH(QString, link);
    QFETCH(DeepLinkAction, action);
    const QUrl url(link, QUrl::StrictMode);
    QVERIFY(url.isValid());
    const DeepLinkAction got = DeepLinkHelper::actionFor(url);
    QCOMPARE(int(got.kind), int(action.kind));
    QCOMPARE(got.target, action.target);
    QCOMPARE(got.focus, action.focus);
}

// The link column holds the fully encoded text expected for the chosen argument.
void TestDeepLinkRules::linkArgument_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("link"); // empty: none

    QTest::newRow("none") << QStringList{} << QString();
    // The first argument that starts with a link prefix is taken. "--verbose" is skipped, and the
    // later https link is never looked at.
    QTest::newRow("second is the link")
        << QStringList{"--verbose", "kavorind://pustaka", "https://x.id/viewer/a"}
        << "kavorind://pustaka";
    // Upper-case prefixes and other schemes such as ftp are not taken as links.
    QTest::newRow("prefixes are case-sensitive")
        << QStringList{"KAVORIND://pustaka", "HTTPS://x.id/a", "ftp://x.id/a"} << QString();
    // "-platform offscreen" is scanned like any other argument and not treated as a toolkit
    // option, so the link after it is still found.
    QTest::newRow("toolkit options are only arguments")
        << QStringList{"-platform", "offscreen", "http://x.id/settings"} << "http://x.id/settings";
    // Port 99999 does not parse, so that argument is skipped and the next link is used.
    QTest::newRow("unparsable is skipped")
        << QStringList{"https://x.id:99999/viewer/a", "https://x.id/viewer/b"}
        << "https://x.id/viewer/b";
    // Read as tolerantly as the links of the link source: a stray "%" stands for itself, and so
    // do a blank, a "|" and letters outside ASCII.
    QTest::newRow("stray percent is taken as it stands")
        << QStringList{"kavorind://viewer/%zz", "kavorind://settings"} << "kavorind://viewer/%25zz";
    QTest::newRow("blank in the path") << QStringList{"https://example.com/viewer/abc def"}
                                       << "https://example.com/viewer/abc%20def";
    QTest::newRow("bar in the path")
        << QStringList{"kavorind://viewer/abc|def"} << "kavorind://viewer/abc%7Cdef";
    QTest::newRow("letters outside ASCII")
        << QStringList{QStringLiteral("kavorind://viewer/\u00E9t\u00E9")}
        << "kavorind://viewer/%C3%A9t%C3%A9";
    // A blank inside the host makes the argument unparsable, and no other argument is left, so no
    // link is found.
    QTest::newRow("no link parses") << QStringList{"https://x .id/a"} << QString();
}

// Compares whether a link was found and, if so, its fully encoded text with the expected one.
void TestDeepLinkRules::linkArgument() {
    QFETCH(QStringList, args);
    QFETCH(QString, link);
    const std::optional<QUrl> got = DeepLinkHelper::linkArgument(args);
    QCOMPARE(got.has_value(), !link.isEmpty());
    if (got)
        QCOMPARE(got->toString(QUrl::FullyEncoded), link);
}

// These are links with characters that are loose in a URL. The argument route and a plain QUrl of
// the same text must give the same viewer id.
void TestDeepLinkRules::argumentOpensWhatTheLinkSourceOpens_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("id");
    QTest::newRow("blank") << "https://example.com/viewer/abc def"
                           << "abc def";
    QTest::newRow("bar") << "kavorind://viewer/abc|def"
                         << "abc|def";
    QTest::newRow("accents") << QStringLiteral("kavorind://viewer/\u00E9t\u00E9")
                             << QStringLiteral("\u00E9t\u00E9");
}

// linkArgument reads the text tolerantly. This test checks that the resulting action is a viewer
// action with the decoded id, and that it equals the action from QUrl's default parsing of the
// same text.
void TestDeepLinkRules::argumentOpensWhatTheLinkSourceOpens() {
    QFETCH(QString, link);
    QFETCH(QString, id);
    const std::optional<QUrl> argument = DeepLinkHelper::linkArgument({link});
    QVERIFY(argument);
    const DeepLinkAction fromArgument = DeepLinkHelper::actionFor(*argument);
    QCOMPARE(int(fromArgument.kind), int(Kind::Viewer));
    QCOMPARE(fromArgument.target, id);
    // The link source hands the same text over as a URL of its own making.
    QVERIFY(DeepLinkHelper::actionFor(QUrl(link)) == fromArgument);
}

// Each exec value is the exact line of the entry, written as a C++ literal, so every real
// backslash appears doubled once more in the source.
void TestDeepLinkRules::desktopEntryQuotesTheProgram_data() {
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/opt/kavorind/kavorind"
                           << "Exec=\"/opt/kavorind/kavorind\" %u";
    QTest::newRow("blank") << "/home/a b/kavorind"
                           << "Exec=\"/home/a b/kavorind\" %u";
    // Inside the quotes '"', '`', '$' and '\' are escaped, '%' doubled; then the entry's own
    // escaping doubles each backslash.
    QTest::newRow("shell characters") << "/x/$HOME`id`\"q\"/k"
                                      << "Exec=\"/x/\\\\$HOME\\\\`id\\\\`\\\\\"q\\\\\"/k\" %u";
    // Worked example: the single backslash in "/x\y/k" becomes two under quote escaping, then four
    // under the entry's escaping, which takes eight in the literal.
    QTest::newRow("backslash") << "/x\\y/k"
                               << "Exec=\"/x\\\\\\\\y/k\" %u";
    // A launcher that looks the program up before it turns "%%" into "%" must find it: the
    // program is started through env.
    QTest::newRow("percent") << "/x/100%/k"
                             << "Exec=env \"/x/100%%/k\" %u";
}

// The entry must contain the expected Exec line and the kavorind scheme MimeType line, and it must
// open with the [Desktop Entry] group header.
void TestDeepLinkRules::desktopEntryQuotesTheProgram() {
    QFETCH(QString, exe);
    QFETCH(QString, exec);
    const QStringList lines = url_scheme_registration::desktopEntryText(exe).split(u'\n');
    QVERIFY2(lines.contains(exec), qPrintable(lines.join(u'|')));
    QVERIFY(lines.contains(QStringLiteral("MimeType=x-scheme-handler/kavorind;")));
    QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
}

// These rows are paths no entry may use: an empty path, a relative one, or one with a line break
// that would add lines of its own, such as a second Exec line.
void TestDeepLinkRules::desktopEntryRefusesUnusablePaths_data() {
    QTest::addColumn<QString>("exe");
    QTest::newRow("empty") << QString();
    QTest::newRow("relative") << "kavorind";
    QTest::newRow("line break") << "/x/k\nExec=/bin/sh";
    QTest::newRow("carriage return") << "/x/k\r";
}

// Writing must throw RegistrationError and leave the target folder empty, so a refused path
// produces no partial file.
void TestDeepLinkRules::desktopEntryRefusesUnusablePaths() {
    QFETCH(QString, exe);
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(url_scheme_registration::RegistrationError,
                             url_scheme_registration::writeDesktopEntry(dir.path(), exe));
    QVERIFY(QDir(dir.path()).isEmpty());
}

// The first call must create the missing folders. After the second call the folder must hold
// exactly one file, whose text matches the second program path.
void TestDeepLinkRules::desktopEntryIsWrittenWhole() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("share/applications"));
    const QString exe = QStringLiteral("/opt/kavorind/kavorind");
    // Written into a missing folder, then replaced on the next start.
    url_scheme_registration::writeDesktopEntry(folder, QStringLiteral("/old/kavorind"));
    url_scheme_registration::writeDesktopEntry(folder, exe);
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             QStringList{QStringLiteral("kavorind-url-handler.desktop")});
    QFile f(QDir(folder).filePath(QStringLiteral("kavorind-url-handler.desktop")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), url_scheme_registration::desktopEntryText(exe));

    // A folder that cannot be made is reported, not ignored.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY_THROWS_EXCEPTION(
        url_scheme_registration::RegistrationError,
        url_scheme_registration::writeDesktopEntry(dir.filePath(QStringLiteral("file/apps")), exe));

    // Tests and local runs keep the entry in their own data folder.
    qputenv("KAVORIND_DATA_DIR", dir.path().toUtf8());
    QCOMPARE(url_scheme_registration::desktopEntryFolder(),
             dir.filePath(QStringLiteral("applications")));
    qunsetenv("KAVORIND_DATA_DIR");
}

// Paths full of characters that the Exec rules give meaning to: blanks, quotes, '$', '%', field
// codes, backslashes and reserved characters.
void TestDeepLinkRules::execLineReadsBackAsTheProgram_data() {
    QTest::addColumn<QString>("exe");
    QTest::newRow("plain") << "/opt/kavorind/kavorind";
    QTest::newRow("blanks") << "/home/a b/c  d/kavorind";
    QTest::newRow("double quotes") << "/x/\"q\"/k";
    QTest::newRow("single quote") << "/x/it's/k";
    QTest::newRow("dollar") << "/x/$HOME/k";
    QTest::newRow("percent") << "/x/100%/k";
    QTest::newRow("field code inside") << "/x/%u %f/k";
    QTest::newRow("backslashes") << "/x/back\\slash/k\\";
    QTest::newRow("escape lookalikes") << "/x/\\s\\n/k";
    QTest::newRow("backtick") << "/x/`id`/k";
    QTest::newRow("letters outside ASCII") << QStringLiteral("/x/\u00E9t\u00E9 \u00FC/k");
    QTest::newRow("all together") << "/x/a b$%\"\\`';&|<>*?#()~/k";
}

// Round trip: the Exec value of the written entry, read by the launcher rules in execArguments,
// must give back exactly the program path followed by "%u".
void TestDeepLinkRules::execLineReadsBackAsTheProgram() {
    QFETCH(QString, exe);
    const QString value = execValue(url_scheme_registration::desktopEntryText(exe));
    QStringList raw;
    QStringList argv = execArguments(value, &raw);
    QVERIFY2(!argv.isEmpty(), qPrintable(value));
    // The program a launcher looks up holds no "%" before "%%" is expanded.
    QVERIFY2(!raw.first().contains(u'%'), qPrintable(value));
    // The leading env word is only added for programs whose path holds "%", so it is dropped
    // before comparing.
    if (argv.first() == QLatin1String("env"))
        argv.removeFirst();
    QCOMPARE(argv, (QStringList{exe, QStringLiteral("%u")}));
}

// before is the old text of the list and after is the exact text expected once the kavorind
// default has been set in it.
void TestDeepLinkRules::defaultHandlerLine_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const QString ours = QStringLiteral("x-scheme-handler/kavorind=kavorind-url-handler.desktop");
    // With no file at all, a new [Default Applications] group is created holding only our line.
    QTest::newRow("no file") << QString() << "[Default Applications]\n" + ours + "\n";
    QTest::newRow("other groups only")
        << "[Added Associations]\ntext/plain=gedit.desktop;\n"
        << "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n" + ours +
               "\n";
    // A line break is added first so that our line does not run onto the last entry.
    QTest::newRow("no line break at the end")
        << "[Default Applications]\ntext/html=firefox.desktop"
        << "[Default Applications]\ntext/html=firefox.desktop\n" + ours + "\n";
    // Our line goes right after the group's last entry, ahead of the blank line before the next
    // group. The "# mine" comment stays.
    QTest::newRow("added after the group's last entry")
        << "# mine\n[Default Applications]\ntext/html=firefox.desktop\n\n[Removed "
           "Associations]\nimage/png=gimp.desktop;\n"
        << "# mine\n[Default Applications]\ntext/html=firefox.desktop\n" + ours +
               "\n\n[Removed Associations]\nimage/png=gimp.desktop;\n";
    // A key with blanks around "=" still counts as ours. The first such line is replaced where it
    // stands and the later duplicate is removed.
    QTest::newRow("an older handler is replaced in place")
        << "[Default Applications]\na/b=x.desktop\nx-scheme-handler/kavorind = old.desktop;\nc/"
           "d=y.desktop\nx-scheme-handler/kavorind=again.desktop\n"
        << "[Default Applications]\na/b=x.desktop\n" + ours + "\nc/d=y.desktop\n";
    // Lines for the same type in other groups are left as they are. Only [Default Applications] is
    // edited.
    QTest::newRow("other groups' lines of the type stay")
        << "[Added Associations]\nx-scheme-handler/kavorind=other.desktop;\n[Default "
           "Applications]\n"
        << "[Added Associations]\nx-scheme-handler/kavorind=other.desktop;\n[Default "
           "Applications]\n" +
               ours + "\n";
    // When the list already names our entry, the text comes back unchanged.
    QTest::newRow("already the default") << "[Default Applications]\n" + ours + "\n"
                                         << "[Default Applications]\n" + ours + "\n";
}

// withDefault takes the old text, the scheme's MIME type and the entry's file name, and returns
// the new text without touching any file.
void TestDeepLinkRules::defaultHandlerLine() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QCOMPARE(mime_apps_list::withDefault(before, QStringLiteral("x-scheme-handler/kavorind"),
                                         url_scheme_registration::desktopEntryFileName()),
             after);
}

// Checks the file-writing side: folders are created, the user's other lines are kept, unneeded
// writes are skipped, and unreadable targets are refused.
void TestDeepLinkRules::defaultHandlerIsWrittenKeepingTheRest() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config/mimeapps.list"));
    // Written into a missing folder.
    url_scheme_registration::writeDefaultHandler(path);
    QCOMPARE(readFile(path), QStringLiteral("[Default Applications]\nx-scheme-handler/"
                                            "kavorind=kavorind-url-handler.desktop\n"));

    // The user's other choices stay; a file that needs no change is not written again.
    writeFile(path, "[Default Applications]\ntext/html=firefox.desktop\n");
    url_scheme_registration::writeDefaultHandler(path);
    const QString written = readFile(path);
    QCOMPARE(written, QStringLiteral("[Default Applications]\ntext/html=firefox.desktop\n"
                                     "x-scheme-handler/kavorind=kavorind-url-handler.desktop\n"));
    // The same inode after the third call shows the file was not replaced by a new one.
    const ino_t file = inodeOf(path);
    url_scheme_registration::writeDefaultHandler(path);
    QCOMPARE(inodeOf(path), file);

    // Something that cannot be read as the list is not replaced.
    const QString unreadable = dir.filePath(QStringLiteral("folder/mimeapps.list"));
    QVERIFY(QDir().mkpath(unreadable));
    QVERIFY_THROWS_EXCEPTION(url_scheme_registration::RegistrationError,
                             url_scheme_registration::writeDefaultHandler(unreadable));
    QVERIFY(QFileInfo(unreadable).isDir());

    // Tests and local runs keep the list in their own data folder, beside the entry's folder.
    qputenv("KAVORIND_DATA_DIR", dir.path().toUtf8());
    // registerScheme writes both files under the data folder: mimeapps.list at its root and the
    // entry in applications/.
    url_scheme_registration::registerScheme(QStringLiteral("/opt/k/kavorind"));
    qunsetenv("KAVORIND_DATA_DIR");
    QCOMPARE(readFile(dir.filePath(QStringLiteral("mimeapps.list"))),
             QStringLiteral("[Default Applications]\nx-scheme-handler/"
                            "kavorind=kavorind-url-handler.desktop\n"));
    QVERIFY(
        QFile::exists(dir.filePath(QStringLiteral("applications/kavorind-url-handler.desktop"))));
}

// The opens column reads "kind target focus", with "-" standing for no focus.
void TestDeepLinkRules::handedOverRequestsReadBack_data() {
    QTest::addColumn<QString>("argument"); // empty: none
    QTest::addColumn<QString>("opens");    // what the owner routes: "front" or the action
    QTest::newRow("no link") << QString() << "front";
    QTest::newRow("viewer with focus") << "kavorind://viewer/uu-1?focus=pasal%201"
                                       << "viewer uu-1 pasal 1";
    QTest::newRow("blank") << "https://example.com/viewer/abc def"
                           << "viewer abc def -";
    QTest::newRow("bar") << "kavorind://viewer/abc|def"
                         << "viewer abc|def -";
    QTest::newRow("accents") << QStringLiteral("kavorind://preview/\u00E9t\u00E9")
                             << QStringLiteral("summary \u00E9t\u00E9 -");
    // The encoded line break in the id must not split the handed-over request. It still decodes to
    // "a/b", a newline and "c".
    QTest::newRow("encoded slash") << "kavorind://viewer/a%2Fb%0Ac"
                                   << "viewer a/b\nc -";
}

// Round trip: encode the request a later start sends, decode it as the owner would, and route the
// link it carries.
void TestDeepLinkRules::handedOverRequestsReadBack() {
    QFETCH(QString, argument);
    QFETCH(QString, opens);
    const InstanceRequest sent{
        DeepLinkHelper::linkArgument(argument.isEmpty() ? QStringList() : QStringList{argument})};
    const QByteArray line = sent.encode();
    // The encoded request must be exactly one line, ending in its only newline.
    QVERIFY(line.endsWith('\n'));
    QCOMPARE(line.count('\n'), 1);
    const std::optional<InstanceRequest> received = InstanceRequest::decode(line);
    QVERIFY(received);
    QString routed = QStringLiteral("front");
    if (received->link) {
        const DeepLinkAction action = DeepLinkHelper::actionFor(*received->link);
        // The link read back must lead to the same action as the link that was sent.
        QVERIFY(action == DeepLinkHelper::actionFor(*sent.link));
        routed = QStringLiteral("%1 %2 %3")
                     .arg(action.kind == Kind::Viewer ? "viewer" : "summary", action.target,
                          action.focus.value_or(QStringLiteral("-")));
    }
    QCOMPARE(routed, opens);
}

// Each of these lines must be refused by decode: an empty line, another protocol, an unknown verb,
// a later version, a relative link, unparsable URL text, and a line over the length limit.
void TestDeepLinkRules::unknownRequestsAreRefused_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty") << QByteArray("\n");
    QTest::newRow("another program") << QByteArray("GET / HTTP/1.1\n");
    QTest::newRow("unknown verb") << QByteArray("kavorind/1 delete everything\n");
    QTest::newRow("later version") << QByteArray("kavorind/2 front\n");
    QTest::newRow("relative link") << QByteArray("kavorind/1 open viewer/x\n");
    QTest::newRow("not a URL") << QByteArray("kavorind/1 open https://x y/\n");
    // The prefix plus kMaxLine letters makes the line longer than the limit.
    QTest::newRow("too long") << QByteArray("kavorind/1 open kavorind://viewer/") +
                                     QByteArray(InstanceRequest::kMaxLine, 'a') + '\n';
}

void TestDeepLinkRules::unknownRequestsAreRefused() {
    QFETCH(QByteArray, line);
    QVERIFY(!InstanceRequest::decode(line));
}

// The lock file sits in the canonical data folder. The socket name must be the same for every
// spelling of that folder and differ for another folder.
void TestDeepLinkRules::namesFollowTheDataFolder() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("data/sub")));
    const QString data = dir.filePath(QStringLiteral("data"));
    // QFile::link makes a symbolic link named alias that points at the data folder.
    QVERIFY(QFile::link(data, dir.filePath(QStringLiteral("alias"))));
    const single_instance::Names names = single_instance::namesFor(data);
    QCOMPARE(names.lockFile,
             QDir(QFileInfo(data).canonicalFilePath()).filePath(QStringLiteral("instance.lock")));
    // Every spelling of the folder finds the same owner; another folder another one.
    for (const QString& spelling : {data + u'/', dir.filePath(QStringLiteral("data/sub/..")),
                                    dir.filePath(QStringLiteral("alias"))})
        QCOMPARE(single_instance::namesFor(spelling).socket, names.socket);
    // The subfolder is a different folder, so it gets a different socket name.
    QVERIFY(single_instance::namesFor(dir.filePath(QStringLiteral("data/sub"))).socket !=
            names.socket);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDeepLinkRules)
#include "tst_deep_link_rules.moc"
