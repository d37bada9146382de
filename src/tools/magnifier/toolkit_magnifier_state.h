#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <optional>

#include "settings/store/app_settings.h"

class Scheduler;

// The outline of the lens.
enum class ToolkitMagnifierShape { circle, roundedRectangle, square };
// The colour of the lens outline.
enum class ToolkitMagnifierOutlineColor { orange, blue };

namespace ToolkitMagnifierShapes {
const QList<ToolkitMagnifierShape>& allCases();
QString rawValue(ToolkitMagnifierShape shape);  // "circle", "rounded_rectangle", "square"
QString label(ToolkitMagnifierShape shape);     // "Circle", "Rounded Rectangle", "Square"
// Exactly a raw value, or nothing.
std::optional<ToolkitMagnifierShape> fromRawValue(const QString& raw);
// Lenient: any letter case, "roundedrectangle" too; anything else is a circle.
ToolkitMagnifierShape fromStoredValue(const QString& stored);
}  // namespace ToolkitMagnifierShapes

namespace ToolkitMagnifierOutlineColors {
const QList<ToolkitMagnifierOutlineColor>& allCases();
QString rawValue(ToolkitMagnifierOutlineColor color);  // "orange", "blue"
QString label(ToolkitMagnifierOutlineColor color);     // "Orange", "Blue"
std::optional<ToolkitMagnifierOutlineColor> fromRawValue(const QString& raw);
ToolkitMagnifierOutlineColor fromStoredValue(const QString& stored);  // blue in any case, else orange
}  // namespace ToolkitMagnifierOutlineColors

// Where a frozen lens stays: its centre in Qt's global coordinates and the display it was on
// (0: none known).
struct ToolkitMagnifierAnchor {
  QPointF center;
  quint32 displayID = 0;
  bool operator==(const ToolkitMagnifierAnchor& other) const {
    return center == other.center && displayID == other.displayID;
  }
};

// Following the pointer, or frozen at an anchor.
struct ToolkitMagnifierTrackingMode {
  bool frozen = false;
  ToolkitMagnifierAnchor anchor;  // meaningful only while frozen

  static ToolkitMagnifierTrackingMode followingCursor() { return {}; }
  static ToolkitMagnifierTrackingMode frozenAt(const ToolkitMagnifierAnchor& anchor) { return {true, anchor}; }
  bool operator==(const ToolkitMagnifierTrackingMode& other) const {
    return frozen == other.frozen && (!frozen || anchor == other.anchor);
  }
};

// The magnifier's one model: whether the lens shows, its zoom, size and look, focus dimming, and
// whether it follows the pointer. It starts from the settings object's magnifier settings and
// writes each later change back through it; a change of those settings made elsewhere (a
// factory reset, an import) reaches the live lens at once, clamped, without being written back.
// Main thread only. Every assignment is announced, an equal value included.
class ToolkitMagnifierState : public QObject {
  Q_OBJECT
 public:
  static ToolkitMagnifierState& shared();
  ToolkitMagnifierState(AppSettings& settings, Scheduler& scheduler, QObject* parent = nullptr);

  static double clamp(double value, double low, double high);  // not a number gives low

  bool isEnabled() const { return m_isEnabled; }
  double zoomLevel() const { return m_zoomLevel; }
  double size() const { return m_size; }
  ToolkitMagnifierShape shape() const { return m_shape; }
  ToolkitMagnifierOutlineColor outlineColor() const { return m_outlineColor; }
  bool focusModeEnabled() const { return m_focusModeEnabled; }
  double dimIntensity() const { return m_dimIntensity; }
  ToolkitMagnifierTrackingMode trackingMode() const { return m_trackingMode; }
  QPointF position() const { return m_position; }
  double edgeSoftness() const { return m_edgeSoftness; }
  AppSettings& appSettings() const { return *m_settings; }

  void setEnabled(bool enabled);
  void setZoomLevel(double zoom);      // 1.5 to 5.0
  void setSize(double size);           // 120 to 520
  void setShape(ToolkitMagnifierShape shape);
  void setOutlineColor(ToolkitMagnifierOutlineColor color);
  void setFocusModeEnabled(bool enabled);
  void setDimIntensity(double intensity);  // 0 to 0.8
  void setTrackingMode(const ToolkitMagnifierTrackingMode& mode);
  void setPosition(const QPointF& position);
  void setEdgeSoftness(double softness);  // 0 to 1

  void zoomIn(double step);
  void zoomOut(double step);
  void toggleFocusMode();
  // Freezes the lens where it was last placed, or lets it follow the pointer again; nothing
  // while the lens is hidden or already in the wanted mode.
  void setFrozen(bool frozen);

  // Where the overlay last placed the lens while shown; plain fields, nobody is told.
  QPointF sessionLensCenter;
  quint32 sessionLensDisplayID = 0;

 signals:
  void isEnabledChanged(bool enabled);
  void zoomLevelChanged(double zoom);
  void sizeChanged(double size);
  void shapeChanged(ToolkitMagnifierShape shape);
  void outlineColorChanged(ToolkitMagnifierOutlineColor color);
  void focusModeEnabledChanged(bool enabled);
  void dimIntensityChanged(double intensity);
  void trackingModeChanged(const ToolkitMagnifierTrackingMode& mode);
  void positionChanged(const QPointF& position);
  void edgeSoftnessChanged(double softness);
  // Any of zoom, size, shape, outline colour, focus mode, dim intensity, edge softness or
  // tracking mode was assigned: what the overlay draws may differ.
  void lookChanged();

 private:
  using Store = void (AppSettings::*)(const double&);
  void assignClamped(double& field, double value, double low, double high, void (ToolkitMagnifierState::*notify)(double),
                     Store store);
  void reloadSetting(SettingId id);
  template <class F>
  void writingBack(F&& write);

  QPointer<AppSettings> m_settings;
  Scheduler& m_scheduler;
  bool m_writingBack = false;

  bool m_isEnabled = false;
  double m_zoomLevel = 2.5;
  double m_size = 224;
  ToolkitMagnifierShape m_shape = ToolkitMagnifierShape::circle;
  ToolkitMagnifierOutlineColor m_outlineColor = ToolkitMagnifierOutlineColor::orange;
  bool m_focusModeEnabled = false;
  double m_dimIntensity = 0.45;
  ToolkitMagnifierTrackingMode m_trackingMode;
  QPointF m_position;
  double m_edgeSoftness = 0;
};

Q_DECLARE_METATYPE(ToolkitMagnifierTrackingMode)
