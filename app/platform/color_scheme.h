#pragma once

#include <QColor>

// A Material colour scheme generated from one seed colour: tonal palettes of the seed's hue in a
// perceptual colour space (CIE LCh, tone = L*), the roles taken at the usual tones for light or
// dark brightness.
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor background, onBackground, surface, onSurface;
    QColor surfaceVariant, onSurfaceVariant, outline, outlineVariant;
    QColor inverseSurface, inverseOnSurface, shadow;

    static ColorScheme fromSeed(const QColor& seed, bool dark);
};

namespace color_scheme {

// The colour of hue and chroma (CIE LCh) at the given tone (L*, 0 to 100), with the chroma
// reduced until the colour fits in sRGB.
QColor tone(double hue, double chroma, double tone);

// Hue (degrees) and chroma of a colour in CIE LCh.
void hueChroma(const QColor& c, double& hue, double& chroma);

} // namespace color_scheme
