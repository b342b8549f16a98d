// Reads arbitrary text as an ISO-8601 date-time and as the stored list of each synchronised
// record type: no crash, no leak; a time that reads writes a text that reads back as the same
// time, and a list that reads writes a list that reads back to the same text.
#include "models/annotation_item.h"
#include "models/bookmark_item.h"
#include "models/stored_list.h"
#include "models/user_folder.h"
#include "utils/iso_date_time.h"
#include "utils/json_text.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

template <typename R> void roundTrip(const QString& text) {
    QList<R> list;
    try {
        list = stored_list::decodeStored<R>(text);
    } catch (const RecordFormatError&) {
        return;
    }
    const QString once = json_text::serialize(stored_list::encode<R>(list));
    const QList<R> again = stored_list::decodeStored<R>(once); // must not throw
    check(json_text::serialize(stored_list::encode<R>(again)) == once);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<IsoDateTime> t = IsoDateTime::parse(text)) {
        const std::optional<IsoDateTime> back = IsoDateTime::parse(t->toIsoString());
        check(back.has_value());
        check(back->microsecondsSinceEpoch() == t->microsecondsSinceEpoch());
        check(back->isUtc() == t->isUtc());
        check(back->toIsoString() == t->toIsoString());
    }
    roundTrip<UserFolder>(text);
    roundTrip<AnnotationItem>(text);
    roundTrip<BookmarkItem>(text);
    return 0;
}
