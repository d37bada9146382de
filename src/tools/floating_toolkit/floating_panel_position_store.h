#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class UserDefaults;

// One screen as the toolkit panel's placement sees it (root pixels, y down).
struct FloatingPanelScreen {
  QRect frame;
  QRect available;  // without panels and docks
  bool primary = false;
};

// Where the floating toolkit panel stands: its remembered top-left corner ("FloatingToolkitOriginX"
// and "FloatingToolkitOriginY", y down on the screens' available areas), its first placement, the
// clamping of a remembered corner onto a screen, and the pull against the nearest screen edge when
// the user drops the panel within 32 pixels of one. Only aligned positions are ever stored.
class FloatingPanelPositionStore {
 public:
  static constexpr int kEdgeSnapThreshold = 32;
  static constexpr int kInitialRightInset = 20;
  static constexpr int kInitialBottomInset = 60;
  static QString originXKey() { return QStringLiteral("FloatingToolkitOriginX"); }
  static QString originYKey() { return QStringLiteral("FloatingToolkitOriginY"); }

  explicit FloatingPanelPositionStore(UserDefaults& defaults);

  // While off, moves neither align nor store.
  bool windowMoveHandlingEnabled = true;

  // Saved when an X value exists; a missing Y reads 0.
  std::optional<QPoint> savedOrigin() const;
  void storeOrigin(const QPoint& origin);

  // A panel moved to `frame`: the aligned top-left (stored) when an edge of the chosen screen's
  // available area is within the threshold, else none (nothing stored).
  std::optional<QPoint> alignToNearestEdge(const QRect& frame, const QList<FloatingPanelScreen>& screens);

  // The first screen whose frame holds the point (left and top edges inclusive).
  static std::optional<int> screenContaining(const QPoint& point, const QList<FloatingPanelScreen>& screens);
  // The primary screen, else the first; none without screens.
  static std::optional<int> mainScreen(const QList<FloatingPanelScreen>& screens);
  // The remembered corner kept on the available area of its screen (else the main screen);
  // the right and top edges win for a panel larger than the area.
  static QPoint clampedOrigin(const QPoint& origin, const QSize& size, const QList<FloatingPanelScreen>& screens);
  // 20 pixels inside the right edge and 60 above the bottom of the main screen's available area;
  // none without screens.
  static std::optional<QPoint> initialOrigin(const QSize& size, const QList<FloatingPanelScreen>& screens);

 private:
  UserDefaults& m_defaults;
};
