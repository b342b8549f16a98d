#include "screens/home_screen/open_regulation.h"

#include "screens/viewer_screen/viewer_screen.h"

#include <optional>

void openRegulationInViewer(const Law& law) {
    ViewerScreen::open(law, std::nullopt, std::nullopt);
}
