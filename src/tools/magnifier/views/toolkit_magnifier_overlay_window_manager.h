#pragma once

#include "tools/magnifier/toolkit_magnifier_screens.h"
#include "tools/magnifier/toolkit_magnifier_state.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <optional>

class AppSettings;
class ToolkitMagnifierOverlayWindow;

// Exactly one overlay window per display: shown and hidden together, following display changes
// (a display that comes while the overlay is shown gets its window at once), the lens drawn on
// the display under its centre and hidden on the others. While shown, the windows are in the
// capture-exclusion registry, so that no capture of the application shows them.
class ToolkitMagnifierOverlayWindowManager : public QObject {
  Q_OBJECT
 public:
  ToolkitMagnifierOverlayWindowManager(ToolkitMagnifierScreens& screens, AppSettings& settings,
                                       QObject* parent = nullptr);
  ~ToolkitMagnifierOverlayWindowManager() override;

  void showAll();
  void hideAll();
  void syncSurfaces();
  // The overlay window of the display under the point.
  std::optional<quint32> overlayWindowNumber(const QPointF& at) const;
  void update(const QImage& image, const ToolkitMagnifierState& state, const QPointF& center);
  void setCompositingAvailable(bool available);

  static bool isOverlayVisible();
  static QList<qint64> visibleWindowNumbers();

  ToolkitMagnifierOverlayWindow* surface(quint32 displayID) const { return m_surfaces.value(displayID); }
  QList<quint32> surfaceIDs() const { return m_surfaces.keys(); }

 private:
  void publish();
  void applyMapping(ToolkitMagnifierOverlayWindow* window);

  ToolkitMagnifierScreens& m_screens;
  AppSettings& m_settings;
  QMap<quint32, ToolkitMagnifierOverlayWindow*> m_surfaces;
  bool m_visible = false;
  std::optional<bool> m_compositing;  // none until the desktop has told
  QList<quint32> m_registered;
  bool m_toldNoCompositing = false;
};
