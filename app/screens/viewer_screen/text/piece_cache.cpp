/*
 * Returns the parsed pieces for an HTML text, parsing it on the first request and storing the
 * shared result so that later requests for the same text reuse it.
 */
#include "screens/viewer_screen/text/piece_cache.h"

std::shared_ptr<const rich_text::Pieces> PieceCache::pieces(const QString& html,
                                                            bool isPasalExplanation) {
    // Article explanations have their own table because they are parsed with other options.
    auto& cache = pieces_[isPasalExplanation ? 1 : 0];
    auto it = cache.constFind(html);
    if (it != cache.constEnd())
        return *it;
    auto parsed = std::make_shared<const rich_text::Pieces>(
        rich_text::parseHtmlToTextSpans(html, {isPasalExplanation}));
    cache.insert(html, parsed);
    return parsed;
}
