#pragma once

#include "recording/overlays/overlay_screen_layout.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <optional>

class AppSettings;
class CaptureExclusionRegistry;
class MultiRegionSessionPanelModel;
class QuilloraBorderlessWindowMovementController;
class UserDefaults;

// The small floating panel of a multi-region session: how many regions the session asks for, how
// many are drawn, which comes next, the regions drawn so far with their display and size, and
// "Starting recording…" once the last is drawn. Informational; the user can only move it (by its
// header). Unmanaged, above the selection windows, left out of every capture.
class MultiRegionSessionPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kIdentifier = "MultiRegionSessionPanel";
  static constexpr int kWidth = 260;
  static constexpr int kHeight = 420;

  MultiRegionSessionPanel(MultiRegionSessionPanelModel* model, AppSettings& settings);
  QWidget* header() const { return m_header; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<MultiRegionSessionPanelModel> m_model;
  AppSettings& m_settings;
  QWidget* m_header = nullptr;
};

// Owns the one session panel: shows a new panel for a model (at the saved origin, else 24 px from
// the left edge of the screen under the pointer, centred vertically), hides it, and keeps its
// origin under "QuilloraMultiRegionSessionPanelOriginX"/"...OriginY" (top-left, global).
class MultiRegionSessionPanelController : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kOriginXKey = "QuilloraMultiRegionSessionPanelOriginX";
  static constexpr const char* kOriginYKey = "QuilloraMultiRegionSessionPanelOriginY";

  struct Services {
    AppSettings* settings = nullptr;
    UserDefaults* defaults = nullptr;
    CaptureExclusionRegistry* exclusions = nullptr;
    QuilloraBorderlessWindowMovementController* mover = nullptr;
    std::function<OverlayScreenLayout()> screens = &OverlayScreenLayout::current;
    std::function<QPointF()> pointer;
  };

  static MultiRegionSessionPanelController& shared();
  explicit MultiRegionSessionPanelController(Services services, QObject* parent = nullptr);
  ~MultiRegionSessionPanelController() override;

  void show(MultiRegionSessionPanelModel* model);
  void hide();
  MultiRegionSessionPanel* panel() const { return m_panel; }
  // Told true while the user drags the panel, false when the drag ends.
  void setDragActiveHandler(std::function<void(bool)> handler) { m_dragActive = std::move(handler); }

  // Placement rules (global coordinates, y down).
  static QPointF clampedOrigin(const QPointF& origin, const QSizeF& size, const OverlayScreenLayout& screens);
  static bool isReachableOnScreen(const QPointF& origin, const QSizeF& size, const OverlayScreenLayout& screens);
  static std::optional<QPointF> defaultOrigin(const QPointF& pointer, const QSizeF& size, const OverlayScreenLayout& screens);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool restoreSavedPosition();
  void placeAtDefaultPosition();
  void savePosition();

  Services m_services;
  QPointer<MultiRegionSessionPanel> m_panel;
  QPointer<MultiRegionSessionPanelModel> m_panelModel;
  std::function<void(bool)> m_dragActive;
};
