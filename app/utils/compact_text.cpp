#include "utils/compact_text.h"

CompactText::CompactText(const QString& text) {
    for (const QChar c : text)
        if (c.isSurrogate()) {
            utf16_ = text;
            return;
        }
    utf8_ = text.toUtf8();
    utf8_.squeeze();
}
