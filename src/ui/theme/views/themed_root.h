#pragma once

#include "ui/theme/theme_context.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include "settings/store/app_settings.h"
class QWidget;

// The themed root of a window: it puts the current theme where every widget below it looks it
// up, gives the window a palette from the theme's definition (the dark one under high contrast,
// whatever the desktop), and repaints the whole window at once, without animating, when the
// theme or a colour-vision setting changes.
class ThemedRoot : public QObject {
  Q_OBJECT
 public:
  // Installs (or returns the existing) root of `widget`, observing `settings`.
  static ThemedRoot* install(QWidget* widget, AppSettings& settings);
  // The nearest root at or above `widget`; none when no root sits above it.
  static ThemedRoot* of(const QWidget* widget);
  // From now on every top-level window gets a root when it is first polished (menus, tooltips
  // and other popups excepted unless they set the property "quilloraThemedRoot" to true), every
  // wrapping label keeps the height its text needs, sliders and spin boxes take the wheel only
  // while focused (WheelFocusGuard), the focused control shows the keyboard focus
  // (ThemedFocusRing) and Tab follows the reading order (ReadingOrderFocusChain).
  static void installOnEveryWindow(AppSettings& settings);

  // Installs `theme` on the subtree: high contrast gives it the dark scheme and palette, every
  // other theme follows the desktop's scheme (a window that keeps the dark one, below, excepted).
  // Widgets switch at once, nothing animates.
  void applyUITheme(QuilloraUITheme theme);

  // A window that draws a dark surface of its own in every theme (the audio-only window's
  // black): it takes its theme's dark scheme, so that the title bar, the window buttons and the
  // themed controls on it stay readable. Call it on the window before or after its root exists.
  static void keepDarkScheme(QWidget* window);

  QuilloraUITheme theme() const { return m_theme; }
  ColorScheme colorScheme() const { return m_scheme; }
  AppSettings& settings() const { return *m_settings; }

  // Sent to the root's widget and every widget below it after a change of theme, scheme or
  // colour vision; themed widgets finish their animations and refresh what they cache.
  static QEvent::Type themeChangeEventType();
  // A widget that makes everything below it again in the new look on that event (a page of
  // thousands of rows, restyled in slices) gets it; what it holds does not.
  static void markRestylesItsContent(QWidget* widget, bool restyles = true);

 signals:
  void themeChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ThemedRoot(QWidget* widget, AppSettings& settings);
  void apply();

  QPointer<QWidget> m_widget;
  QPointer<AppSettings> m_settings;
  QuilloraUITheme m_theme = QuilloraUITheme::modern;
  ColorScheme m_scheme = ColorScheme::light;
  bool m_applying = false;
  bool m_shownOnce = false;
};

// What a themed widget reads at each paint: the nearest root's theme and scheme, else modern and
// the desktop's scheme.
namespace ThemeEnvironment {
QuilloraUITheme theme(const QWidget* widget);
ColorScheme colorScheme(const QWidget* widget);
ThemeContext context(const QWidget* widget);
AppSettings* settings(const QWidget* widget);
}  // namespace ThemeEnvironment

// The palette a root gives its window.
QPalette themedPalette(const ThemeContext& ctx);

// Lets the surface a field is drawn on show through it (its base made transparent) while every
// other colour still follows the window's theme. A style sheet on the field would do the first
// but fix its colours, the placeholder's among them, as they were when it was polished.
void showSurfaceThrough(QWidget* field);
