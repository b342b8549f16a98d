/*
 * Gives ViewerMarks its destructor, defined here as the default.
 */
#include "screens/viewer_screen/viewer_marks.h"

ViewerMarks::~ViewerMarks() = default;
