#pragma once

#include "colorscheme.h"
#include "themecolors.h"
#include "themeprefs.h"
#include "themeprefsnotifier.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// The application's light and dark themes made from one seed colour, and the one in effect for
/// the chosen mode. QML reads it as the singleton `AppTheme` (one per engine): the root view binds
/// its inputs to ThemePrefsNotifier and the Material style to its outputs (materialTheme,
/// materialPrimary, ...); pages read `AppTheme.colors`.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ThemeMode::Value mode READ mode WRITE setMode NOTIFY modeChanged FINAL)
    Q_PROPERTY(QColor seedColor READ seedColor WRITE setSeedColor NOTIFY seedColorChanged FINAL)
    /// The application's one store of the theme choice, set by the root view; screens that change
    /// the theme write through it.
    Q_PROPERTY(ThemePrefsNotifier *prefs READ prefs WRITE setPrefs NOTIFY prefsChanged FINAL)
    Q_PROPERTY(bool systemDark READ systemDark WRITE setSystemDark NOTIFY systemDarkChanged FINAL)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged FINAL)
    Q_PROPERTY(ThemeColors *colors READ colors NOTIFY darkChanged FINAL)
    Q_PROPERTY(ThemeColors *lightColors READ lightColors CONSTANT FINAL)
    Q_PROPERTY(ThemeColors *darkColors READ darkColors CONSTANT FINAL)
    // The Material style's own settings (Material.theme takes 0 for light, 1 for dark).
    Q_PROPERTY(int materialTheme READ materialTheme NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor materialPrimary READ materialPrimary NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor materialAccent READ materialAccent NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor materialBackground READ materialBackground NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor materialForeground READ materialForeground NOTIFY colorsChanged FINAL)
    // Translucent tints of the scheme for selection marks and hairlines over any surface.
    Q_PROPERTY(QColor selectionTint READ selectionTint NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor indicatorTint READ indicatorTint NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor hairline READ hairline NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor transparent READ transparent CONSTANT FINAL)
    // The two departures from the toolkit's defaults: centred page-header titles, cards without margin.
    Q_PROPERTY(bool centerHeaderTitles READ centerHeaderTitles CONSTANT FINAL)
    Q_PROPERTY(qreal cardMargin READ cardMargin CONSTANT FINAL)

public:
    explicit AppTheme(QObject *parent = nullptr);

    static ColorScheme light(QRgb seedColor) { return ColorScheme::tonalSpot(seedColor, false); }
    static ColorScheme dark(QRgb seedColor) { return ColorScheme::tonalSpot(seedColor, true); }
    /// Whether the platform's appearance is dark, judged from the application palette.
    static bool platformIsDark();

    ThemeMode::Value mode() const { return m_mode; }
    void setMode(ThemeMode::Value mode);
    QColor seedColor() const { return QColor::fromRgba(m_seed); }
    void setSeedColor(const QColor &color);
    ThemePrefsNotifier *prefs() const { return m_prefs; }
    void setPrefs(ThemePrefsNotifier *prefs)
    {
        if (m_prefs == prefs)
            return;
        m_prefs = prefs;
        Q_EMIT prefsChanged();
    }
    bool systemDark() const { return m_systemDark; }
    void setSystemDark(bool dark);

    bool dark() const;
    ThemeColors *colors() const;
    ThemeColors *lightColors() const { return m_light; }
    ThemeColors *darkColors() const { return m_dark; }

    int materialTheme() const { return dark() ? 1 : 0; }
    QColor materialPrimary() const;
    QColor materialAccent() const;
    QColor materialBackground() const;
    QColor materialForeground() const;
    QColor selectionTint() const { return withAlpha(materialAccent(), 0.16); }
    QColor indicatorTint() const { return withAlpha(materialAccent(), 0.18); }
    QColor hairline() const { return withAlpha(materialForeground(), 0.08); }
    static QColor transparent() { return QColor(Qt::transparent); }
    bool centerHeaderTitles() const { return true; }
    qreal cardMargin() const { return 0; }

Q_SIGNALS:
    void modeChanged();
    void prefsChanged();
    void seedColorChanged();
    void systemDarkChanged();
    void darkChanged();
    void colorsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<ThemePrefsNotifier> m_prefs;
    static QColor withAlpha(QColor color, qreal alpha)
    {
        color.setAlphaF(float(alpha));
        return color;
    }
    void rebuild();
    void updateDark(bool wasDark);

    ThemeMode::Value m_mode = ThemeMode::System;
    QRgb m_seed = ThemePrefs::DefaultSeedColor;
    bool m_systemDark = false;
    ThemeColors *m_light;
    ThemeColors *m_dark;
};
