#include "platform/link_source.h"

#include <QCoreApplication>

QCoro::Task<std::optional<QUrl>> LinkSource::getInitialLink() {
    co_return std::nullopt;
}

LinkSource* LinkSource::platform() {
    static LinkSource* source = new LinkSource(QCoreApplication::instance());
    return source;
}
