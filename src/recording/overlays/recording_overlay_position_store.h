#pragma once

#include "recording/overlays/overlay_screen_layout.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

class UserDefaults;

// Where the recording control bar was last left, kept on screen. The origin is the bar's
// top-left corner in global coordinates, stored under "RecordingOverlayOriginX"/"...OriginY" so
// it survives restarts. While the user drags the bar, it is pulled flush against an edge of the
// visible frame within 32 px, else kept inside it. Main thread.
class RecordingOverlayPositionStore {
 public:
  static constexpr const char* kOriginXKey = "RecordingOverlayOriginX";
  static constexpr const char* kOriginYKey = "RecordingOverlayOriginY";
  static constexpr double kMargin = 20;
  static constexpr double kEdgeSnapThreshold = 32;

  using ScreenSource = std::function<OverlayScreenLayout()>;

  explicit RecordingOverlayPositionStore(UserDefaults& defaults, ScreenSource screens = &OverlayScreenLayout::current);

  // None while "RecordingOverlayOriginX" is absent; a missing y reads 0.
  std::optional<QPointF> savedOrigin() const;
  void saveOrigin(const QPointF& origin);

  // The screen holding `origin` (else the main screen); the origin unchanged with neither.
  QPointF clampedOrigin(const QPointF& origin, const QSizeF& size) const;
  // The top-right corner of the main (else first) screen's visible frame, 20 px inside; none
  // without screens.
  std::optional<QPointF> defaultOrigin(const QSizeF& size) const;

  // The user moved the window to `frame`. Ignored while a programmatic move is applied. With the
  // left button down the window is pulled to an edge or clamped (the origin it must move to is
  // returned when it differs) and the result saved; without, the clamped origin is saved only.
  std::optional<QPointF> windowMoved(const QRectF& frame, bool leftButtonDown);
  // Pull to the nearest edges within the threshold, else clamp; saves. The origin the window
  // must move to when it differs from the frame's; none (nothing saved) without screens.
  std::optional<QPointF> pullToEdgeOrClamp(const QRectF& frame);
  // The window closes: its clamped origin is saved.
  void windowWillClose(const QRectF& frame);

  // Set by the owner around its own moves of the window.
  bool isApplyingProgrammaticMove = false;

 private:
  UserDefaults& m_defaults;
  ScreenSource m_screens;
};
