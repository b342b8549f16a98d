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

QTEST_GUILESS_MAIN(TestHomeFilter)
#include "tst_home_filter.moc"
