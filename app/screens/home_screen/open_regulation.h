#pragma once

#include "models/law.h"

class PageNavigation;

// Opens a stored regulation in the viewer, whole (no focused node, no source), as a plain page
// above the current one. Nothing happens when there is no page stack yet.
void openRegulationInViewer(PageNavigation& navigation, const Law& law);
