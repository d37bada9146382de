#pragma once

#include "platform/foundation/notification_center.h"
#include "recording/overlays/region_kill_switch_policy.h"
#include "recording/overlays/region_kill_switch_presenter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>

class AppSettings;
class CaptureExclusionRegistry;
class QVariantAnimation;
class UserDefaults;

// The kill switch itself: a 46 px round button with a glowing power symbol in a slowly pulsing
// ring. A click runs `onStop`; while a stop is under way it shows a progress ring and ignores
// clicks.
class RegionKillSwitchButton : public QWidget {
  Q_OBJECT
 public:
  RegionKillSwitchButton(AppSettings& settings, std::function<void()> onStop, QWidget* parent = nullptr);
  QColor accentColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  AppSettings& m_settings;
  std::function<void()> m_onStop;
  QVariantAnimation* m_pulse = nullptr;
};

// The window of one display's kill switch: 58 × 58, unmanaged, above the selection windows, on
// every workspace and left out of every capture.
class RegionKillSwitchPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kIdentifier = "RegionKillSwitchPanel";
  RegionKillSwitchPanel(quint32 displayID, AppSettings& settings, CaptureExclusionRegistry& exclusions,
                        std::function<void()> onStop);
  quint32 displayID() const { return m_displayID; }
  RegionKillSwitchButton* button() const { return m_button; }

 private:
  quint32 m_displayID;
  RegionKillSwitchButton* m_button;
};

// Keeps one kill-switch panel per display while region recordings or selections want them:
// adds and removes panels as the displays change, places each in its display's bottom-right
// corner (or where that display's panel last stood, "RegionKillSwitchOriginX_<id>" /
// "...OriginY_<id>", top-left), re-places them when screens change, and publishes the visible
// panels' window ids. Installed as RegionKillSwitchPresenter's presentation. Main thread.
class RegionKillSwitchPanels : public QObject, public RegionKillSwitchPresenter::Presentation {
  Q_OBJECT
 public:
  struct Screen {
    quint32 displayID = 0;
    QRectF frame;
    QRectF visibleFrame;
  };
  struct Services {
    AppSettings* settings = nullptr;
    NotificationCenter* center = nullptr;
    UserDefaults* defaults = nullptr;
    CaptureExclusionRegistry* exclusions = nullptr;
    std::function<QList<Screen>()> screens;
    std::function<RegionKillSwitchPolicy::Context()> context;
    std::function<QList<quint32>()> selectionDisplayIDs;
    // Ends an open selection: a session with no regions, a single selection with no region; and
    // closes the session's windows.
    std::function<void()> cancelActiveSelection;
    std::function<void()> stopRecording;
    std::function<void()> hideControlBar;
  };

  static RegionKillSwitchPanels& shared();
  explicit RegionKillSwitchPanels(Services services, QObject* parent = nullptr);
  ~RegionKillSwitchPanels() override;

  void update() override;
  void bringVisiblePanelsToFront() override;
  QList<quint32> visibleWindowNumbers() const override { return m_visibleWindowNumbers; }
  void publishVisibility();

  // The kill switch's click: abandons an open selection, else stops every region recording once.
  void cancelAllRegionCaptures();
  bool isStopInProgress() const { return m_stopInProgress; }

  RegionKillSwitchPanel* panelFor(quint32 displayID) const { return m_panels.value(displayID); }
  QList<quint32> panelDisplayIDs() const { return m_panels.keys(); }

  static std::optional<QPointF> storedOrigin(const UserDefaults& defaults, quint32 displayID);
  static void saveOrigin(UserDefaults& defaults, quint32 displayID, const QPointF& origin);

 private:
  void handleEngineState(const Notification& notification);
  void handleScreensChanged();
  void showPanel(quint32 displayID, bool animated);
  void removePanel(quint32 displayID);
  void removeAllPanels();
  QRect panelFrame(const Screen& screen) const;
  std::optional<Screen> screenFor(quint32 displayID) const;
  void watchScreens();

  Services m_services;
  NotificationObserverSet m_observers;
  QHash<quint32, QPointer<RegionKillSwitchPanel>> m_panels;
  QList<QPointer<RegionKillSwitchPanel>> m_fadingPanels;  // removed, not yet faded out
  QList<quint32> m_visibleWindowNumbers;
  bool m_stopInProgress = false;
};
