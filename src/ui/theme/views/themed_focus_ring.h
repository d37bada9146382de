#pragma once

#include "ui/theme/theme_context.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Keyboard focus made visible in every themed window. Our controls paint themselves and draw no
// focus of their own, and the platform's focus frames are too faint on the themes' surfaces
// (under 3:1), so one watcher on the application draws it for every control, in the condition
// the platform uses for its own frames (the keyboard has moved the focus in that window): a ring
// just outside the focused control's edge (it never covers what the control shows), in the
// theme's focus colour between two thin lines of a contrasting colour, so that it stands out at
// 3:1 from whatever the control and its surroundings show at that edge, in every theme.
// Installed with the interface theme at start-up.
class ThemedFocusRing final : public QObject {
  Q_OBJECT
 public:
  static void install();

  // Whether `widget` gets the ring while it has the keyboard focus: every control of a themed
  // window unless it says otherwise with the property "quilloraFocusRing" (bool).
  static bool drawsFor(const QWidget* widget);
  // The corner radius of the ring: the property "quilloraFocusRingRadius" (a number; kRound for
  // a circle or a capsule, half the height), else 6.
  static constexpr const char* kRadiusProperty = "quilloraFocusRingRadius";
  static constexpr double kRound = -1;
  static void setRadius(QWidget* widget, double radius);
  static constexpr const char* kDrawsProperty = "quilloraFocusRing";

  // The ring's colour under a theme (the accent deepened, or lightened under a dark theme, far
  // from the window and the card surfaces) and the
  // lines drawn on either side of it (white beside a dark ring, black beside a light one).
  static QColor ringColour(const ThemeContext& ctx);
  static QColor innerLineColour(const ThemeContext& ctx);

  // The control that shows the ring now, if any.
  static QWidget* ringedWidget();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
  void focusChanged(QWidget* now);
  void ring(QWidget* widget);
  void unring();
  void place();

  QPointer<QWidget> m_target;
  QPointer<QWidget> m_overlay;
  QList<QPointer<QWidget>> m_between;  // from the control's parent up to the ring's host
};
