// The permissions of what the program makes on disk, whatever the umask it is started with: the
// data folder, the secure store and its key are the user's alone; the regulation folders, the
// regulations, the URL-scheme handler's desktop entry and the default-handler list are writable
// by the user alone. A stricter umask narrows them further, a wider one never widens them.
#include "application.h"
#include "library_test_env.h"
#include "links/deep_link_helper.h"
#include "platform/secure_store.h"
#include "platform/url_scheme_registration.h"
#include "providers/database_provider.h"
#include "test_support.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

#include <map>

namespace {

int modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// The process's umask while the object lives.
class Umask {
public:
    explicit Umask(mode_t mask)
        : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

QCoro::Task<QString> outcomeOf(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QStringLiteral("ok");
}

QCoro::Task<bool> customFolder(DatabaseProvider* db, QString folder) {
    co_return co_await db->setCustomStoragePath(folder);
}

QString regulationJson(const QString& id) {
    return QString::fromStdString(boost::json::serialize(library_test::regulation(id, id)));
}

} // namespace

class TestFileModes : public QObject {
    Q_OBJECT
private slots:
    void madeWhateverTheUmask_data();
    void madeWhateverTheUmask();
    void writableFilesOfOthersAreTightened();
};

void TestFileModes::madeWhateverTheUmask_data() {
    QTest::addColumn<int>("umask");
    QTest::newRow("000") << 0000;
    QTest::newRow("002") << 0002;
    QTest::newRow("022") << 0022;
    QTest::newRow("077") << 0077;
}

void TestFileModes::madeWhateverTheUmask() {
    QFETCH(int, umask);
    test_support::TempHome home;
    // Nothing of the folders exists yet: the program makes each of them and their parents.
    const QString root = home.path() + QStringLiteral("/made");
    const QString data = root + QStringLiteral("/share/KAVOrind");
    const QString documents = root + QStringLiteral("/Documents");
    const QString custom = root + QStringLiteral("/chosen/peraturan");
    qputenv("KAVORIND_DATA_DIR", data.toUtf8());
    qputenv("KAVORIND_DOCUMENTS_DIR", documents.toUtf8());

    const Umask mask(mode_t(umask & 0777));
    {
        Application::Options options = Application::Options::fromEnvironment();
        options.registerScheme = [] {
            url_scheme_registration::registerScheme(QStringLiteral("/opt/kavorind/kavorind"));
        };
        test_support::TestApplication app(options);
        QCoro::waitFor(app->links().initialize({}));
        DatabaseProvider& db = app->database();
        QCoro::waitFor(db.waitUntilIdle());
        QCOMPARE(QCoro::waitFor(outcomeOf(db.saveRegulation(regulationJson("uu-1"), "uu-1"))),
                 QStringLiteral("ok"));
        QVERIFY(QCoro::waitFor(customFolder(&db, custom)));
        QCOMPARE(QCoro::waitFor(outcomeOf(db.saveRegulation(regulationJson("uu-2"), "uu-2"))),
                 QStringLiteral("ok"));
        QCOMPARE(db.lawCount(), 2);
    }

    // What each is made as under a umask that takes nothing away.
    const std::map<QString, int> wanted = {
        {root, 0755},
        {root + QStringLiteral("/share"), 0755},
        {data, 0700},
        {SecureStore::storeFilePath(data), 0600},
        {SecureStore::keyFilePath(data), 0600},
        {data + QStringLiteral("/secure_store.lock"), 0600},
        {documents, 0755},
        {documents + QStringLiteral("/regulations"), 0755},
        {documents + QStringLiteral("/regulations/uu-1.json"), 0644},
        {root + QStringLiteral("/chosen"), 0755},
        {custom, 0755},
        {custom + QStringLiteral("/uu-2.json"), 0644},
        {data + QStringLiteral("/applications"), 0755},
        {data + QStringLiteral("/applications/") + url_scheme_registration::desktopEntryFileName(),
         0644},
        {data + QStringLiteral("/mimeapps.list"), 0644},
    };
    for (const auto& [path, mode] : wanted) {
        const int expected = mode & ~umask;
        QVERIFY2(modeOf(path) == expected, qPrintable(QStringLiteral("%1: %2, not %3")
                                                          .arg(path)
                                                          .arg(modeOf(path), 4, 8, QChar(u'0'))
                                                          .arg(expected, 4, 8, QChar(u'0'))));
    }
    // Nothing else is left in the folders (a temporary file of a replaced one, say).
    QCOMPARE(QDir(custom).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("uu-2.json")});
}

void TestFileModes::writableFilesOfOthersAreTightened() {
    // A desktop entry and a default-handler list that others may write (an earlier run under
    // umask 000) lose that when they are written again; a regulation folder the user made keeps
    // the permissions the user gave it.
    test_support::TempHome home;
    const Umask mask(0);
    const QString applications = home.path() + QStringLiteral("/applications");
    const QString entry = applications + u'/' + url_scheme_registration::desktopEntryFileName();
    const QString list = home.path() + QStringLiteral("/mimeapps.list");
    QVERIFY(QDir().mkpath(applications));
    for (const QString& path : {entry, list}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Default Applications]\ntext/html=browser.desktop\n");
        f.close();
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
    }
    url_scheme_registration::writeDesktopEntry(applications, QStringLiteral("/opt/k/kavorind"));
    url_scheme_registration::writeDefaultHandler(list);
    QCOMPARE(modeOf(entry), 0644);
    QCOMPARE(modeOf(list), 0644);
    QFile written(list);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains("text/html=browser.desktop"));
    // One the user made readable to the owner alone stays so.
    QVERIFY(::chmod(QFile::encodeName(entry).constData(), 0600) == 0);
    url_scheme_registration::writeDesktopEntry(applications, QStringLiteral("/opt/k/kavorind2"));
    QCOMPARE(modeOf(entry), 0600);

    const QString shared = home.path() + QStringLiteral("/team");
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0775) == 0);
    test_support::TestApplication app;
    QCoro::waitFor(app->database().waitUntilIdle());
    QVERIFY(QCoro::waitFor(customFolder(&app->database(), shared)));
    QCOMPARE(modeOf(shared), 0775);
}

QTEST_GUILESS_MAIN(TestFileModes)
#include "tst_file_modes.moc"
