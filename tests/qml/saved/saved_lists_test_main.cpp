// Runner of the bookmark and note lists' Qt Quick tests: the application's secure store lives in
// a temporary home and holds a small folder tree, three bookmarks and three notes before any
// holder reads it, so the screens open on the application's own holders.
#include "application.h"
#include "platform/secure_store.h"
#include "test_support.h"
#include "utils/json_text.h"

#include <QFontDatabase>
#include <QQmlEngine>
#include <QtQuickTest>

#include <optional>

namespace {

boost::json::object item(const QString& id, std::optional<QString> folder, const char* time,
                         bool note) {
    boost::json::object o;
    o["id"] = json_text::toJson(id);
    o["lawId"] = "uu-9-2020";
    o["lawTitle"] = "Undang-Undang Nomor 9 Tahun 2020";
    o["nodeId"] = json_text::toJson(QStringLiteral("n-") + id);
    o["nodeType"] = "PASAL";
    o["nodeNumber"] = json_text::toJson(id.mid(1));
    o["nodeTitle"] = json_text::toJson(QStringLiteral("Judul ") + id);
    o["nodeContent"] =
        json_text::toJson(QStringLiteral("<p>Isi pasal ") + id + QStringLiteral("</p>"));
    if (note) {
        o["note"] = json_text::toJson(QStringLiteral("Catatan ") + id);
        o["link"] = json_text::toJson(QStringLiteral("https://contoh.id/") + id);
    }
    if (folder)
        o["folderId"] = json_text::toJson(*folder);
    else
        o["folderId"] = nullptr;
    o["timestamp"] = time;
    return o;
}

QString items(bool note) {
    const boost::json::array a{
        item(QStringLiteral("b1"), std::nullopt, "2024-03-01T08:00:00.000", note),
        item(QStringLiteral("b2"), QStringLiteral("fA"), "2024-03-02T08:00:00.000", note),
        item(QStringLiteral("b3"), QStringLiteral("fA1"), "2024-03-03T08:00:00.000", note)};
    return json_text::serialize(a);
}

boost::json::object folder(const char* id, const char* name, const char* parent) {
    boost::json::object o{{"id", id}, {"name", name}};
    if (parent)
        o["parentId"] = parent;
    else
        o["parentId"] = nullptr;
    o["type"] = "all";
    o["createdAt"] = "2024-01-01T00:00:00.000Z";
    o["updatedAt"] = "2024-01-01T00:00:00.000Z";
    return o;
}

} // namespace

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        if (!app_) {
            // Written before the application's holders read the store.
            SecureStore store(SecureStore::Options{home_.dataDir()});
            const boost::json::array folders{folder("fA", "Pidana", nullptr),
                                             folder("fA1", "KUHP", "fA")};
            QCoro::waitFor(
                store.write(QStringLiteral("user_folders"), json_text::serialize(folders)));
            QCoro::waitFor(store.write(QStringLiteral("bookmarks"), items(false)));
            QCoro::waitFor(store.write(QStringLiteral("annotations"), items(true)));
            app_ = std::make_unique<test_support::TestApplication>();
        }
        (*app_)->provideTo(engine);
    }

    // While the application object still exists: background work ends in its event loop.
    void cleanupTestCase() { app_.reset(); }

private:
    test_support::TempHome home_;
    std::unique_ptr<test_support::TestApplication> app_;
};

QUICK_TEST_MAIN_WITH_SETUP(kavorind_saved_lists, Setup)

#include "saved_lists_test_main.moc"
