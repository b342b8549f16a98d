// The checks of the profile form's full name, user name and e-mail fields.
#include "screens/edit_profile_screen/profile_field_checks.h"

#include <QtTest>

// Each check returns the message to show, with an empty string meaning the field is accepted, so
// the rows compare the exact text.
class TestProfileFieldChecks : public QObject {
    Q_OBJECT
private slots:
    void fullName_data();
    void fullName();
    void username_data();
    void username();
    void email_data();
    void email();
};

void TestProfileFieldChecks::fullName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << ""
                           << "Nama lengkap wajib diisi";
    QTest::newRow("blanks only") << " \t "
                                 << "Nama lengkap wajib diisi";
    // A no-break space alone also counts as empty, so the blank test covers Unicode spaces, not
    // only ASCII ones.
    QTest::newRow("no-break space only") << QString(QChar(0x00A0)) << "Nama lengkap wajib diisi";
    QTest::newRow("one letter") << "B"
                                << "";
    // Padding around a real name is accepted; only the trimmed text must be non-empty.
    QTest::newRow("padded") << "  Budi Santoso "
                            << "";
}

void TestProfileFieldChecks::fullName() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    QCOMPARE(profile_field_checks::fullNameError(text), error);
}

void TestProfileFieldChecks::username_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << ""
                           << "Username minimal 3 karakter";
    // Three characters is the shortest accepted length: "bu" fails and "bud" passes.
    QTest::newRow("two") << "bu"
                         << "Username minimal 3 karakter";
    QTest::newRow("three") << "bud"
                           << "";
    // What a save sends counts: the trimmed text.
    QTest::newRow("blanks do not count") << " bu "
                                         << "Username minimal 3 karakter";
    QTest::newRow("three blanks") << "   "
                                  << "Username minimal 3 karakter";
    // Trimming "  bud " leaves three characters, which is enough, while " bu " leaves two.
    QTest::newRow("three inside blanks") << "  bud "
                                         << "";
}

void TestProfileFieldChecks::username() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    QCOMPARE(profile_field_checks::usernameError(text), error);
}

void TestProfileFieldChecks::email_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // The three messages are kept apart so that each row shows which check refused the text.
    const QString empty = QStringLiteral("Email tidak boleh kosong");
    const QString format = QStringLiteral("Format email tidak valid");
    const QString temporary =
        QStringLiteral("Tidak boleh menggunakan email sementara (temporary email)");
    QTest::newRow("empty") << "" << empty;
    QTest::newRow("plain") << "budi@example.com"
                           << "";
    QTest::newRow("dots, hyphens and sub-domains") << "budi.s-1@mail.example.co.id"
                                                   << "";
    // Unlike the other fields, the e-mail text is not trimmed: a leading blank, like a final
    // newline, makes the whole address fail the format check.
    QTest::newRow("a blank before") << " budi@example.com" << format;
    QTest::newRow("no at") << "budi.example.com" << format;
    QTest::newRow("two ats") << "budi@x@example.com" << format;
    QTest::newRow("the demo account's .local") << "demo@kavorind.local"
                                               << "";
    QTest::newRow(".online") << "budi@toko.online"
                             << "";
    QTest::newRow(".museum") << "kurator@sejarah.museum"
                             << "";
    // The last label must be 2 to 63 characters long: 64 letters fail, and so does a single one.
    QTest::newRow("last label over 63") << "budi@example." + QString(64, u'm') << format;
    QTest::newRow("last label too short") << "budi@example.c" << format;
    QTest::newRow("final newline") << "budi@example.com\n" << format;
    QTest::newRow("plus is not allowed") << "budi+1@example.com" << format;
    // Only an exact listed domain, compared without regard to case, gets the temporary-address
    // message; a sub-domain of one passes.
    QTest::newRow("listed domain") << "budi@mailinator.com" << temporary;
    QTest::newRow("listed domain in capitals") << "budi@MAILINATOR.COM" << temporary;
    QTest::newRow("sub-domain of a listed domain") << "budi@x.mailinator.com"
                                                   << "";
}

void TestProfileFieldChecks::email() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    // The refused domains are passed in, so the check itself holds no list of them.
    const QStringList domains{QStringLiteral("mailinator.com"), QStringLiteral("yopmail.com")};
    QCOMPARE(profile_field_checks::emailError(text, domains), error);
}

QTEST_GUILESS_MAIN(TestProfileFieldChecks)
#include "tst_profile_field_checks.moc"
