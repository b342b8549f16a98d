// The home library's filter, its prepared search over a whole library, the chips and the list
// model's row changes.
#include "screens/home_screen/home_filter.h"
#include "screens/home_screen/home_law_list_model.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <random>

namespace {

LawNode node(QString number, QString content, QString explanation = QString(),
             std::optional<QString> continuation = std::nullopt, QString title = QString()) {
    LawNode n;
    n.id = QStringLiteral("n-") + number;
    n.type = QStringLiteral("PASAL");
    n.number = std::move(number);
    n.title = std::move(title);
    n.content = std::move(content);
    n.explanation = std::move(explanation);
    n.continuationContent = std::move(continuation);
    return n;
}

// A small regulation whose every searched text is different, so each row of the table can point
// at exactly one of them.
Law sampleLaw() {
    Law law;
    law.id = QStringLiteral("uu-1");
    law.title = QStringLiteral("Undang-Undang Nomor 1 Tahun 2024 tentang Perpustakaan Desa");
    law.shortTitle = QStringLiteral("UU Perpustakaan");
    law.subTitle = QStringLiteral("TENTANG PERPUSTAKAAN DESA");
    law.jenisPeraturan = QStringLiteral("Undang-Undang");
    law.nodesFlat = {
        node(QStringLiteral("Pasal 7"), QStringLiteral("<p>Setiap <b>desa</b> wajib.</p>"),
             QStringLiteral("Yang dimaksud dengan koleksi langka adalah naskah kuno."),
             QStringLiteral("sebagaimana dimaksud pada ayat lanjutan"),
             QStringLiteral("Judul Pasal Sisipan")),
        node(QStringLiteral("(2)"), QStringLiteral("Jam layanan\u00A0paling singkat.")),
    };
    law.penjelasanUmum = QStringLiteral("Penjelasan umum tentang literasi.");
    law.memutuskan = QStringLiteral("MEMUTUSKAN:");
    law.menetapkan = QStringLiteral("UNDANG-UNDANG TENTANG PERPUSTAKAAN DESA.");
    law.penjelasanPasal.set(QStringLiteral("Pasal 7"),
                            QStringLiteral("Cukup jelas bagi pustakawan."));
    return law;
}

// The positions of the regulations that the record filter lets through for query, any category.
std::vector<int> recordFilterRows(const QList<Law>& laws, const QString& query) {
    std::vector<int> rows;
    for (int i = 0; i < laws.size(); ++i)
        if (home_filter::lawMatchesFilter(laws[i], query, home_filter::kAllCategory))
            rows.push_back(i);
    return rows;
}

} // namespace

class TestHomeFilter : public QObject {
    Q_OBJECT
private slots:
    void textMatch_data();
    void textMatch();
    void categoryMatch_data();
    void categoryMatch();
    void chipLabels_data();
    void chipLabels();
    void preparedSearchGivesTheRecordsResults();
    void searchHoldingTheSeparator();
    void modelRowsFollowTheSearch();
    void preparedSearchBeyondAscii_data();
    void preparedSearchBeyondAscii();
    void searchOfRandomTexts();
    void basicPlaneLowerCasesUnitByUnit();
    void largeLibraryIsPreparedOnThePool();
    void largeLibraryDuringASearch();
    void searchDoesNotWaitForTheCommonPool();
};

void TestHomeFilter::textMatch_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matches");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("title, other case") << "PERPUSTAKAAN desa" << true;
    QTest::newRow("short title") << "uu perpus" << true;
    QTest::newRow("node number") << "pasal 7" << true;
    QTest::newRow("node title") << "judul pasal sisipan" << true;
    QTest::newRow("node content") << "wajib." << true;
    QTest::newRow("markup only") << "<b>" << true;
    QTest::newRow("tag name") << "</p" << true;
    QTest::newRow("explanation only") << "koleksi langka" << true;
    QTest::newRow("continuation") << "ayat lanjutan" << true;
    QTest::newRow("no-break space as stored") << QStringLiteral("layanan\u00A0paling") << true;
    QTest::newRow("plain blank where a no-break space is stored") << "layanan paling" << false;
    QTest::newRow("general explanation") << "literasi" << true;
    QTest::newRow("decision") << "memutuskan:" << true;
    QTest::newRow("establishing text") << "undang-undang tentang perpustakaan desa." << true;
    QTest::newRow("article explanation") << "pustakawan" << true;
    QTest::newRow("blank only") << " " << true;
    QTest::newRow("two blanks") << "  " << false;
    QTest::newRow("across two texts") << "wajib.</p>judul" << false;
    QTest::newRow("absent") << "kearsipan" << false;
}

void TestHomeFilter::textMatch() {
    QFETCH(QString, query);
    QFETCH(bool, matches);
    const Law law = sampleLaw();
    QCOMPARE(home_filter::lawMatchesFilter(law, query, QStringLiteral("All")), matches);
    LibrarySearch search;
    search.setLaws({law});
    QCOMPARE(search.filter(query, QStringLiteral("All")).size(), matches ? 1u : 0u);
}

void TestHomeFilter::categoryMatch_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("matches");
    QTest::newRow("All") << "Undang-Undang"
                         << "All" << true;
    QTest::newRow("same") << "Undang-Undang"
                          << "Undang-Undang" << true;
    QTest::newRow("other case") << "Undang-Undang"
                                << "UNDANG-UNDANG" << true;
    QTest::newRow("other type") << "Undang-Undang"
                                << "Peraturan Pemerintah" << false;
    QTest::newRow("blanks stored, not selected") << " Undang-Undang "
                                                 << "Undang-Undang" << false;
    QTest::newRow("blanks on both") << " Undang-Undang "
                                    << " undang-undang " << true;
    QTest::newRow("all in lower case is a category") << "Undang-Undang"
                                                     << "all" << false;
}

void TestHomeFilter::categoryMatch() {
    QFETCH(QString, stored);
    QFETCH(QString, selected);
    QFETCH(bool, matches);
    Law law = sampleLaw();
    law.jenisPeraturan = stored;
    QCOMPARE(home_filter::lawMatchesFilter(law, QString(), selected), matches);
    LibrarySearch search;
    search.setLaws({law});
    QCOMPARE(search.filter(QStringLiteral("desa"), selected).size(), matches ? 1u : 0u);
}

void TestHomeFilter::chipLabels_data() {
    QTest::addColumn<QStringList>("service");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("chips");
    QTest::newRow("nothing") << QStringList() << QStringList() << QStringList{"All"};
    QTest::newRow("service, trimmed, empty ones left out")
        << QStringList{" Undang-Undang ", "", "  ", "Peraturan Presiden"} << QStringList()
        << QStringList{"All", "Undang-Undang", "Peraturan Presiden"};
    QTest::newRow("stored types after the service's, as stored")
        << QStringList{"Undang-Undang"}
        << QStringList{" Perda ", "Undang-Undang", "", "Peraturan Menteri"}
        << QStringList{"All", "Undang-Undang", " Perda ", "Peraturan Menteri"};
    QTest::newRow("All from the service gives no second chip")
        << QStringList{"All", " All"} << QStringList{"All"} << QStringList{"All"};
    QTest::newRow("letter case gives two chips")
        << QStringList{"Undang-Undang"} << QStringList{"undang-undang"}
        << QStringList{"All", "Undang-Undang", "undang-undang"};
    QTest::newRow("duplicates once") << QStringList{"A", "A", "B"} << QStringList{"B", "C", "C"}
                                     << QStringList{"All", "A", "B", "C"};
}

void TestHomeFilter::chipLabels() {
    QFETCH(QStringList, service);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, chips);
    QList<Law> laws;
    for (const QString& jenis : stored) {
        Law law;
        law.jenisPeraturan = jenis;
        laws << law;
    }
    QCOMPARE(home_filter::chipLabels(service, laws), chips);
}

// Typing, deleting, jumping to another text and changing the category: every result of the
// prepared search is the record filter's.
void TestHomeFilter::preparedSearchGivesTheRecordsResults() {
    QList<Law> laws;
    const QStringList words = {QStringLiteral("arsip"), QStringLiteral("dokumen"),
                               QStringLiteral("desa"), QStringLiteral("pustaka"),
                               QStringLiteral("layanan")};
    for (int i = 0; i < 24; ++i) {
        Law law = sampleLaw();
        law.id = QString::number(i);
        law.title = QStringLiteral("Peraturan %1 tentang %2").arg(i).arg(words[i % 5]);
        law.jenisPeraturan = i % 3 ? QStringLiteral("Undang-Undang") : QStringLiteral("Perda");
        law.nodesFlat[1].content = QStringLiteral("isi %1 %2 %3")
                                       .arg(words[(i * 7) % 5], words[(i * 3) % 5])
                                       .arg(i % 4 ? QStringLiteral("Layanan Arsip") : QString());
        if (i % 5 == 0)
            law.nodesFlat.clear();
        laws << law;
    }
    LibrarySearch search;
    search.setLaws(laws);
    const QStringList typed = {
        "l",        "la",        "lay",        "laya",      "layan",   "layana",  "layanan",
        "layanan ", "layanan a", "layanan ar", "layanan a", "layanan", "lay",     "",
        "d",        "de",        "des",        "desa",      "DESA",    "Desa 1",  "x",
        "arsip",    "ar",        "a",          "",          "pasal 7", "pasal 70"};
    for (const QString& category : {QStringLiteral("All"), QStringLiteral("perda")}) {
        for (const QString& q : typed) {
            std::vector<int> expected;
            for (int i = 0; i < laws.size(); ++i)
                if (home_filter::lawMatchesFilter(laws[i], q, category))
                    expected.push_back(i);
            QCOMPARE(search.filter(q, category), expected);
        }
    }
}

void TestHomeFilter::searchHoldingTheSeparator() {
    Law law = sampleLaw();
    law.nodesFlat[0].content = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    LibrarySearch search;
    search.setLaws({law});
    const QString inside = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QCOMPARE(search.filter(inside, QStringLiteral("All")).size(), 1u);
    // The end of one text and the start of the next are not one text.
    const QString across = QStringLiteral("wajib.</p>") + QChar(0);
    QCOMPARE(search.filter(across, QStringLiteral("All")).size(), 0u);
}

// The rows that the list's removals and insertions leave are the filter's, for random searches.
void TestHomeFilter::modelRowsFollowTheSearch() {
    QList<Law> laws;
    for (int i = 0; i < 30; ++i) {
        Law law;
        law.id = QString::number(i);
        law.title = QString::number(i * 37 % 101);
        law.subTitle = QStringLiteral("Sub %1").arg(i);
        laws << law;
    }
    HomeLawListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setLaws(laws, QString(), QStringLiteral("All"));
    QCOMPARE(model.count(), 30);

    // A mirror of the rows kept only from the model's signals.
    QStringList mirror;
    for (int r = 0; r < model.rowCount(); ++r)
        mirror << model.data(model.index(r), HomeLawListModel::LawIdRole).toString();
    connect(
        &model, &QAbstractItemModel::rowsRemoved, this,
        [&](const QModelIndex&, int first, int last) { mirror.remove(first, last - first + 1); });
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex&, int first, int last) {
                for (int r = first; r <= last; ++r)
                    mirror.insert(
                        r, model.data(model.index(r), HomeLawListModel::LawIdRole).toString());
            });

    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const QString q = QString::number(random() % 12);
        model.setFilter(q, QStringLiteral("All"));
        QStringList expected;
        for (const Law& law : laws)
            if (home_filter::lawMatchesFilter(law, q, QStringLiteral("All")))
                expected << law.id;
        QCOMPARE(mirror, expected);
        QCOMPARE(model.count(), int(expected.size()));
    }
}

// The search lower-cases the records' texts letter by letter as it compares them, except those
// whose lower-cased form is not that (kept lower-cased): it finds what the record filter finds,
// whatever the characters.
void TestHomeFilter::preparedSearchBeyondAscii_data() {
    QTest::addColumn<QString>("query");
    QTest::newRow("accented capital") << QStringLiteral("\u00C9L");
    QTest::newRow("accented small") << QStringLiteral("\u00E9l");
    QTest::newRow("typographic quote") << QStringLiteral("\u201Cpasal");
    QTest::newRow("character beyond the basic plane") << QStringLiteral("\U0001F600 x");
    QTest::newRow("half of a pair") << QString(QChar(0xD83D));
    QTest::newRow("sharp s") << QStringLiteral("stra\u00DFe");
    QTest::newRow("dotted capital i") << QStringLiteral("\u0130");
    QTest::newRow("no-break space") << QStringLiteral("layanan\u00A0paling");
    QTest::newRow("text with a lone surrogate") << QStringLiteral("sendiri");
    QTest::newRow("kelvin sign lower-cased") << QStringLiteral("5 kelvin");
    QTest::newRow("letter beyond the basic plane, other case") << QStringLiteral("\U00010428bc");
    QTest::newRow("after a dotted capital i") << QStringLiteral("kota \u0130zmir");
    QTest::newRow("capital sigma") << QStringLiteral("\u03C3\u03BF\u03C6\u03AF\u03B1");
}

void TestHomeFilter::preparedSearchBeyondAscii() {
    QFETCH(QString, query);
    QList<Law> laws;
    const QStringList contents = {
        QStringLiteral("\u00C9LEKTRONIK dan \u201CPasal\u201D"),
        QStringLiteral("Stra\u00DFe \U0001F600 X"),
        QStringLiteral("\u0130stanbul"),
        QStringLiteral("sendiri ") + QChar(0xD83D) + QStringLiteral(" sendiri"),
        QStringLiteral("biasa"),
        QStringLiteral("suhu 5 \u212Aelvin"),
        QStringLiteral("\U00010400BC dan \U00010400bc"),
        QStringLiteral("\u0130stanbul dan kota \u0130zmir"),
        QStringLiteral("\u03A3\u039F\u03A6\u0399\u0391"),
    };
    // Each text in a node's content and, kept as UTF-8 (or as UTF-16 where it holds surrogates),
    // in an article explanation.
    for (int i = 0; i < contents.size(); ++i) {
        Law law = sampleLaw();
        law.id = QString::number(i);
        law.nodesFlat[0].content = contents[i];
        laws << law;
        Law explained = sampleLaw();
        explained.id = QStringLiteral("e") + QString::number(i);
        explained.penjelasanPasal.set(QStringLiteral("Pasal 7"), contents[i]);
        laws << explained;
    }
    LibrarySearch search;
    search.setLaws(laws);
    // Each prefix, as typed, then the whole search afresh.
    for (qsizetype k = 1; k <= query.size(); ++k) {
        const QString typed = query.left(k);
        QCOMPARE(search.filter(typed, home_filter::kAllCategory), recordFilterRows(laws, typed));
    }
    QCOMPARE(search.filter(query, home_filter::kAllCategory), recordFilterRows(laws, query));
}

// Texts and searches drawn from a few letters in both cases, with letters of two and three UTF-8
// bytes among them, of every length around the eight letters (sixteen bytes of an article
// explanation) compared at once; the article explanations hold pieces of the markup that their
// texts are packed by, too: the search finds what the record filter finds, wherever the match
// lies, in a piece, across pieces or around them.
void TestHomeFilter::searchOfRandomTexts() {
    const QList<QChar> letters = {
        u'a',          u'A',          u'b',          u'B',          u' ', u'-',
        QChar(0x00E9), QChar(0x00C9), QChar(0x0130), QChar(0x212A), u'k', u'i',
        u'<',          u'/',          u'v',          u'>',          u'e', u'm',
        u';',          QChar(0x201C), QChar(0x1E9E), QChar(0x00DF)};
    const QStringList markup = {
        QStringLiteral("</div>"), QStringLiteral("em; "),
        QStringLiteral("<div class='explanation-node-title' style='margin-left: "),
        QStringLiteral("em; text-align: justify; line-height: 1.8; margin-bottom: 0.4em;'>")};
    std::mt19937 random(11);
    const auto draw = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += letters[int(random() % letters.size())];
        return text;
    };
    const auto drawMarked = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += random() % 6 == 0 ? markup[int(random() % markup.size())]
                                      : QString(letters[int(random() % letters.size())]);
        return text;
    };
    QList<Law> laws;
    for (int i = 0; i < 40; ++i) {
        Law law = sampleLaw();
        law.id = QString::number(i);
        law.nodesFlat[0].content = draw(int(random() % 40));
        law.nodesFlat[1].explanation = draw(int(random() % 40));
        law.penjelasanPasal.set(QStringLiteral("Pasal 7"), drawMarked(int(random() % 40)));
        laws << law;
    }
    LibrarySearch search;
    search.setLaws(laws);
    // Each search typed letter by letter: a longer one resumes where the shorter one matched.
    for (int round = 0; round < 400; ++round) {
        const QString q = draw(1 + int(random() % 4));
        for (qsizetype k = 1; k <= q.size(); ++k) {
            const QString typed = q.left(k);
            QCOMPARE(search.filter(typed, home_filter::kAllCategory),
                     recordFilterRows(laws, typed));
        }
    }
}

// The search lower-cases a text of the basic plane one code unit at a time; only the dotted
// capital I lower-cases to two units there. A toolkit whose lower-casing differs fails here.
void TestHomeFilter::basicPlaneLowerCasesUnitByUnit() {
    QString differ;
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (QChar::isSurrogate(u) || u == 0x130)
            continue;
        const QString lowered = QString(QChar(char16_t(u))).toLower();
        if (lowered.size() != 1 || lowered[0].unicode() != QChar::toLower(u))
            differ += QString::number(uint(u), 16) + u' ';
    }
    QCOMPARE(differ, QString());
    QCOMPARE(QString(QChar(0x130)).toLower().size(), 2);
}

namespace {

// A library with more text than the list prepares on the UI thread.
QList<Law> largeLibrary(int count) {
    QList<Law> laws;
    const QString filler(HomeLawListModel::kPrepareHereChars / count + 1, QLatin1Char('x'));
    for (int i = 0; i < count; ++i) {
        Law law = sampleLaw();
        law.id = QString::number(i);
        law.nodesFlat[1].content = filler + (i % 2 ? QStringLiteral(" ganjil") : QString());
        laws << law;
    }
    return laws;
}

QStringList idsOf(const HomeLawListModel& model) {
    QStringList ids;
    for (int r = 0; r < model.count(); ++r)
        ids << model.lawAt(r).id;
    return ids;
}

} // namespace

// Its texts are prepared on the pool: the empty search lists the library at once, a search typed
// meanwhile is answered once they are ready.
void TestHomeFilter::largeLibraryIsPreparedOnThePool() {
    const QList<Law> laws = largeLibrary(8);
    HomeLawListModel model;
    QSignalSpy settled(&model, &HomeLawListModel::settled);
    model.setLaws(laws, QString(), home_filter::kAllCategory);
    QCOMPARE(model.count(), 8);
    QVERIFY(!model.isSettled());
    model.setFilter(QStringLiteral("GANJIL"), home_filter::kAllCategory);
    QVERIFY(settled.wait());
    QVERIFY(model.isSettled());
    QCOMPARE(idsOf(model), (QStringList{"1", "3", "5", "7"}));
    // Afterwards a keystroke is answered at once.
    model.setFilter(QStringLiteral("GANJI"), QStringLiteral("perda"));
    QCOMPARE(model.count(), 0);
    model.setFilter(QStringLiteral("GANJI"), home_filter::kAllCategory);
    QCOMPARE(model.count(), 4);
}

// A library that comes while a search is under way is shown with that search's rows once its
// texts are ready; until then the previous rows stay. A newer library wins over an older one.
void TestHomeFilter::largeLibraryDuringASearch() {
    HomeLawListModel model;
    QSignalSpy settled(&model, &HomeLawListModel::settled);
    Law small = sampleLaw();
    small.id = QStringLiteral("kecil");
    model.setLaws({small}, QStringLiteral("desa"), home_filter::kAllCategory);
    QCOMPARE(idsOf(model), QStringList{"kecil"});
    model.setLaws(largeLibrary(6), QStringLiteral("desa"), home_filter::kAllCategory);
    QCOMPARE(idsOf(model), QStringList{"kecil"});
    model.setLaws(largeLibrary(4), QStringLiteral("desa"), home_filter::kAllCategory);
    model.setFilter(QStringLiteral("ganjil"), home_filter::kAllCategory);
    QCOMPARE(idsOf(model), QStringList{"kecil"});
    QVERIFY(settled.wait());
    QCOMPARE(idsOf(model), (QStringList{"1", "3"}));
    QCOMPARE(settled.size(), 1);
    // Clearing the search during a preparation lists the new library at once.
    model.setLaws(largeLibrary(6), QStringLiteral("ganjil"), home_filter::kAllCategory);
    QCOMPARE(model.count(), 2);
    model.setFilter(QString(), home_filter::kAllCategory);
    QCOMPARE(model.count(), 6);
    QVERIFY(settled.wait());
    QCOMPARE(model.count(), 6);
}

// While the common pool is busy with long work (a folder scan), preparing a library and a search
// spread over threads still answer at once: the UI thread never waits behind that work.
void TestHomeFilter::searchDoesNotWaitForTheCommonPool() {
    QThreadPool* common = QThreadPool::globalInstance();
    QSemaphore release;
    const int busy = common->maxThreadCount() + 2;
    for (int i = 0; i < busy; ++i)
        common->start([&release] { release.tryAcquire(1, 20000); });
    const auto freeCommonPool = qScopeGuard([&] {
        release.release(busy);
        common->waitForDone();
    });

    QList<Law> laws;
    const QString filler(100000, QLatin1Char('x'));
    for (int i = 0; i < 4; ++i) {
        Law law = sampleLaw();
        law.id = QString::number(i);
        law.nodesFlat[1].content = filler + (i % 2 ? QStringLiteral(" ganjil") : QString());
        laws << law;
    }
    QElapsedTimer took;
    took.start();
    LibrarySearch search;
    search.setLaws(laws);
    QCOMPARE(search.filter(QStringLiteral("ganjil"), home_filter::kAllCategory),
             (std::vector<int>{1, 3}));
    QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
}

QTEST_GUILESS_MAIN(TestHomeFilter)
#include "tst_home_filter.moc"
