/*
 * Keeps the list's rows as increasing positions into a LibrarySearch's library and moves them to
 * each new filter result. setLaws either prepares a small library here and resets the rows, or
 * starts a QtConcurrent::mapped run of LibrarySearch::prepare whose finished handler calls
 * textsReady. A generation counter, raised on every setLaws, makes results of an earlier run do
 * nothing. While a large library waits behind a non-empty search it sits in incoming_, and the old
 * rows stay until textsReady or an emptied search (showIncoming) installs it.
 */
#include "screens/home_screen/home_law_list_model.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace {

// Whether the library holds fewer characters of text than limit (counting stops there).
bool isSmall(const QList<Law>& laws, qsizetype limit) {
    // Counts the general explanation, each node's stored content, explanation and title, and the
    // article explanations, returning false as soon as the sum reaches limit, so a huge library
    // stops counting early.
    qsizetype chars = 0;
    for (const Law& law : laws) {
        chars += law.penjelasanUmum.size();
        for (const LawNode& n : law.nodesFlat) {
            chars += n.content.storedSize() + n.explanation.storedSize() + n.title.size();
            if (chars >= limit)
                return false;
        }
        for (const auto& entry : law.penjelasanPasal)
            chars += entry.second.storedSize();
        if (chars >= limit)
            return false;
    }
    return true;
}

} // namespace

HomeLawListModel::HomeLawListModel(QObject* parent)
    : QAbstractListModel(parent) {}

void HomeLawListModel::resetRows(const std::vector<int>& next) {
    const int before = count();
    beginResetModel();
    rows_ = next;
    endResetModel();
    if (before != count())
        emit countChanged();
}

void HomeLawListModel::setLaws(const QList<Law>& laws, const QString& searchQuery,
                               const QString& selectedCategory) {
    // A finished handler or textsReady carrying an older generation returns without touching the
    // rows.
    const quint64 generation = ++generation_;
    query_ = searchQuery;
    category_ = selectedCategory;
    // The QPointer is null once an earlier watcher has been deleted, so only a live one is
    // cancelled.
    if (watcher_) {
        watcher_->cancel();
        watcher_->deleteLater();
    }
    releaseLaws(std::move(incoming_));
    // The moved-from list is given a defined empty value before it may be reused.
    incoming_ = QList<Law>();
    hasIncoming_ = false;
    preparing_ = false;
    // preparing_ stays false here, so the model is settled at once.
    if (isSmall(laws, kPrepareHereChars)) {
        search_.setLaws(laws);
        resetRows(search_.filter(searchQuery, selectedCategory));
        return;
    }
    preparing_ = true;
    // An empty search needs no texts, so the new library is listed now; otherwise the old rows
    // stay and the library waits in incoming_.
    if (searchQuery.isEmpty()) {
        search_.setLawsUnprepared(laws);
        resetRows(search_.filter(searchQuery, selectedCategory));
    } else {
        incoming_ = laws;
        hasIncoming_ = true;
    }
    auto* watcher = new QFutureWatcher<LibrarySearch::Prepared>(this);
    watcher_ = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // Deleted in every case; a cancelled or superseded run hands nothing over.
        if (generation != generation_ || watcher->isCanceled())
            return;
        // The results come in the order of laws, which setPrepared requires.
        const QList<LibrarySearch::Prepared> results = watcher->future().results();
        textsReady(generation,
                   std::vector<LibrarySearch::Prepared>(results.begin(), results.end()));
    });
    // Connected before the future is set, so finished cannot be missed.
    watcher->setFuture(QtConcurrent::mapped(laws, &LibrarySearch::prepare));
}

void HomeLawListModel::showIncoming() {
    search_.setLawsUnprepared(incoming_);
    incoming_.clear();
    hasIncoming_ = false;
    resetRows(search_.filter(QString(), category_));
}

void HomeLawListModel::textsReady(quint64 generation,
                                  std::vector<LibrarySearch::Prepared> prepared) {
    if (generation != generation_)
        return;
    preparing_ = false;
    // A library still in incoming_ replaces every row; otherwise the shown library just gains its
    // texts and only the changed rows move.
    if (hasIncoming_) {
        search_.setLawsUnprepared(incoming_);
        incoming_.clear();
        hasIncoming_ = false;
        // The laws are set first, because setPrepared pairs its entries with the laws already
        // held.
        search_.setPrepared(std::move(prepared));
        resetRows(search_.filter(query_, category_));
    } else {
        search_.setPrepared(std::move(prepared));
        const std::vector<int> next = search_.filter(query_, category_);
        if (next != rows_) {
            const int before = count();
            applyRows(next);
            if (before != count())
                emit countChanged();
        }
    }
    emit settled();
}

void HomeLawListModel::setFilter(const QString& searchQuery, const QString& selectedCategory) {
    query_ = searchQuery;
    category_ = selectedCategory;
    // query_ and category_ are stored above, so textsReady applies a non-empty search later.
    if (hasIncoming_) {
        // The new library can be listed now that the search is empty.
        if (searchQuery.isEmpty())
            showIncoming();
        return;
    }
    if (!search_.canFilter(searchQuery))
        return; // applied when the texts are ready
    const std::vector<int> next = search_.filter(searchQuery, selectedCategory);
    if (next == rows_)
        return;
    const int before = count();
    applyRows(next);
    if (before != count())
        emit countChanged();
}

void HomeLawListModel::applyRows(const std::vector<int>& next) {
    // Both lists are increasing positions in the library. First the rows that go, from the last
    // run to the first, so the rows before a run keep their numbers.
    std::vector<bool> keep(rows_.size(), false);
    // Example: rows_ [1,3,4,7], next [2,3,7,8] gives keep [F,T,F,T]; the row holding 4, then the
    // one holding 1, are removed, leaving [3,7].
    for (std::size_t i = 0; i < rows_.size(); ++i)
        keep[i] = std::binary_search(next.begin(), next.end(), rows_[i]);
    for (int end = int(rows_.size()) - 1; end >= 0;) {
        if (keep[std::size_t(end)]) {
            --end;
            continue;
        }
        int first = end;
        // Widens the run leftwards over neighbouring rows that also go, so each run is one remove
        // signal.
        while (first > 0 && !keep[std::size_t(first - 1)])
            --first;
        beginRemoveRows(QModelIndex(), first, end);
        rows_.erase(rows_.begin() + first, rows_.begin() + end + 1);
        endRemoveRows();
        end = first - 1;
    }
    // What stays is now a subsequence of next: the rows that come are inserted run by run, each
    // run ending before the next row that stayed.
    for (std::size_t j = 0; j < next.size();) {
        const bool stayedHere = j < rows_.size();
        if (stayedHere && rows_[j] == next[j]) {
            ++j;
            continue;
        }
        std::size_t last = j;
        // With no stayed row left at j, the run reaches the end of next. In the example, 2 goes in
        // before 3, then 8 at the end, giving [2,3,7,8].
        while (last + 1 < next.size() && !(stayedHere && next[last + 1] == rows_[j]))
            ++last;
        beginInsertRows(QModelIndex(), int(j), int(last));
        rows_.insert(rows_.begin() + std::ptrdiff_t(j), next.begin() + std::ptrdiff_t(j),
                     next.begin() + std::ptrdiff_t(last) + 1);
        endInsertRows();
        j = last + 1;
    }
}

int HomeLawListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant HomeLawListModel::data(const QModelIndex& index, int role) const {
    // A row past the current count yields an empty value rather than an out-of-range access.
    if (!index.isValid() || index.row() >= count())
        return {};
    const Law& law = lawAt(index.row());
    switch (role) {
    case LawIdRole:
        return law.id;
    case TitleRole:
        return law.title;
    case SubTitleRole:
        return law.subTitle;
    case JenisPeraturanRole:
        return law.jenisPeraturan;
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeLawListModel::roleNames() const {
    // These are the names the rows' roles carry in QML.
    return {{LawIdRole, "lawId"},
            {TitleRole, "title"},
            {SubTitleRole, "subTitle"},
            {JenisPeraturanRole, "jenisPeraturan"}};
}
