#pragma once

#include "platform/color_scheme.h"
#include "utils/qml_instances.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>

class SettingsProvider;
class SystemTheme;

// The application's light and dark themes, generated from the seed colour deep purple, and the
// one in effect: the theme mode of the reader settings, where "system" follows the operating
// system. QML reaches it as the singleton "AppTheme".
class ThemeState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppTheme)
    QML_SINGLETON
    KAVORIND_QML_INSTANCE(ThemeState)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor seed READ seed CONSTANT)
    Q_PROPERTY(QColor appBarBackground READ appBarBackground NOTIFY changed)
    Q_PROPERTY(QColor appBarForeground READ appBarForeground NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changed)
    Q_PROPERTY(int transitionMs READ transitionMs CONSTANT)
public:
    ThemeState(SettingsProvider* settings, SystemTheme* system, QObject* parent = nullptr);

    bool dark() const { return dark_; }
    QColor seed() const { return QColor(0xFF673AB7); }
    QColor appBarBackground() const { return dark_ ? QColor(0xFF212121) : QColor(0xFF673AB7); }
    QColor appBarForeground() const { return QColor(Qt::white); }
    const ColorScheme& scheme() const { return dark_ ? darkScheme_ : lightScheme_; }
    QColor primary() const { return scheme().primary; }
    QColor onPrimary() const { return scheme().onPrimary; }
    QColor primaryContainer() const { return scheme().primaryContainer; }
    QColor onPrimaryContainer() const { return scheme().onPrimaryContainer; }
    QColor secondary() const { return scheme().secondary; }
    QColor secondaryContainer() const { return scheme().secondaryContainer; }
    QColor onSecondaryContainer() const { return scheme().onSecondaryContainer; }
    QColor tertiary() const { return scheme().tertiary; }
    QColor error() const { return scheme().error; }
    QColor background() const { return scheme().background; }
    QColor surface() const { return scheme().surface; }
    QColor onSurface() const { return scheme().onSurface; }
    QColor surfaceVariant() const { return scheme().surfaceVariant; }
    QColor onSurfaceVariant() const { return scheme().onSurfaceVariant; }
    QColor outline() const { return scheme().outline; }
    QColor outlineVariant() const { return scheme().outlineVariant; }
    // The animation of a change of theme.
    int transitionMs() const { return 200; }

signals:
    void changed();

private:
    void update();

    SettingsProvider* settings_;
    SystemTheme* system_;
    ColorScheme lightScheme_;
    ColorScheme darkScheme_;
    bool dark_ = false;
};
