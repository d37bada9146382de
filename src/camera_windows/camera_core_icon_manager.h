#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

class NotificationCenter;
class Scheduler;
class StatusItem;
class UserDefaults;

// The status item while a camera recording runs: the camera symbol in white with a red dot in
// its top-right corner, or two orange bars while paused, with the matching tooltip; refreshed
// every 2 s and put back to the plain (tinted) camera symbol when no camera recording runs.
// Main thread.
class CameraCoreIconManager : public QObject {
  Q_OBJECT
 public:
  struct Services {
    std::function<StatusItem*()> statusItem;  // none until the tray item exists
    std::function<QImage()> cameraSymbol;     // "camera.fill" at the tray's size; null when missing
    std::function<bool()> isRecording;
    std::function<bool()> isPaused;
    std::function<QString()> recordingEngine;
    std::function<QColor(const QColor&)> adjustForColourVision;  // none: colours as they are
    NotificationCenter* center = nullptr;  // null: the default centre
    Scheduler* scheduler = nullptr;        // null: the main scheduler
    UserDefaults* defaults = nullptr;      // null: the standard defaults
  };
  static const QString recordingToolTip;  // "Recording in progress"
  static const QString pausedToolTip;     // "Recording paused"
  static const QString normalToolTip;
  static const QString normalDescription;  // "Quillora Screenshots and Recording"

  explicit CameraCoreIconManager(Services services, QObject* parent = nullptr);
  ~CameraCoreIconManager() override;
  // The application's; its services are installed at start-up.
  static void installServices(Services services);
  static CameraCoreIconManager& shared();

  void updateRecordingBadge();
  void restoreNormalIcon();
  void startBadgeRefreshTimer();
  void loadIconColor();
  bool hasBadgeRefreshTimer() const { return m_timerGeneration != 0; }
  std::optional<QColor> selectedIconColor() const { return m_selectedIconColor; }

  // The badged symbol: white over the symbol's pixels, then the dot or the two bars.
  static QImage drawBadge(const QImage& symbol, bool paused, const QColor& fill);
  // The badge's square and the pause bars for a symbol size (y down).
  struct BadgeGeometry {
    QRectF dot;
    QRectF leftBar;
    QRectF rightBar;
  };
  static BadgeGeometry badgeGeometry(const QSizeF& size);

 private:
  void stopBadgeRefreshTimer() { m_timerGeneration = 0; }
  void scheduleTick(quint64 generation);
  QColor adjusted(const QColor& colour) const;

  Services m_services;
  std::optional<QColor> m_selectedIconColor;
  quint64 m_timerGeneration = 0;
  quint64 m_nextTimer = 0;
  std::vector<quint64> m_observerTokens;
};
