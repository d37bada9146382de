#include "tools/magnifier/toolkit_magnifier_state.h"

#include "platform/foundation/scheduler.h"

#include <cmath>

namespace ToolkitMagnifierShapes {

const QList<ToolkitMagnifierShape>& allCases() {
  static const QList<ToolkitMagnifierShape> cases{ToolkitMagnifierShape::circle, ToolkitMagnifierShape::roundedRectangle,
                                                  ToolkitMagnifierShape::square};
  return cases;
}

QString rawValue(ToolkitMagnifierShape shape) {
  switch (shape) {
    case ToolkitMagnifierShape::roundedRectangle: return QStringLiteral("rounded_rectangle");
    case ToolkitMagnifierShape::square: return QStringLiteral("square");
    case ToolkitMagnifierShape::circle: break;
  }
  return QStringLiteral("circle");
}

QString label(ToolkitMagnifierShape shape) {
  switch (shape) {
    case ToolkitMagnifierShape::roundedRectangle: return QStringLiteral("Rounded Rectangle");
    case ToolkitMagnifierShape::square: return QStringLiteral("Square");
    case ToolkitMagnifierShape::circle: break;
  }
  return QStringLiteral("Circle");
}

std::optional<ToolkitMagnifierShape> fromRawValue(const QString& raw) {
  for (ToolkitMagnifierShape shape : allCases())
    if (rawValue(shape) == raw) return shape;
  return std::nullopt;
}

ToolkitMagnifierShape fromStoredValue(const QString& stored) {
  const QString lower = stored.toLower();
  if (lower == QLatin1String("rounded_rectangle") || lower == QLatin1String("roundedrectangle"))
    return ToolkitMagnifierShape::roundedRectangle;
  if (lower == QLatin1String("square")) return ToolkitMagnifierShape::square;
  return ToolkitMagnifierShape::circle;
}

}  // namespace ToolkitMagnifierShapes

namespace ToolkitMagnifierOutlineColors {

const QList<ToolkitMagnifierOutlineColor>& allCases() {
  static const QList<ToolkitMagnifierOutlineColor> cases{ToolkitMagnifierOutlineColor::orange,
                                                         ToolkitMagnifierOutlineColor::blue};
  return cases;
}

QString rawValue(ToolkitMagnifierOutlineColor color) {
  return color == ToolkitMagnifierOutlineColor::blue ? QStringLiteral("blue") : QStringLiteral("orange");
}

QString label(ToolkitMagnifierOutlineColor color) {
  return color == ToolkitMagnifierOutlineColor::blue ? QStringLiteral("Blue") : QStringLiteral("Orange");
}

std::optional<ToolkitMagnifierOutlineColor> fromRawValue(const QString& raw) {
  for (ToolkitMagnifierOutlineColor color : allCases())
    if (rawValue(color) == raw) return color;
  return std::nullopt;
}

ToolkitMagnifierOutlineColor fromStoredValue(const QString& stored) {
  return stored.toLower() == QLatin1String("blue") ? ToolkitMagnifierOutlineColor::blue
                                                   : ToolkitMagnifierOutlineColor::orange;
}

}  // namespace ToolkitMagnifierOutlineColors

ToolkitMagnifierState& ToolkitMagnifierState::shared() {
  static ToolkitMagnifierState* state = new ToolkitMagnifierState(AppSettings::shared(), Scheduler::main());
  return *state;
}

double ToolkitMagnifierState::clamp(double value, double low, double high) {
  if (std::isnan(value)) return low;
  return value > high ? high : (value < low ? low : value);
}

ToolkitMagnifierState::ToolkitMagnifierState(AppSettings& settings, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_settings(&settings), m_scheduler(scheduler) {
  // Taken as they stand, without writing anything back.
  m_zoomLevel = clamp(settings.toolkitMagnifierZoomLevel(), 1.5, 5.0);
  m_size = clamp(settings.toolkitMagnifierSize(), 120, 520);
  m_shape = ToolkitMagnifierShapes::fromStoredValue(settings.toolkitMagnifierLensShape());
  m_outlineColor = ToolkitMagnifierOutlineColors::fromStoredValue(settings.toolkitMagnifierOutlineColor());
  m_focusModeEnabled = settings.toolkitMagnifierFocusModeEnabled();
  m_dimIntensity = clamp(settings.toolkitMagnifierDimIntensity(), 0, 0.8);
  m_position = QPointF(settings.toolkitMagnifierFixedPositionX(), settings.toolkitMagnifierFixedPositionY());
  m_edgeSoftness = clamp(settings.toolkitMagnifierEdgeSoftness(), 0, 1);
  connect(&settings, &AppSettings::settingChanged, this, &ToolkitMagnifierState::reloadSetting);
}

template <class F>
void ToolkitMagnifierState::writingBack(F&& write) {
  if (!m_settings) return;
  const bool outer = m_writingBack;
  m_writingBack = true;
  write(*m_settings);
  m_writingBack = outer;
}

void ToolkitMagnifierState::assignClamped(double& field, double value, double low, double high,
                                          void (ToolkitMagnifierState::*notify)(double), Store store) {
  field = value;
  emit(this->*notify)(value);
  emit lookChanged();
  const double clamped = clamp(value, low, high);
  if (std::isnan(value) || clamped != value) {
    assignClamped(field, clamped, low, high, notify, store);
    return;
  }
  writingBack([&](AppSettings& s) { (s.*store)(value); });
}

void ToolkitMagnifierState::setEnabled(bool enabled) {
  m_isEnabled = enabled;
  emit isEnabledChanged(enabled);
  writingBack([&](AppSettings& s) { s.setToolkitMagnifierIsEnabled(enabled); });
}

void ToolkitMagnifierState::setZoomLevel(double zoom) {
  assignClamped(m_zoomLevel, zoom, 1.5, 5.0, &ToolkitMagnifierState::zoomLevelChanged,
                &AppSettings::setToolkitMagnifierZoomLevel);
}

void ToolkitMagnifierState::setSize(double size) {
  assignClamped(m_size, size, 120, 520, &ToolkitMagnifierState::sizeChanged, &AppSettings::setToolkitMagnifierSize);
}

void ToolkitMagnifierState::setDimIntensity(double intensity) {
  assignClamped(m_dimIntensity, intensity, 0, 0.8, &ToolkitMagnifierState::dimIntensityChanged,
                &AppSettings::setToolkitMagnifierDimIntensity);
}

void ToolkitMagnifierState::setEdgeSoftness(double softness) {
  assignClamped(m_edgeSoftness, softness, 0, 1, &ToolkitMagnifierState::edgeSoftnessChanged,
                &AppSettings::setToolkitMagnifierEdgeSoftness);
}

// Shape and colour reach the settings on a later turn of the main thread, in the order chosen,
// so that the last choice wins.
void ToolkitMagnifierState::setShape(ToolkitMagnifierShape shape) {
  m_shape = shape;
  emit shapeChanged(shape);
  emit lookChanged();
  QPointer<ToolkitMagnifierState> self(this);
  const QString raw = ToolkitMagnifierShapes::rawValue(shape);
  m_scheduler.async([self, raw] {
    if (self) self->writingBack([&](AppSettings& s) { s.setToolkitMagnifierLensShape(raw); });
  });
}

void ToolkitMagnifierState::setOutlineColor(ToolkitMagnifierOutlineColor color) {
  m_outlineColor = color;
  emit outlineColorChanged(color);
  emit lookChanged();
  QPointer<ToolkitMagnifierState> self(this);
  const QString raw = ToolkitMagnifierOutlineColors::rawValue(color);
  m_scheduler.async([self, raw] {
    if (self) self->writingBack([&](AppSettings& s) { s.setToolkitMagnifierOutlineColor(raw); });
  });
}

// Through the settings object, under its own key, so that the object (which an export reads)
// never goes stale.
void ToolkitMagnifierState::setFocusModeEnabled(bool enabled) {
  m_focusModeEnabled = enabled;
  emit focusModeEnabledChanged(enabled);
  emit lookChanged();
  writingBack([&](AppSettings& s) { s.setToolkitMagnifierFocusModeEnabled(enabled); });
}

void ToolkitMagnifierState::setTrackingMode(const ToolkitMagnifierTrackingMode& mode) {
  m_trackingMode = mode;
  emit trackingModeChanged(mode);
  emit lookChanged();
}

void ToolkitMagnifierState::setPosition(const QPointF& position) {
  m_position = position;
  emit positionChanged(position);
  writingBack([&](AppSettings& s) {
    s.setToolkitMagnifierFixedPositionX(position.x());
    s.setToolkitMagnifierFixedPositionY(position.y());
  });
}

void ToolkitMagnifierState::zoomIn(double step) { setZoomLevel(clamp(m_zoomLevel + step, 1.5, 5.0)); }

void ToolkitMagnifierState::zoomOut(double step) { setZoomLevel(clamp(m_zoomLevel - step, 1.5, 5.0)); }

void ToolkitMagnifierState::toggleFocusMode() { setFocusModeEnabled(!m_focusModeEnabled); }

void ToolkitMagnifierState::setFrozen(bool frozen) {
  if (!m_isEnabled || frozen == m_trackingMode.frozen) return;
  if (!frozen) {
    setTrackingMode(ToolkitMagnifierTrackingMode::followingCursor());
    return;
  }
  const QPointF center = sessionLensCenter;
  setTrackingMode(ToolkitMagnifierTrackingMode::frozenAt({center, sessionLensDisplayID}));
  setPosition(center);  // writes both fixed-position settings, x first
}

// A change made elsewhere (a factory reset, an import, the settings probe) reaches the lens at
// once; our own write-backs come through here too and are let pass.
void ToolkitMagnifierState::reloadSetting(SettingId id) {
  if (m_writingBack || !m_settings) return;
  AppSettings& s = *m_settings;
  auto reload = [this](double& field, double value, void (ToolkitMagnifierState::*notify)(double)) {
    if (field == value) return;
    field = value;
    emit(this->*notify)(value);
    emit lookChanged();
  };
  switch (id) {
    case SettingId::toolkitMagnifierZoomLevel:
      reload(m_zoomLevel, clamp(s.toolkitMagnifierZoomLevel(), 1.5, 5.0), &ToolkitMagnifierState::zoomLevelChanged);
      break;
    case SettingId::toolkitMagnifierSize:
      reload(m_size, clamp(s.toolkitMagnifierSize(), 120, 520), &ToolkitMagnifierState::sizeChanged);
      break;
    case SettingId::toolkitMagnifierDimIntensity:
      reload(m_dimIntensity, clamp(s.toolkitMagnifierDimIntensity(), 0, 0.8), &ToolkitMagnifierState::dimIntensityChanged);
      break;
    case SettingId::toolkitMagnifierEdgeSoftness:
      reload(m_edgeSoftness, clamp(s.toolkitMagnifierEdgeSoftness(), 0, 1), &ToolkitMagnifierState::edgeSoftnessChanged);
      break;
    case SettingId::toolkitMagnifierLensShape: {
      const ToolkitMagnifierShape shape = ToolkitMagnifierShapes::fromStoredValue(s.toolkitMagnifierLensShape());
      if (shape == m_shape) break;
      m_shape = shape;
      emit shapeChanged(shape);
      emit lookChanged();
      break;
    }
    case SettingId::toolkitMagnifierOutlineColor: {
      const ToolkitMagnifierOutlineColor color =
          ToolkitMagnifierOutlineColors::fromStoredValue(s.toolkitMagnifierOutlineColor());
      if (color == m_outlineColor) break;
      m_outlineColor = color;
      emit outlineColorChanged(color);
      emit lookChanged();
      break;
    }
    case SettingId::toolkitMagnifierFocusModeEnabled:
      if (s.toolkitMagnifierFocusModeEnabled() == m_focusModeEnabled) break;
      m_focusModeEnabled = s.toolkitMagnifierFocusModeEnabled();
      emit focusModeEnabledChanged(m_focusModeEnabled);
      emit lookChanged();
      break;
    case SettingId::toolkitMagnifierFixedPositionX:
    case SettingId::toolkitMagnifierFixedPositionY: {
      const QPointF position(s.toolkitMagnifierFixedPositionX(), s.toolkitMagnifierFixedPositionY());
      if (position == m_position) break;
      m_position = position;
      emit positionChanged(position);
      break;
    }
    default:
      break;
  }
}
