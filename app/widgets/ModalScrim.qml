import QtQuick
import Kavorind

// The dimming of the page behind a modal dialog or sheet: darkening in both themes (the
// toolkit's dark style would wash the page light grey).
Rectangle {
    color: AppTheme.modalScrim
}
