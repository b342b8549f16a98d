/*
 * Defines the mark interface's destructor out of line.
 */
#include "screens/viewer_screen/actions/viewer_marks.h"

ViewerMarks::~ViewerMarks() = default;
