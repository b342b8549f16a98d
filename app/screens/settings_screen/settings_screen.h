#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QUrl>

class DatabaseProvider;
class Messenger;
class SecureStore;
class SettingsProvider;

// The state of the settings screen ("/settings"). It keeps no settings of its own: it shows the
// reader settings of SettingsProvider and the storage folder of DatabaseProvider, passes every
// change on to them, and redraws when either changes; and where the secure store keeps its
// master key. The storage-folder dialog, the progress dialog of a folder change and the dialog of
// a refused folder are driven from here.
class SettingsScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString themeModeName READ themeModeName NOTIFY themeChanged)
    Q_PROPERTY(int themeIndex READ themeIndex NOTIFY themeChanged)
    Q_PROPERTY(QString themeLabel READ themeLabel NOTIFY themeChanged)
    Q_PROPERTY(QStringList themeLabels READ themeLabels CONSTANT)
    Q_PROPERTY(QString fontName READ fontName NOTIFY fontChanged)
    Q_PROPERTY(int fontIndex READ fontIndex NOTIFY fontChanged)
    Q_PROPERTY(QStringList fontLabels READ fontLabels CONSTANT)
    Q_PROPERTY(double fontSize READ fontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(QString fontSizeText READ fontSizeText NOTIFY fontSizeChanged)
    Q_PROPERTY(bool pushNotifications READ pushNotifications NOTIFY pushNotificationsChanged)
    Q_PROPERTY(bool hasCustomFolder READ hasCustomFolder NOTIFY storageFolderChanged)
    Q_PROPERTY(QString storageTitle READ storageTitle NOTIFY storageFolderChanged)
    Q_PROPERTY(QString defaultFolderText READ defaultFolderText NOTIFY defaultFolderTextChanged)
    // Where the secure store's master key is kept, for the user; empty until it is known.
    Q_PROPERTY(QString keyPlaceText READ keyPlaceText NOTIFY keyPlaceChanged)
    // A chosen folder is being applied (the progress dialog shows).
    Q_PROPERTY(bool applying READ applying NOTIFY applyingChanged)
    // Whether the storage-folder dialog is open (set by the screen).
    Q_PROPERTY(bool pathDialogOpen READ pathDialogOpen WRITE setPathDialogOpen NOTIFY
                   pathDialogOpenChanged)
public:
    struct Dependencies {
        SettingsProvider* settings = nullptr;
        DatabaseProvider* database = nullptr;
        Messenger* messenger = nullptr;
        SecureStore* store = nullptr;
    };

    // The screen's QML: the state takes the application's holders and messages handed to its
    // engine when QML begins to build it (classBegin).
    explicit SettingsScreenState(QObject* parent = nullptr);
    // On the given ones (tests).
    explicit SettingsScreenState(Dependencies dependencies, QObject* parent = nullptr);
    ~SettingsScreenState() override;

    QString themeModeName() const;
    int themeIndex() const;
    QString themeLabel() const { return themeModeName().toUpper(); }
    QStringList themeLabels() const { return {"SYSTEM", "LIGHT", "DARK"}; }
    QString fontName() const;
    // The entry of the font choices that holds the current font; -1 for another font.
    int fontIndex() const;
    QStringList fontLabels() const;
    double fontSize() const;
    QString fontSizeText() const { return fontSizeTextFor(fontSize()); }
    bool pushNotifications() const;
    bool hasCustomFolder() const;
    QString storageTitle() const;
    QString defaultFolderText() const { return defaultFolderText_; }
    QString keyPlaceText() const;
    bool applying() const { return applying_; }
    bool pathDialogOpen() const { return pathDialogOpen_; }
    void setPathDialogOpen(bool open);

    // The changes of the settings, passed on to SettingsProvider (which stores them at once).
    Q_INVOKABLE void setThemeMode(int index); // in the order system, light, dark
    Q_INVOKABLE void setFontChoice(int index);
    Q_INVOKABLE void setFontSize(double size);
    Q_INVOKABLE void setPushNotifications(bool enabled);

    // "Reset ke Default" of the storage-folder dialog.
    Q_INVOKABLE void resetStorageFolder();
    QCoro::Task<void> resetToDefault();
    // The folder chooser's answer: a local folder is applied; an address that is no local
    // folder is a failure of the chooser.
    Q_INVOKABLE void folderChosen(const QUrl& folder);
    // The folder chooser could not be used: error for the debug log, cause for the user (the
    // chooser's own failure when empty).
    Q_INVOKABLE void folderChooserFailed(const QString& error, const QString& cause = QString());
    // Applies a chosen folder: progress, then the message of success or the refused-folder
    // dialog.
    QCoro::Task<void> pickAndSaveDirectory(QString path);

    // The font choices: the label shown and the value stored.
    static QStringList fontChoiceLabels();
    static QStringList fontChoiceValues();
    // "14 pt": the whole part of the size.
    static QString fontSizeTextFor(double size);
    // The default storage folder's path text for a base folder: every "Android/data" becomes
    // "Android/media", every "/files" goes, and "/regulations" follows.
    static QString defaultFolderTextFor(const QString& baseFolder);
    // The content of the dialog of a folder that cannot be written.
    static QString refusedFolderText(const QString& path);

signals:
    void themeChanged();
    void fontChanged();
    void fontSizeChanged();
    void pushNotificationsChanged();
    void storageFolderChanged();
    void defaultFolderTextChanged();
    void keyPlaceChanged();
    void applyingChanged();
    void pathDialogOpenChanged();
    // The storage-folder dialog closes.
    void closePathDialog();
    // The chosen folder failed its probe: the dialog "Folder Tidak Dapat Ditulis" with this text.
    void folderRefused(const QString& message);

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    void componentComplete() override { updateDefaultFolderText(); }

private:
    void attach(Dependencies dependencies);
    void setApplying(bool applying);
    void updateDefaultFolderText();

    Dependencies deps_;
    QString defaultFolderText_ = QStringLiteral("Memuat...");
    bool applying_ = false;
    bool pathDialogOpen_ = false;
};
