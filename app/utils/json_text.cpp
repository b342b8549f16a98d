#include "utils/json_text.h"

namespace json_text {

boost::json::value parse(std::string_view text, boost::system::error_code& ec) {
    boost::json::parse_options options;
    options.max_depth = maxDepth;
    boost::json::value v = boost::json::parse(boost::json::string_view(text.data(), text.size()),
                                              ec, boost::json::storage_ptr(), options);
    if (ec)
        return nullptr;
    return v;
}

boost::json::value parse(const QString& text, boost::system::error_code& ec) {
    const QByteArray utf8 = text.toUtf8();
    return parse(std::string_view(utf8.constData(), std::size_t(utf8.size())), ec);
}

QString serialize(const boost::json::value& value) {
    return QString::fromStdString(boost::json::serialize(value));
}

} // namespace json_text
