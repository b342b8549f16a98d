#include "providers/regulation_folder.h"

#include "platform/directories.h"
#include "utils/ecma_regex.h"

#include <QFile>
#include <QFuture>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& path) {
    return fs::path(path.toStdU16String());
}

QString reason(const std::error_code& ec) {
    return QString::fromLocal8Bit(ec.message());
}

bool isAsciiWhiteSpace(char c) {
    // The ASCII part of ECMAScript's white space and line terminators.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The pool work of one scan: the files, their outcomes and the next file to take. The paths are
// only read (never through a non-const accessor, which would detach the shared list).
struct Batch {
    const QStringList paths;
    const ContentKey key;
    std::vector<regulation_folder::FileOutcome> outcomes;
    std::atomic<qsizetype> next{0};

    Batch(QStringList p, ContentKey k)
        : paths(std::move(p))
        , key(k) {}
};

void readBatch(std::shared_ptr<Batch> batch) {
    const qsizetype count = batch->paths.size();
    for (qsizetype i = batch->next++; i < count; i = batch->next++) {
        regulation_folder::FileOutcome& out = batch->outcomes[std::size_t(i)];
        try {
            out.law = regulation_folder::readRegulationFile(batch->paths.at(i), batch->key);
        } catch (const std::exception& e) {
            out.error = QString::fromUtf8(e.what());
        } catch (...) {
            out.error = QStringLiteral("unknown error");
        }
    }
    // OpenSSL keeps per-thread state; a pool thread lives on after this work.
    OPENSSL_thread_stop();
}

} // namespace

namespace regulation_folder {

void ensureFolder(const QString& folder, bool withParents) {
    std::error_code ec;
    const fs::path p = toPath(folder);
    if (fs::is_directory(p, ec))
        return;
    if (withParents)
        fs::create_directories(p, ec);
    else
        fs::create_directory(p, ec);
    if (ec || !fs::is_directory(p, ec))
        throw FolderError(QStringLiteral("cannot create the folder %1: %2")
                              .arg(folder, ec ? reason(ec) : QStringLiteral("not a folder")));
}

bool folderExists(const QString& folder) {
    std::error_code ec;
    return fs::is_directory(toPath(folder), ec);
}

void probeListing(const QString& folder) {
    std::error_code ec;
    fs::directory_iterator it(toPath(folder), ec);
    if (ec)
        throw FolderError(QStringLiteral("cannot list the folder %1: %2").arg(folder, reason(ec)));
}

FolderListing listFolder(const QString& folder) {
    FolderListing listing;
    listing.folder = folder;
    listing.exists = folderExists(folder);
    if (!listing.exists)
        return listing;
    std::error_code ec;
    fs::directory_iterator it(toPath(folder), ec);
    const fs::directory_iterator end;
    for (; !ec && it != end; it.increment(ec)) {
        ++listing.entryCount;
        const QString name = QString::fromStdU16String(it->path().filename().u16string());
        std::error_code typeEc;
        if (name.endsWith(QLatin1String(".json")) && it->is_regular_file(typeEc))
            listing.regulationFiles.append(folder + QLatin1Char('/') + name);
    }
    if (ec) {
        listing.listError = QStringLiteral("cannot list the folder %1: %2").arg(folder, reason(ec));
        listing.entryCount = 0;
        listing.regulationFiles.clear();
    }
    return listing;
}

ScanPlan planScan(const QString& customFolder, const QString& documentsDir) {
    ScanPlan plan;
    QStringList folders;
    const QString custom = ecmaTrim(customFolder);
    if (!custom.isEmpty() && folderExists(custom))
        folders.append(custom);
    try {
        QString media = directories::externalStorageDir();
        media.replace(QLatin1String("Android/data"), QLatin1String("Android/media"));
        media.remove(QLatin1String("/files"));
        media += QLatin1String("/regulations");
        ensureFolder(media, false);
        folders.append(media);
    } catch (const std::exception& e) {
        plan.resolveLines.append(QStringLiteral("Failed to resolve Android/media directory: ") +
                                 QString::fromUtf8(e.what()));
    }
    try {
        const QString data = directories::externalStorageDir() + QLatin1String("/regulations");
        ensureFolder(data, false);
        folders.append(data);
    } catch (const std::exception& e) {
        plan.resolveLines.append(QStringLiteral("Failed to resolve Android/data directory: ") +
                                 QString::fromUtf8(e.what()));
    }
    try {
        const QString internal = documentsDir + QLatin1String("/regulations");
        ensureFolder(internal, true);
        folders.append(internal);
    } catch (const std::exception& e) {
        plan.resolveLines.append(QStringLiteral("Failed to resolve internal directory: ") +
                                 QString::fromUtf8(e.what()));
    }
    for (const QString& folder : folders)
        plan.listings.append(listFolder(folder));
    return plan;
}

QByteArray trimmedContent(const QByteArray& raw) {
    const bool ascii = std::all_of(raw.cbegin(), raw.cend(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        qsizetype begin = 0;
        qsizetype end = raw.size();
        while (begin < end && isAsciiWhiteSpace(raw[begin]))
            ++begin;
        while (end > begin && isAsciiWhiteSpace(raw[end - 1]))
            --end;
        return raw.mid(begin, end - begin);
    }
    // Not ASCII: the file must be UTF-8 text, and its white space is ECMAScript's (a byte-order
    // mark and no-break spaces included).
    if (!raw.isValidUtf8())
        throw FolderError(QStringLiteral("the file is not valid UTF-8 text"));
    return ecmaTrim(QString::fromUtf8(raw)).toUtf8();
}

Law readRegulationFile(const QString& path, const ContentKey& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FolderError(QStringLiteral("cannot read the file: ") + file.errorString());
    const QByteArray raw = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FolderError(QStringLiteral("cannot read the file: ") + file.errorString());
    const QByteArray plain = decryption::decryptBase64(trimmedContent(raw), key);
    if (!plain.isValidUtf8())
        throw DecryptError("the decrypted data is not valid UTF-8");
    return Law::fromJsonText(std::string_view(plain.constData(), std::size_t(plain.size())));
}

QCoro::Task<QList<FileOutcome>> readRegulationFiles(QStringList paths, ContentKey key) {
    if (paths.isEmpty())
        co_return QList<FileOutcome>();
    auto batch = std::make_shared<Batch>(paths, key);
    batch->outcomes.resize(std::size_t(paths.size()));
    QThreadPool* pool = QThreadPool::globalInstance();
    const qsizetype tasks = std::clamp<qsizetype>(pool->maxThreadCount(), 1, paths.size());
    QList<QFuture<void>> running;
    for (qsizetype i = 0; i < tasks; ++i)
        running.append(QtConcurrent::run(pool, &readBatch, batch));
    for (const QFuture<void>& task : running) {
        QFuture<void> each = task;
        co_await each;
    }
    QList<FileOutcome> outcomes;
    outcomes.reserve(paths.size());
    for (FileOutcome& o : batch->outcomes)
        outcomes.append(std::move(o));
    co_return outcomes;
}

void replaceFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes a temporary file beside path ("<name>.XXXXXX", or an unnamed file where
    // the system has them), flushes it to disk and renames it over path on commit; it never
    // writes path directly.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw FolderError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw FolderError(QStringLiteral("cannot write %1: %2").arg(path, why));
    }
    if (!file.commit())
        throw FolderError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

void probeWriting(const QString& folder) {
    QFile probe(folder + QLatin1String("/.write_test"));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FolderError(
            QStringLiteral("cannot write %1: %2").arg(probe.fileName(), probe.errorString()));
    const QByteArray text("write test");
    const bool written = probe.write(text) == text.size() && probe.flush();
    const QString why = probe.errorString();
    probe.close();
    if (!written) {
        probe.remove();
        throw FolderError(QStringLiteral("cannot write %1: %2").arg(probe.fileName(), why));
    }
    if (!probe.remove())
        throw FolderError(
            QStringLiteral("cannot delete %1: %2").arg(probe.fileName(), probe.errorString()));
}

void removeFileIfExists(const QString& path) {
    if (!QFile::exists(path))
        return;
    QFile file(path);
    if (!file.remove())
        throw FolderError(QStringLiteral("cannot delete %1: %2").arg(path, file.errorString()));
}

} // namespace regulation_folder
