/*
 * Chooses what the home screen shows when no regulation is stored, and flattens it into a map for
 * QML. With any law stored, the result is Kind::None with all texts empty. Otherwise a load error
 * picks FolderRestricted, a non-empty chosen folder without an error picks NewFolderEmpty, and
 * anything else picks NothingStored.
 */
#include "screens/home_screen/home_empty_state.h"

#include "utils/ecma_regex.h"

HomeEmptyState HomeEmptyState::forStore(bool hasLaws, const std::optional<QString>& errorMessage,
                                        const std::optional<QString>& customStoragePath,
                                        const QString& defaultFolder) {
    HomeEmptyState s;
    // Stored laws win over any error or folder state.
    if (hasLaws)
        return s;
    const QString openCatalogue = QStringLiteral("Buka Pustaka Regulasi");
    // This test uses isEmpty, while the error branch uses isEcmaBlank. A path of only spaces
    // without an error therefore picks NewFolderEmpty, while with an error it counts as not chosen
    // and names the default folder.
    if (!errorMessage && customStoragePath && !customStoragePath->isEmpty()) {
        s.kind = Kind::NewFolderEmpty;
        s.icon = QStringLiteral("folder_off");
        s.heading = QStringLiteral("Folder Baru Masih Kosong");
        s.text = QStringLiteral(
            "Anda telah mengganti lokasi folder peraturan tetapi folder tersebut masih kosong "
            "karena berada di lokasi yang dibatasi oleh kebijakan privasi Android 10+. Silakan "
            "unduh ulang peraturan atau pindahkan file dari folder lama ke folder baru.");
        s.buttonText = openCatalogue;
        s.buttonIcon = QStringLiteral("local_library");
    } else if (!errorMessage) {
        s.kind = Kind::NothingStored;
        s.icon = QStringLiteral("cloud_download");
        s.heading = QStringLiteral("Belum Ada Peraturan Terunduh");
        s.text = QStringLiteral("Konten peraturan offline Anda kosong. Silakan buka menu Pustaka "
                                "untuk mengunduh peraturan.");
        s.buttonText = openCatalogue;
        s.buttonIcon = QStringLiteral("local_library");
    } else {
        // The load failed as a whole: the text says why, and names the folder for what it is.
        const bool chosen = customStoragePath && !isEcmaBlank(*customStoragePath);
        s.kind = Kind::FolderRestricted;
        s.icon = QStringLiteral("folder_off");
        s.heading = QStringLiteral("Peraturan Tersimpan Tidak Dapat Dimuat");
        // With errorMessage "E" and no chosen folder, the text starts "Aplikasi tidak dapat memuat
        // peraturan yang tersimpan: E." then names defaultFolder in quotes. It ends saying the
        // regulations return once the problem is solved, where a chosen folder would instead
        // suggest retrying or going back to default storage.
        s.text = QStringLiteral("Aplikasi tidak dapat memuat peraturan yang tersimpan: ") +
                 *errorMessage + QStringLiteral(".\n\n") +
                 (chosen ? QStringLiteral("Folder kustom: \"") + *customStoragePath
                         : QStringLiteral("Folder penyimpanan: \"") + defaultFolder) +
                 QStringLiteral("\"\n\nPeraturan yang sudah diunduh tidak dihapus. ") +
                 (chosen ? QStringLiteral("Silakan coba lagi, atau kembalikan ke penyimpanan "
                                          "default.")
                         : QStringLiteral("Peraturan akan tampil kembali setelah masalah ini "
                                          "teratasi."));
        s.buttonText = QStringLiteral("Gunakan Penyimpanan Default");
        s.buttonIcon = QStringLiteral("restore");
    }
    return s;
}

QVariantMap HomeEmptyState::toVariantMap() const {
    // Indexed by the enum's value, so the names must stay in the same order as Kind's members.
    static const char* const kinds[] = {"none", "newFolderEmpty", "nothingStored",
                                        "folderRestricted"};
    return {{QStringLiteral("kind"), QString::fromLatin1(kinds[int(kind)])},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("heading"), heading},
            {QStringLiteral("text"), text},
            {QStringLiteral("buttonText"), buttonText},
            {QStringLiteral("buttonIcon"), buttonIcon}};
}
