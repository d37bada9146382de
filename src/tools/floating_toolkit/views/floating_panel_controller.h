#pragma once

#include "tools/floating_toolkit/floating_panel_position_store.h"
#include "tools/floating_toolkit/floating_toolkit_doors.h"

#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSizeF>
#include <optional>

class AppSettings;
class CaptureExclusionRegistry;
class FloatingPanel;
class FloatingToolkitView;
class QuilloraBorderlessWindowMovementController;
class Scheduler;
class UserDefaults;

// Owns the floating toolkit panel: it exists while "ShowFloatingToolkit" is on, opens where it
// was left (else 20 pixels inside the right edge and 60 above the bottom of the primary screen),
// follows the opacity setting, grows and shrinks with its content keeping its top-right corner,
// is kept out of every capture while shown, and is hidden and restored by the hot key. A move
// by the user (a drag) or by the window manager pulls it against a near edge and remembers it;
// the controller's own placing never does. Interface thread.
class FloatingPanelController : public QObject {
  Q_OBJECT
 public:
  static FloatingPanelController& shared();
  FloatingPanelController(AppSettings& settings, UserDefaults& defaults,
                          QuilloraBorderlessWindowMovementController& mover, CaptureExclusionRegistry& exclusions,
                          Scheduler& scheduler, QObject* parent = nullptr);
  ~FloatingPanelController() override;

  // Installed by the start-up wiring before setUp.
  void setDoors(FloatingToolkitDoors doors) { m_doors = std::move(doors); }
  // Once at start-up: shows the panel when the setting is on, then follows the settings.
  void setUp();
  void toggleVisibilityFromHotkey();
  // The recording state changed: the bar redraws its record button and screenshot menu.
  void recordingStateChanged();

  FloatingPanel* panel() const;
  FloatingToolkitView* view() const;
  FloatingPanelPositionStore& positionStore() { return m_positionStore; }
  bool isTemporarilyHidden() const { return m_isTemporarilyHidden; }
  quint32 cachedPanelWindowNumber() const { return m_cachedPanelWindowNumber; }
  bool cachedPanelIsVisible() const { return m_cachedPanelIsVisible; }

  // The screens as the position rules see them.
  static QList<FloatingPanelScreen> currentScreens();

 private:
  void createAndShowPanel();
  void destroyPanel();
  void orderFront();
  void orderOut();
  void applyMeasuredContentSize();
  void refreshCachedPanelState();
  void placeAt(const QPoint& origin);
  void notePlacedOrigin(const QPoint& origin);
  void userMoved();
  void dragActiveChanged(bool active);

  AppSettings& m_settings;
  QuilloraBorderlessWindowMovementController& m_mover;
  CaptureExclusionRegistry& m_exclusions;
  Scheduler& m_scheduler;
  FloatingPanelPositionStore m_positionStore;
  FloatingToolkitDoors m_doors;
  QPointer<FloatingPanel> m_panel;
  QPointer<FloatingToolkitView> m_view;
  QPointer<QPropertyAnimation> m_resize;
  bool m_isSetUp = false;
  bool m_isTemporarilyHidden = false;
  bool m_dragging = false;
  std::optional<bool> m_previousCollapsibleMode;
  std::optional<QSizeF> m_lastMeasuredSize;
  // Where the controller recently put the panel itself: the window system reports those moves
  // later, sometimes after the next placement.
  QList<QPoint> m_placedOrigins;
  quint32 m_cachedPanelWindowNumber = 0;
  bool m_cachedPanelIsVisible = false;
  quint32 m_registeredWindow = 0;
};
