/*
 * The desktop source always completes at once with no initial link.
 */
#include "platform/link_source.h"

QCoro::Task<std::optional<QUrl>> LinkSource::getInitialLink() {
    co_return std::nullopt;
}
