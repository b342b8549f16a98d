/*
 * Forwards to ViewerScreen::open with no focused node and no source.
 */
#include "screens/home_screen/open_regulation.h"

#include "screens/viewer_screen/viewer_screen.h"

#include <optional>

void openRegulationInViewer(PageNavigation& navigation, const Law& law) {
    ViewerScreen::open(navigation, law, std::nullopt, std::nullopt);
}
