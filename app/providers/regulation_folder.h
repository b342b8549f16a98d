#pragma once

#include "models/law.h"
#include "utils/decryption.h"
#include "utils/failure_text.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

// The file work of the local regulation store: folders, listing, reading one stored regulation
// file and reading many of them on the worker pool, and replacing a file atomically. Everything
// here except readRegulationFiles blocks and is safe on any thread; none of it writes the debug
// log (the store writes its lines on the UI thread, in its own order).
namespace regulation_folder {

// The largest stored file that is read. A file holds the Base64 text of the encrypted regulation:
// one at the download limit (32 MiB of JSON, service::kRegulationAnswerLimit) takes 42.7 MiB,
// the generated undang-undang of 1,000 articles 8 MiB; the rest is room for white space.
inline constexpr qint64 kFileSizeLimit = 48 * 1024 * 1024;

// A folder or file operation that failed; what() is the text for the debug log, userText() the
// cause for the user ("berkas tidak dapat disimpan: ruang penyimpanan penuh").
class FolderError : public UserFailure {
public:
    FolderError(const QString& logText, const QString& userText)
        : UserFailure(logText, userText) {}
};

// Creates folder when missing (with its parents when withParents), writable by the user alone
// (0755 whatever the umask). Throws FolderError.
void ensureFolder(const QString& folder, bool withParents);

// Whether folder exists as a folder (links followed); false when that cannot be told.
bool folderExists(const QString& folder);

// Opens folder's listing once, as a check of access. Throws FolderError.
void probeListing(const QString& folder);

// An entry of a folder that is a file (links followed) whose name ends in ".json".
struct FileEntry {
    QString path;    // "<folder>/<name>"; a name that is not valid UTF-8 with U+FFFD in its place
    QString problem; // why it is not read (a name that cannot be told); empty: to be read
    // Its size as the listing saw it, 0 when it could not be told: the reading's order, not a
    // limit (the reading checks the size it reads).
    std::uintmax_t size = 0;
};

// One folder of a scan.
struct FolderListing {
    QString folder;
    bool exists = false;
    std::optional<QString> listError; // the listing failed: why
    qsizetype entryCount = 0;         // every entry (files, folders, links)
    QList<FileEntry> regulationFiles; // in listing order
};

// Lists folder (not recursive).
FolderListing listFolder(const QString& folder);

// The folders of a scan, in order, with the failures met while resolving them.
struct ScanPlan {
    QStringList resolveLines;      // debug lines, in order
    QList<FolderListing> listings; // one per folder to scan, in order
};

// Resolves and lists the folders of a scan: the custom folder when customFolder (trimmed) is not
// empty and exists; the media and data folders of the shared external storage directory
// (created when missing; desktop platforms have none, and each look-up adds its line); the
// documents folder's "regulations" (created with its parents when missing).
ScanPlan planScan(const QString& customFolder, const QString& documentsDir);

// The bytes of a stored file without leading and trailing white space. A file that is not valid
// UTF-8 text throws FolderError.
QByteArray trimmedContent(const QByteArray& raw);
// The same as a view into raw, or into converted (for text that is not ASCII).
QByteArrayView trimmedContent(const QByteArray& raw, QByteArray& converted);

// Reads one stored regulation: the file (at most kFileSizeLimit bytes) as UTF-8 text, trimmed,
// decrypted with key, strictly UTF-8, parsed as a JSON object and read into a Law. Throws
// FolderError, DecryptError or LawFormatError.
Law readRegulationFile(const QString& path, const ContentKey& key);

// The regulation id stored as its own file "<folder>/<id>.json" in the first of the scan's
// folders that has one (only folders that exist; none is created), when that file holds the
// regulation with that id; nullopt otherwise (no such file, or one that cannot be read or holds
// another id), where only a scan can tell. id must be a valid file-name component.
std::optional<Law> readRegulationById(const QString& customFolder, const QString& documentsDir,
                                      const QString& id, const ContentKey& key);

// The outcome of reading one file: the regulation, or why it could not be read.
struct FileOutcome {
    std::optional<Law> law;
    QString error;
};

// What a reading of many files holds at once is kept under a budget: a few times what its largest
// file needs while it is read, never less than kMinimumReadingBudget (so that an ordinary
// library is read on every thread at once).
inline constexpr qint64 kMinimumReadingBudget = 64 * 1024 * 1024;
inline constexpr int kReadersOfTheLargest = 3;

// What a file of size bytes (as listed) is counted to hold while it is read: its text, the
// plaintext, the parse and the record built.
qint64 readingCost(std::uintmax_t size);
// The budget of a reading of files: kReadersOfTheLargest times the cost of the largest, at least
// minimum.
qint64 readingBudget(const QList<FileEntry>& files, qint64 minimum);

// How a reading used memory.
struct ReadingMemory {
    qint64 minimumBudget = kMinimumReadingBudget; // the least budget (tests ask for less)
    qint64 budget = 0;                            // the reading's budget
    qint64 peakHeld = 0; // the most bytes the readers' buffers held at once
};

// Reads the files on the global worker pool (as many readers at once as the pool has threads
// and the budget has room for, each ending with OPENSSL_thread_stop(); the largest files, by
// their listed sizes, are taken first, so that no large file starts last) and resumes on the
// calling (UI) thread. The outcomes are in the order of files; an entry with a problem is not
// read and has it as its error. memory, when given, sets the budget's floor and gets the figures.
QCoro::Task<QList<FileOutcome>> readRegulationFiles(QList<FileEntry> files, ContentKey key,
                                                    std::shared_ptr<ReadingMemory> memory = {});

// Replaces path's whole content with bytes through a temporary file in the same folder (its name
// never ends in ".json") that is renamed over path once it is complete: a failure leaves the
// previous file as it was. Throws FolderError.
void replaceFile(const QString& path, const QByteArray& bytes);

// What a start's clean-up of a folder did: the temporary files of interrupted saves it removed, and
// the ones it could not remove with the reason (for the debug log).
struct Cleanup {
    QStringList removed;
    QList<QPair<QString, QString>> failed; // path, reason
};

// Removes the temporary files that saves interrupted by the end of the program left in folder:
// replaceFile's (file_writing::isTemporaryName) and the longer "<id>.json.<hex>.tmp" of earlier
// versions, files only, by their names. A file that a save is still writing stays. A folder that
// does not exist or cannot be listed is left alone. Blocking.
Cleanup removeInterruptedSaves(const QString& folder);

// Writes the probe file "<folder>/.write_test" with a short fixed text and deletes it again, as a
// check that files can be written in folder. Whatever already has that name (a probe left by an
// earlier run, a link) is removed first; a link is never followed, so nothing outside folder is
// written. Throws FolderError.
void probeWriting(const QString& folder);

// Removes path when it exists. Throws FolderError.
void removeFileIfExists(const QString& path);

} // namespace regulation_folder
