/*
 * Converts the seed to CIE LCh through linear sRGB and XYZ under D65, keeping its hue and chroma.
 * Each role then comes from tone(), which converts LCh back to sRGB and bisects chroma down until
 * the colour fits the gamut. Every role sits at a fixed tone, chosen by light or dark.
 */
#include "platform/color_scheme.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// D65 white point.
constexpr double Xn = 0.95047, Yn = 1.0, Zn = 1.08883;

// The sRGB transfer curve and its inverse: linear below the small thresholds, a 2.4 power above.
double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double fromLinear(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}
// CIE Lab's cube-root function and its inverse, switching to the linear segment at epsilon
// 216/24389 with kappa 24389/27.
double labF(double t) {
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16) / 116;
}
double labFInv(double t) {
    const double t3 = t * t * t;
    return t3 > 216.0 / 24389.0 ? t3 : (116 * t - 16) / (24389.0 / 27.0);
}

// LCh to linear sRGB; false when outside the gamut.
bool lchToRgb(double L, double C, double h, double rgb[3]) {
    const double a = C * std::cos(h * kPi / 180), b = C * std::sin(h * kPi / 180);
    const double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    const double X = Xn * labFInv(fx), Y = Yn * labFInv(fy), Z = Zn * labFInv(fz);
    const double lin[3] = {3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z,
                           -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z,
                           0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z};
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        // The 1e-4 tolerance keeps rounding from rejecting colours on the gamut's edge; components
        // are clamped either way, so rgb is always filled.
        if (lin[i] < -1e-4 || lin[i] > 1 + 1e-4)
            inside = false;
        rgb[i] = fromLinear(std::clamp(lin[i], 0.0, 1.0));
    }
    return inside;
}

} // namespace

namespace color_scheme {

void hueChroma(const QColor& c, double& hue, double& chroma) {
    const double r = toLinear(c.redF()), g = toLinear(c.greenF()), b = toLinear(c.blueF());
    const double X = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double Y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double Z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(X / Xn), fy = labF(Y / Yn), fz = labF(Z / Zn);
    const double A = 500 * (fx - fy), B = 200 * (fy - fz);
    chroma = std::hypot(A, B);
    // atan2 gives (-180, 180]; negatives are moved up so hue lies in [0, 360).
    hue = std::atan2(B, A) * 180 / kPi;
    if (hue < 0)
        hue += 360;
}

QColor tone(double hue, double chroma, double toneValue) {
    double rgb[3];
    if (!lchToRgb(toneValue, chroma, hue, rgb)) {
        // Bisects chroma in [0, chroma] 24 times, keeping in lo the largest chroma found inside
        // the gamut: for chroma 48 the last step is about 48 / 2^24, near 3e-6.
        double lo = 0, hi = chroma;
        for (int i = 0; i < 24; ++i) {
            const double mid = (lo + hi) / 2;
            if (lchToRgb(toneValue, mid, hue, rgb))
                lo = mid;
            else
                hi = mid;
        }
        // Recomputes rgb for lo, since the last probe may have been a mid outside the gamut.
        lchToRgb(toneValue, lo, hue, rgb);
    }
    return QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
}

} // namespace color_scheme

ColorScheme ColorScheme::fromSeed(const QColor& seed, bool dark) {
    using color_scheme::tone;
    double hue = 0, chroma = 0;
    color_scheme::hueChroma(seed, hue, chroma);
    // A dull seed still gets a vivid primary: chroma below 48 is raised to 48.
    const double pc = std::max(chroma, 48.0);
    // Tertiary hue is 60 degrees on, wrapped: a seed hue of 330 gives 30.
    const double th = std::fmod(hue + 60, 360);
    // Error colours use a fixed hue and chroma, the same for every seed.
    const double eh = 25, ec = 84;

    ColorScheme s;
    auto set = [&](double h, double c, QColor& main, QColor& on, QColor& container,
                   QColor& onContainer) {
        main = tone(h, c, dark ? 80 : 40);
        on = tone(h, c, dark ? 20 : 100);
        container = tone(h, c, dark ? 30 : 90);
        onContainer = tone(h, c, dark ? 90 : 10);
    };
    set(hue, pc, s.primary, s.onPrimary, s.primaryContainer, s.onPrimaryContainer);
    set(hue, 16, s.secondary, s.onSecondary, s.secondaryContainer, s.onSecondaryContainer);
    set(th, 24, s.tertiary, s.onTertiary, s.tertiaryContainer, s.onTertiaryContainer);
    set(eh, ec, s.error, s.onError, s.errorContainer, s.onErrorContainer);
    s.background = tone(hue, 4, dark ? 10 : 99);
    s.onBackground = tone(hue, 4, dark ? 90 : 10);
    s.surface = s.background;
    s.onSurface = s.onBackground;
    s.surfaceVariant = tone(hue, 8, dark ? 30 : 90);
    s.onSurfaceVariant = tone(hue, 8, dark ? 80 : 30);
    s.outline = tone(hue, 8, dark ? 60 : 50);
    s.outlineVariant = tone(hue, 8, dark ? 30 : 80);
    s.inverseSurface = tone(hue, 4, dark ? 90 : 20);
    s.inverseOnSurface = tone(hue, 4, dark ? 20 : 95);
    s.shadow = QColor(0, 0, 0);
    return s;
}
