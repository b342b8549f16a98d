#pragma once

#include <boost/json.hpp>

// The four legal articles shown when neither the secure store nor the service has any: terms of
// use, privacy, local storage, about; each an object with "title", "slug" and "content" (HTML).
namespace builtin_legal_articles {

boost::json::array articles();

} // namespace builtin_legal_articles
