#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class FoldersProvider;

// The quick new-folder dialog: a name and an optional parent folder ("— Tanpa Induk (Folder
// Utama) —" or any folder of the flat list, by name). "Buat" makes the folder and closes the
// dialog with its id; "Batal" or a tap outside closes it with no result. While the folder is
// being made "Buat" does nothing (no second folder from a second tap); a dialog closed meanwhile
// still gets its folder made but gives no result.
class QuickFolderDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the bookmark and note dialogs")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // The parents offered: read at opening.
    Q_PROPERTY(QStringList parentLabels READ parentLabels CONSTANT)
    Q_PROPERTY(int parentIndex READ parentIndex NOTIFY parentChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
public:
    // onResult is called once when the dialog closes: with the new folder's id, or none.
    QuickFolderDialogState(FoldersProvider* folders,
                           std::function<void(std::optional<QString>)> onResult,
                           QObject* parent = nullptr);
    // The dialog of a folder chooser: owned by it (and left to C++ by QML); a folder made there
    // is chosen through selectFolder while the chooser still stands.
    static QuickFolderDialogState* forChooser(FoldersProvider* folders, QObject* chooser,
                                              std::function<void(QString)> selectFolder);

    QString name() const { return name_; }
    void setName(const QString& name);
    QStringList parentLabels() const;
    int parentIndex() const;
    const std::optional<QString>& parentId() const { return parentId_; }
    bool busy() const { return busy_; }
    bool isOpen() const { return open_; }

    // Index 0 is no parent, index i the folder i - 1 of the list read at opening.
    Q_INVOKABLE void selectParentAt(int index);
    // "Batal" and a tap outside.
    Q_INVOKABLE void cancel();
    // "Buat", without waiting.
    Q_INVOKABLE void create();
    QCoro::Task<void> createFolder();
    // The view is done with the state.
    Q_INVOKABLE void dispose();

    static QString noParentLabel() { return QStringLiteral("— Tanpa Induk (Folder Utama) —"); }

signals:
    void nameChanged();
    void parentChanged();
    void busyChanged();
    void isOpenChanged();

private:
    void close(std::optional<QString> result);
    void setBusy(bool busy);

    QPointer<FoldersProvider> folders_;
    std::function<void(std::optional<QString>)> onResult_;
    QList<std::pair<QString, QString>> parents_; // id, name
    QString name_;
    std::optional<QString> parentId_;
    bool busy_ = false;
    bool open_ = true;
};
