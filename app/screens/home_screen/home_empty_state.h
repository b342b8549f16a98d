#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// What the home screen shows when no regulation is stored, chosen by the store's state.
struct HomeEmptyState {
    enum class Kind {
        None,             // regulations are listed
        NewFolderEmpty,   // a chosen folder that holds nothing yet
        NothingStored,    // the default folder holds nothing yet
        FolderRestricted, // the last load failed as a whole
    };
    Kind kind = Kind::None;
    QString icon; // icon font ligature
    QString heading;
    QString text;
    QString buttonText;
    QString buttonIcon;

    // errorMessage (the load failure's cause for the user) and customStoragePath as the store
    // reports them; defaultFolder is named in the load error's text when no folder was chosen.
    static HomeEmptyState forStore(bool hasLaws, const std::optional<QString>& errorMessage,
                                   const std::optional<QString>& customStoragePath,
                                   const QString& defaultFolder);

    // For QML: "kind" ("none", "newFolderEmpty", "nothingStored", "folderRestricted"), "icon",
    // "heading", "text", "buttonText", "buttonIcon".
    QVariantMap toVariantMap() const;
};
