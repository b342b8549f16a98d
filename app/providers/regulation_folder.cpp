#include "providers/regulation_folder.h"

#include "platform/directories.h"
#include "platform/file_writing.h"
#include "platform/folder_making.h"
#include "platform/heap_tuning.h"
#include "platform/thread_priority.h"
#include "utils/ecma_regex.h"

#include <QByteArrayView>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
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

// The name of a folder entry, and whether it can be told: on POSIX systems a name is any bytes,
// and one that is not UTF-8 gets U+FFFD in place of what cannot be read.
struct EntryName {
    QString text;
    bool readable = true;
};

EntryName nameOf(const fs::path& path) {
#ifdef Q_OS_WIN
    const QString name = QString::fromStdWString(path.filename().native());
    return {name, name.isValidUtf16()};
#else
    const std::string bytes = path.filename().native();
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    return {QString::fromUtf8(view), view.isValidUtf8()};
#endif
}

bool isAsciiWhiteSpace(char c) {
    // The ASCII part of ECMAScript's white space and line terminators.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The pool work of one scan: the files, their outcomes and which file is read next. The paths are
// only read (never through a non-const accessor, which would detach the shared list).
//
// The readers keep what they hold at once under a budget: a file is begun only while the
// reservations of the files being read leave room for it (or none is being read), so a few very
// large files are read a few at a time while small ones still fill every thread. A reader that
// finds no room ends; one that finishes a file starts readers for the files that now fit.
struct Batch {
    const QList<regulation_folder::FileEntry> files;
    const ContentKey key;
    std::vector<regulation_folder::FileOutcome> outcomes;
    // The positions in files in the order they are read (orderBySize: largest first).
    std::vector<qsizetype> order;
    qint64 budget = 0;
    int maxReaders = 1;
    QThreadPool* pool = nullptr;
    // Whether the last reader gives the heap's free memory back (see readRegulationFiles).
    bool releaseHeap = false;
    QPromise<void> done; // finished once every file is read and every reader has ended

    std::mutex mutex; // guards the members below
    qsizetype next = 0;
    qint64 reserved = 0;
    int readers = 0;

    // What the readers' buffers hold, and the most they held at once.
    std::atomic<qint64> held{0};
    std::atomic<qint64> peakHeld{0};

    Batch(QList<regulation_folder::FileEntry> f, ContentKey k)
        : files(std::move(f))
        , key(k) {}

    qint64 costAt(qsizetype k) const {
        return regulation_folder::readingCost(files.at(order[std::size_t(k)]).size);
    }
    // Whether a file that needs cost fits beside the reservations (guarded).
    bool fits(qint64 cost) const { return reserved == 0 || reserved + cost <= budget; }
};

// A file taken by a reader, with what is reserved for it.
struct Claim {
    qsizetype position = -1;
    qint64 reservation = 0;
};

// The largest files first, so that no large file is started last and keeps one thread busy
// after the others are done. The sizes are the listing's, so this is quick enough for the UI
// thread (a sort of the library's files, no disk access).
void orderBySize(Batch& batch) {
    const qsizetype count = batch.files.size();
    std::vector<qsizetype> order(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        order[std::size_t(i)] = i;
    const QList<regulation_folder::FileEntry>& files = batch.files;
    std::stable_sort(order.begin(), order.end(), [&files](qsizetype a, qsizetype b) {
        return files.at(a).size > files.at(b).size;
    });
    batch.order = std::move(order);
}

// What reading a file needs besides the Law it makes, kept by each thread that reads files: the
// next file of a scan reuses the memory the last one had instead of asking the system for fresh
// memory (which, with every pool thread asking at once, queues them on the process's one memory
// map). Larger buffers than kKept go after their file.
struct ReadScratch {
    static constexpr qsizetype kKept = 8 * 1024 * 1024;
    // Below this a buffer is kept whatever the file's size.
    static constexpr qsizetype kSmall = 256 * 1024;
    QByteArray raw;
    QByteArray converted;
    QByteArray cipher;
    QByteArray plain;
    std::unique_ptr<unsigned char[]> document;
    std::size_t documentSize = 0;
    std::size_t documentUsed = 0; // what the last file asked of it
    // The held bytes of the scan this thread reads for (null outside one) and what of them is
    // this thread's.
    Batch* meter = nullptr;
    qint64 counted = 0;

    // The bytes its buffers hold.
    qint64 bytes() const {
        return raw.capacity() + converted.capacity() + cipher.capacity() + plain.capacity() +
               qint64(documentSize);
    }
    // Tells the scan's meter what the buffers hold now.
    void account() {
        if (!meter)
            return;
        const qint64 now = bytes();
        const qint64 total = meter->held.fetch_add(now - counted) + (now - counted);
        counted = now;
        qint64 peak = meter->peakHeld.load();
        while (total > peak && !meter->peakHeld.compare_exchange_weak(peak, total)) {
        }
    }

    // Memory for the parsed document of a text of textSize bytes (its values take about as
    // much again).
    void* documentFor(qsizetype textSize) {
        const std::size_t wanted = std::size_t(textSize) * 2 + 4096;
        documentUsed = wanted;
        if (documentSize < wanted) {
            document.reset();
            documentSize = 0;
            account();
            document.reset(new unsigned char[wanted]);
            documentSize = wanted;
        }
        account();
        return document.get();
    }
    // This thread's.
    static ReadScratch& here() {
        thread_local ReadScratch scratch;
        return scratch;
    }
    // All of it goes (the end of a scan's work on this thread).
    void clear() {
        Batch* const kept = meter;
        const qint64 keptCount = counted;
        *this = ReadScratch();
        meter = kept;
        counted = keptCount;
        account();
        meter = nullptr;
        counted = 0;
    }
    // Buffers larger than kKept go (after their use): only what is worth keeping stays.
    static void keepSmall(QByteArray& buffer) {
        if (buffer.capacity() > kKept)
            buffer = QByteArray();
    }
    // After a file: what is larger than kKept goes, and so does what is more than twice what the
    // file needed. A scan reads its largest files first: the memory kept follows the files down,
    // and is small again when the scan's last files (and its largest records) are in memory.
    void release() {
        const auto fits = [](qsizetype capacity, qsizetype used) {
            return capacity <= kKept && capacity <= std::max(2 * used, kSmall);
        };
        for (QByteArray* b : {&raw, &converted, &cipher, &plain})
            if (!fits(b->capacity(), b->size()))
                *b = QByteArray();
        if (!fits(qsizetype(documentSize) / 2, qsizetype(documentUsed) / 2)) {
            document.reset();
            documentSize = 0;
        }
        account();
    }
};

// Reads the file into buffer (its allocation reused): at most limit + 1 bytes, so that a file
// that grows while it is read still shows as too large. False on a read error.
bool readAll(QFile& file, QByteArray& buffer, qint64 limit) {
    qint64 capacity = std::min(std::max<qint64>(file.size(), 0), limit) + 1;
    buffer.resize(capacity);
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(buffer.data() + total, capacity - total);
        if (n < 0)
            return false;
        total += n;
        if (n == 0 || total < capacity || capacity > limit)
            break;
        // Filled: the file grew meanwhile.
        capacity = std::min(capacity * 2, limit + 1);
        buffer.resize(capacity);
    }
    buffer.resize(total);
    return true;
}

// Takes files for new readers while there are threads and room for them (guarded).
std::vector<Claim> claimForNewReaders(Batch& batch) {
    std::vector<Claim> claims;
    const qsizetype count = batch.files.size();
    while (batch.readers < batch.maxReaders && batch.next < count) {
        const qint64 cost = batch.costAt(batch.next);
        if (!batch.fits(cost))
            break;
        batch.reserved += cost;
        ++batch.readers;
        claims.push_back(Claim{batch.next++, cost});
    }
    return claims;
}

void readFrom(std::shared_ptr<Batch> batch, Claim claim);

void startReaders(const std::shared_ptr<Batch>& batch, const std::vector<Claim>& claims) {
    for (const Claim& claim : claims)
        batch->pool->start([batch, claim] { readFrom(batch, claim); });
}

// One reader: reads the file it was given, then the next ones while they fit, then ends.
void readFrom(std::shared_ptr<Batch> batch, Claim claim) {
    thread_priority::yieldToInterface();
    ReadScratch& scratch = ReadScratch::here();
    scratch.meter = batch.get();
    const qsizetype count = batch->files.size();
    for (;;) {
        const qsizetype i = batch->order[std::size_t(claim.position)];
        regulation_folder::FileOutcome& out = batch->outcomes[std::size_t(i)];
        const regulation_folder::FileEntry& entry = batch->files.at(i);
        if (!entry.problem.isEmpty()) {
            out.error = entry.problem;
        } else {
            try {
                out.law = regulation_folder::readRegulationFile(entry.path, batch->key);
            } catch (const std::exception& e) {
                out.error = QString::fromUtf8(e.what());
            } catch (...) {
                out.error = QStringLiteral("unknown error");
            }
        }
        // The next file, when it fits in what this one had and the room left: what this
        // thread's buffers keep from the last file counts until the next one reuses them.
        std::vector<Claim> helpers;
        {
            const std::lock_guard<std::mutex> guard(batch->mutex);
            if (batch->next >= count)
                break;
            const qint64 cost = batch->costAt(batch->next) + scratch.bytes();
            batch->reserved -= claim.reservation;
            if (!batch->fits(cost)) {
                batch->reserved += claim.reservation;
                break;
            }
            batch->reserved += cost;
            claim = Claim{batch->next++, cost};
            helpers = claimForNewReaders(*batch);
        }
        startReaders(batch, helpers);
    }
    // OpenSSL keeps per-thread state, and the reading its buffers; a pool thread lives on
    // after this work. The buffers go before their reservation does.
    OPENSSL_thread_stop();
    scratch.clear();
    std::vector<Claim> helpers;
    bool last = false;
    {
        const std::lock_guard<std::mutex> guard(batch->mutex);
        batch->reserved -= claim.reservation;
        --batch->readers;
        helpers = claimForNewReaders(*batch);
        last = batch->readers == 0;
    }
    startReaders(batch, helpers);
    if (!last)
        return;
    // What the reading used is free again, but the heaps would keep it (about 13 MB with 800
    // regulations) beside the records read: the last reader gives it back.
    if (batch->releaseHeap)
        heap_tuning::releaseFree();
    batch->done.finish();
}

// The "regulations" folder of the media folder beside the shared external storage directory.
QString mediaFolder(QString external) {
    external.replace(QLatin1String("Android/data"), QLatin1String("Android/media"));
    external.remove(QLatin1String("/files"));
    return external + QLatin1String("/regulations");
}

} // namespace

namespace regulation_folder {

void ensureFolder(const QString& folder, bool withParents) {
    std::error_code ec;
    if (fs::is_directory(toPath(folder), ec))
        return;
    // Only the user may add or replace a regulation, whatever the umask.
    ec = folder_making::make(folder, folder_making::Access::shared, withParents);
    if (ec)
        throw FolderError(QStringLiteral("cannot create the folder %1: %2").arg(folder, reason(ec)),
                          QStringLiteral("folder tidak dapat dibuat: ") +
                              failure_text::diskCause(ec));
}

bool folderExists(const QString& folder) {
    std::error_code ec;
    return fs::is_directory(toPath(folder), ec);
}

void probeListing(const QString& folder) {
    std::error_code ec;
    fs::directory_iterator it(toPath(folder), ec);
    if (ec)
        throw FolderError(QStringLiteral("cannot list the folder: ") + reason(ec),
                          QStringLiteral("isi folder tidak dapat dibaca: ") +
                              failure_text::diskCause(ec));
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
        const EntryName name = nameOf(it->path());
        std::error_code typeEc;
        if (!name.text.endsWith(QLatin1String(".json")) || !it->is_regular_file(typeEc))
            continue;
        FileEntry entry{folder + QLatin1Char('/') + name.text, QString()};
        if (!name.readable) {
            entry.problem = QStringLiteral("the file name is not valid UTF-8");
        } else {
            std::error_code sizeEc;
            const std::uintmax_t size = it->file_size(sizeEc);
            entry.size = sizeEc ? 0 : size;
        }
        listing.regulationFiles.append(std::move(entry));
    }
    if (ec) {
        listing.listError = reason(ec);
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
        const QString media = mediaFolder(directories::externalStorageDir());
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
    QByteArray converted;
    return trimmedContent(raw, converted).toByteArray();
}

QByteArrayView trimmedContent(const QByteArray& raw, QByteArray& converted) {
    // One pass without an early exit, which the compiler turns into wide operations.
    unsigned char highBits = 0;
    for (char c : raw)
        highBits |= static_cast<unsigned char>(c);
    const bool ascii = highBits < 0x80;
    if (ascii) {
        qsizetype begin = 0;
        qsizetype end = raw.size();
        while (begin < end && isAsciiWhiteSpace(raw[begin]))
            ++begin;
        while (end > begin && isAsciiWhiteSpace(raw[end - 1]))
            --end;
        return QByteArrayView(raw).sliced(begin, end - begin);
    }
    // Not ASCII: the file must be UTF-8 text, and its white space is ECMAScript's (a byte-order
    // mark and no-break spaces included).
    if (!raw.isValidUtf8())
        throw FolderError(QStringLiteral("the file is not valid UTF-8 text"),
                          failure_text::undecryptable());
    converted = ecmaTrim(QString::fromUtf8(raw)).toUtf8();
    return converted;
}

Law readRegulationFile(const QString& path, const ContentKey& key) {
    const auto unreadable = [](const QFile& f) {
        return FolderError(QStringLiteral("cannot read the file: ") + f.errorString(),
                           QStringLiteral("berkas tidak dapat dibaca"));
    };
    const auto tooLarge = [](qint64 size) {
        return FolderError(QStringLiteral("the file is larger than %1 bytes (%2 bytes)")
                               .arg(kFileSizeLimit)
                               .arg(size),
                           QStringLiteral("berkas lebih besar dari ") +
                               failure_text::sizeText(kFileSizeLimit));
    };
    ReadScratch& scratch = ReadScratch::here();
    const auto released = qScopeGuard([&scratch] { scratch.release(); });
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw unreadable(file);
        if (file.size() > kFileSizeLimit)
            throw tooLarge(file.size());
        const bool read = readAll(file, scratch.raw, kFileSizeLimit);
        scratch.account();
        if (!read || file.error() != QFileDevice::NoError)
            throw unreadable(file);
        if (scratch.raw.size() > kFileSizeLimit)
            throw tooLarge(scratch.raw.size());
    }
    const QByteArrayView text = trimmedContent(scratch.raw, scratch.converted);
    scratch.account();
    // Decrypted over the text itself where it can be, which keeps one buffer in the caches
    // instead of three.
    QByteArray& holder =
        text.data() == scratch.converted.constData() ? scratch.converted : scratch.raw;
    const bool inPlace = decryption::decryptBase64InPlace(holder, text.data() - holder.constData(),
                                                          text.size(), key);
    if (!inPlace) {
        decryption::decryptBase64Into(text, key, scratch.cipher, scratch.plain);
        scratch.account();
    }
    const QByteArray& plain = inPlace ? holder : scratch.plain;
    // A large file's text and ciphertext go before the parse, which needs the most memory.
    for (QByteArray* b : {&scratch.raw, &scratch.converted, &scratch.cipher})
        if (b != &plain)
            ReadScratch::keepSmall(*b);
    scratch.account();
    if (!plain.isValidUtf8())
        throw DecryptError("the decrypted data is not valid UTF-8");
    return Law::fromJsonText(std::string_view(plain.constData(), std::size_t(plain.size())),
                             scratch.documentFor(plain.size()), scratch.documentSize);
}

std::optional<Law> readRegulationById(const QString& customFolder, const QString& documentsDir,
                                      const QString& id, const ContentKey& key) {
    // One file: nothing of its reading is kept for a next one.
    const auto cleared = qScopeGuard([] { ReadScratch::here().clear(); });
    QStringList folders;
    const QString custom = ecmaTrim(customFolder);
    if (!custom.isEmpty())
        folders.append(custom);
    try {
        const QString external = directories::externalStorageDir();
        folders << mediaFolder(external) << external + QLatin1String("/regulations");
    } catch (const std::exception&) {
        // The desktop platforms have no shared external storage directory.
    }
    folders.append(documentsDir + QLatin1String("/regulations"));
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + id + QLatin1String(".json");
        std::error_code ec;
        if (!fs::is_regular_file(toPath(path), ec))
            continue;
        try {
            Law law = readRegulationFile(path, key);
            if (law.id == id)
                return law;
        } catch (const std::exception&) {
            // The scan writes this file's line.
        }
        return std::nullopt;
    }
    return std::nullopt;
}

qint64 readingCost(std::uintmax_t size) {
    // The text, its ciphertext and plaintext (partly over one another), the parse's document
    // (twice the plaintext) and the record built from it; a floor for the small buffers.
    constexpr qint64 kFloor = 256 * 1024;
    const qint64 bytes = qint64(std::min<std::uintmax_t>(size, std::uintmax_t(kFileSizeLimit)));
    return 4 * bytes + kFloor;
}

qint64 readingBudget(const QList<FileEntry>& files, qint64 minimum) {
    std::uintmax_t largest = 0;
    for (const FileEntry& entry : files)
        largest = std::max(largest, entry.size);
    return std::max(minimum, kReadersOfTheLargest * readingCost(largest));
}

QCoro::Task<QList<FileOutcome>> readRegulationFiles(QList<FileEntry> files, ContentKey key,
                                                    std::shared_ptr<ReadingMemory> memory) {
    if (files.isEmpty())
        co_return QList<FileOutcome>();
    const qsizetype count = files.size();
    auto batch = std::make_shared<Batch>(std::move(files), key);
    batch->outcomes.resize(std::size_t(count));
    batch->budget =
        readingBudget(batch->files, memory ? memory->minimumBudget : kMinimumReadingBudget);
    // Only the run's first reading gives its free memory back. A later one reads while the
    // records of the one before are still held, and their memory is free in the heap once the
    // new records replace them: the next reading builds in it, and what the release gave back
    // would only be taken (and faulted in) again.
    static std::atomic<bool> firstReading{true};
    batch->releaseHeap = firstReading.exchange(false);
    orderBySize(*batch);
    batch->pool = QThreadPool::globalInstance();
    batch->maxReaders = int(std::clamp<qsizetype>(batch->pool->maxThreadCount(), 1, count));
    batch->done.start();
    QFuture<void> reading = batch->done.future();
    std::vector<Claim> first;
    {
        const std::lock_guard<std::mutex> guard(batch->mutex);
        first = claimForNewReaders(*batch);
    }
    startReaders(batch, first);
    co_await reading;
    if (memory) {
        memory->budget = batch->budget;
        memory->peakHeld = batch->peakHeld.load();
    }
    QList<FileOutcome> outcomes;
    outcomes.reserve(count);
    for (FileOutcome& o : batch->outcomes)
        outcomes.append(std::move(o));
    co_return outcomes;
}

void replaceFile(const QString& path, const QByteArray& bytes) {
    const std::error_code ec = file_writing::replace(path, bytes);
    if (ec)
        throw FolderError(QStringLiteral("cannot write %1: %2").arg(path, reason(ec)),
                          QStringLiteral("berkas tidak dapat disimpan: ") +
                              failure_text::diskCause(ec));
}

namespace {

// "<id>.json.<hex>.tmp": the temporary name of a save of earlier versions.
bool isEarlierTemporaryName(QStringView name) {
    if (!name.endsWith(QLatin1String(".tmp")))
        return false;
    const QStringView stem = name.chopped(4);
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QStringView digits = stem.mid(dot + 1);
    return digits.size() >= 1 && digits.size() <= 16 &&
           std::all_of(digits.begin(), digits.end(),
                       [](QChar c) {
                           return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                                  (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
                       }) &&
           stem.left(dot).endsWith(QLatin1String(".json")) && dot > 5;
}

} // namespace

Cleanup removeInterruptedSaves(const QString& folder) {
    Cleanup cleanup;
    std::error_code ec;
    fs::directory_iterator it(toPath(folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const EntryName name = nameOf(it->path());
        if (!name.readable ||
            !(file_writing::isTemporaryName(name.text) || isEarlierTemporaryName(name.text)))
            continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError))
            continue;
        const QString path = folder + QLatin1Char('/') + name.text;
        const std::error_code removeError = file_writing::removeAbandoned(path);
        if (!removeError)
            cleanup.removed.append(path);
        else if (removeError != std::errc::device_or_resource_busy)
            cleanup.failed.append({path, reason(removeError)});
    }
    return cleanup;
}

void probeWriting(const QString& folder) {
    const QString probe = folder + QLatin1String("/.write_test");
    const fs::path p = toPath(probe);
    const auto failed = [&probe](const char* what, const std::error_code& ec) {
        return FolderError(
            QStringLiteral("cannot %1 %2: %3").arg(QLatin1String(what), probe, reason(ec)),
            QStringLiteral("folder tidak dapat ditulisi: ") + failure_text::diskCause(ec));
    };
    std::error_code ec;
    // Removing a link removes the link, never what it points to.
    const fs::file_status left = fs::symlink_status(p, ec);
    if (fs::is_directory(left))
        throw failed("write", std::make_error_code(std::errc::is_a_directory));
    if (fs::exists(left) && !fs::remove(p, ec) && ec)
        throw failed("delete", ec);
    ec = file_writing::createNew(probe, QByteArrayLiteral("write test"));
    if (ec)
        throw failed("write", ec);
    if (!fs::remove(p, ec) && ec)
        throw failed("delete", ec);
}

void removeFileIfExists(const QString& path) {
    std::error_code ec;
    if (!fs::remove(toPath(path), ec) && ec)
        throw FolderError(QStringLiteral("cannot delete %1: %2").arg(path, reason(ec)),
                          QStringLiteral("berkas tidak dapat dihapus: ") +
                              failure_text::diskCause(ec));
}

} // namespace regulation_folder
