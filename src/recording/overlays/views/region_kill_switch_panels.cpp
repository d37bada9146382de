#include "recording/overlays/views/region_kill_switch_panels.h"

#include "colour_vision/colour_vision_mapping.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/display_helpers.h"
#include "platform/desktop/x11_application_connection.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "recording/manager/recording_manager.h"
#include "recording/manager/recording_orchestrator.h"
#include "recording/manager/region_capture_session_snapshot.h"
#include "recording/overlays/mobility_core_recording_overlay_controller.h"
#include "recording/overlays/views/floating_overlay_window.h"
#include "recording/overlays/views/mobility_core_region_selector.h"
#include "recording/overlays/views/multi_region_overlay_coordinator.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>

namespace {

constexpr int kKillSwitchButtonSide = 46;

QString killSwitchKey(const char* axis, quint32 displayID) {
  return QStringLiteral("RegionKillSwitchOrigin%1_%2").arg(QLatin1String(axis)).arg(displayID);
}

void closeControlBarForRegionTarget() {
  MobilityCoreRecordingOverlayController& bar = MobilityCoreRecordingOverlayController::shared();
  ++bar.overlayPresentationGeneration;
  bar.hide();
}

}  // namespace

// ---- button -------------------------------------------------------------------------------------

RegionKillSwitchButton::RegionKillSwitchButton(AppSettings& settings, std::function<void()> onStop, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_onStop(std::move(onStop)) {
  setFixedSize(kKillSwitchButtonSide, kKillSwitchButtonSide);
  setToolTip(QStringLiteral("Cancel all region captures"));
  setAccessibleName(QStringLiteral("Cancel all region captures"));
  setAccessibleDescription(QStringLiteral("Stops all active region and multi-region screen recordings immediately"));
  setCursor(Qt::PointingHandCursor);
  m_pulse = new QVariantAnimation(this);
  m_pulse->setStartValue(0.0);
  m_pulse->setEndValue(1.0);
  m_pulse->setDuration(800);
  m_pulse->setEasingCurve(QEasingCurve::InOutSine);
  // Forth and back forever.
  connect(m_pulse, &QVariantAnimation::finished, m_pulse, [this] {
    m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                              : QAbstractAnimation::Forward);
    m_pulse->start();
  });
  connect(m_pulse, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  m_pulse->start();
  connect(&RegionKillSwitchState::shared(), &RegionKillSwitchState::isStoppingChanged, this, qOverload<>(&QWidget::update));
}

QColor RegionKillSwitchButton::accentColor() const {
  const ThemedRoot* root = ThemedRoot::of(this);
  const QuilloraUITheme theme = root ? root->theme() : m_settings.uiThemeCase();
  const ColorScheme scheme = root ? root->colorScheme() : ThemeSystemColors::systemScheme();
  const QuilloraUIThemeDefinition definition = QuilloraUIThemes::definition(theme, scheme);
  if (definition.effects.settingsIconMode == QuilloraSettingsIconMode::essential) return definition.colors.secondaryText;
  if (m_settings.redGreenColorblindModeEnabled()) return colorblindAdjustedColor(SystemColors::pink());
  return QColor::fromRgbF(1.0f, 0.15f, 0.22f);
}

void RegionKillSwitchButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool stopping = RegionKillSwitchState::shared().isStopping();
  painter.setOpacity(stopping ? 0.65 : 1.0);
  const QColor accent = accentColor();
  const double pulse = m_pulse->currentValue().toDouble();
  const QRectF bounds(rect());
  QColor fill = accent;
  fill.setAlphaF(float(0.06 + 0.04 * pulse));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawEllipse(bounds);

  QColor ring = accent;
  ring.setAlphaF(float(0.38 + 0.17 * pulse));
  QPen ringPen(ring, 1.5 + 0.5 * pulse);
  if (pulse < 0.5) ringPen.setDashPattern({4 / ringPen.widthF(), 3 / ringPen.widthF()});
  painter.setPen(ringPen);
  painter.setBrush(Qt::NoBrush);
  const double ringSide = 42 * (1.0 + 0.05 * pulse);
  painter.drawEllipse(QRectF(bounds.center() - QPointF(ringSide / 2, ringSide / 2), QSizeF(ringSide, ringSide)));

  if (stopping) {
    painter.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(bounds.center() - QPointF(8, 8), QSizeF(16, 16)), int(pulse * 360 * 16), 270 * 16);
    return;
  }
  // The power symbol, with a soft glow of the accent beneath it.
  QPainterPath symbol;
  const QPointF c = bounds.center();
  const QRectF circle(c - QPointF(9, 8), QSizeF(18, 18));
  symbol.arcMoveTo(circle, 60);
  symbol.arcTo(circle, 60, -300);
  symbol.moveTo(c + QPointF(0, -11));
  symbol.lineTo(c + QPointF(0, 0));
  for (const auto& [opacity, width] : {std::pair{0.3, 10.0}, {0.55, 6.0}, {0.8, 3.5}}) {
    QColor glow = accent;
    glow.setAlphaF(float(opacity * 0.35));
    painter.setPen(QPen(glow, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(symbol);
  }
  painter.setPen(QPen(accent, 2.4, Qt::SolidLine, Qt::RoundCap));
  painter.drawPath(symbol);
}

void RegionKillSwitchButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || RegionKillSwitchState::shared().isStopping()) return;
  if (m_onStop) m_onStop();
}

// ---- panel --------------------------------------------------------------------------------------

RegionKillSwitchPanel::RegionKillSwitchPanel(quint32 displayID, AppSettings& settings,
                                             CaptureExclusionRegistry& exclusions, std::function<void()> onStop)
    : m_displayID(displayID) {
  FloatingOverlayWindow::Options options;
  options.exclusionKind = CaptureExclusionKind::killSwitch;
  FloatingOverlayWindow::configure(this, QString::fromLatin1(kIdentifier), exclusions, options);
  setWindowTitle(QString::fromLatin1(kIdentifier));
  // Unmanaged, so it stands above the selection windows and is never framed or focused.
  setWindowFlag(Qt::X11BypassWindowManagerHint, true);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(int(RegionKillSwitchPolicy::kPanelSide), int(RegionKillSwitchPolicy::kPanelSide));
  m_button = new RegionKillSwitchButton(settings, std::move(onStop), this);
  m_button->move(6, 6);
  // Without a compositing manager the transparent corners are black: a square over the screen the
  // user is choosing from. The window is cut to the button's round instead.
  if (QGuiApplication::platformName() == QLatin1String("xcb") && !X11ApplicationConnection::compositingManagerRunning())
    setMask(QRegion(m_button->geometry(), QRegion::Ellipse));
  ThemedRoot::install(this, settings);
}

// ---- presenter ----------------------------------------------------------------------------------

RegionKillSwitchPanels& RegionKillSwitchPanels::shared() {
  static RegionKillSwitchPanels* instance = [] {
    Services s;
    s.settings = &AppSettings::shared();
    s.center = &NotificationCenter::defaultCenter();
    s.defaults = &UserDefaults::standard();
    s.exclusions = &CaptureExclusionRegistry::shared();
    s.screens = [] {
      QList<Screen> screens;
      for (QScreen* screen : QGuiApplication::screens())
        screens.append({displayID(screen), QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
      return screens;
    };
    s.context = [] {
      RegionKillSwitchPolicy::Context c;
      AppSettings& settings = AppSettings::shared();
      RecordingManager& manager = RecordingManager::shared();
      MobilityCoreRegionSelector& selector = MobilityCoreRegionSelector::shared();
      c.recordingTarget = settings.recordingTarget();
      c.recordingEngine = settings.recordingEngine();
      c.isRecording = manager.isRecording();
      c.engineState = manager.mobilityCoreState();
      c.isSelectionActive = selector.isSelectionActive();
      c.isMultiRegionSelectionActive = selector.isMultiRegionSessionActive();
      c.pendingTargets = RecordingOrchestrator::shared().pendingTargets();
      return c;
    };
    s.selectionDisplayIDs = [] { return MobilityCoreRegionSelector::shared().selectionDisplayIDs(); };
    s.cancelActiveSelection = [] {
      MobilityCoreRegionSelector::shared().cancelMultiRegionSelection();
      MultiRegionOverlayCoordinator::shared().endSession();
    };
    s.stopRecording = [] { RecordingManager::shared().stopRecording(); };
    s.hideControlBar = &closeControlBarForRegionTarget;
    auto* panels = new RegionKillSwitchPanels(std::move(s));
    RegionKillSwitchPresenter::shared().setPresentation(panels);
    return panels;
  }();
  return *instance;
}

RegionKillSwitchPanels::RegionKillSwitchPanels(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_observers(*m_services.center) {
  QPointer<RegionKillSwitchPanels> self(this);
  m_observers.add(QStringLiteral("MobilityCoreStateChanged"), [self](const Notification& notification) {
    if (self) self->handleEngineState(notification);
  });
  for (const char* name : {"RecordingStateChanged", "RecordingConfigChanged"})
    m_observers.add(QString::fromLatin1(name), [self](const Notification&) {
      if (self) self->update();
    });
  watchScreens();
}

RegionKillSwitchPanels::~RegionKillSwitchPanels() {
  if (RegionKillSwitchPresenter::shared().presentation() == this) RegionKillSwitchPresenter::shared().setPresentation(nullptr);
  for (const auto& panel : std::as_const(m_panels)) delete panel.data();
  for (const auto& panel : std::as_const(m_fadingPanels)) delete panel.data();
}

void RegionKillSwitchPanels::watchScreens() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return;
  auto follow = [this](QScreen* screen) {
    connect(screen, &QScreen::availableGeometryChanged, this, &RegionKillSwitchPanels::handleScreensChanged);
    connect(screen, &QScreen::geometryChanged, this, &RegionKillSwitchPanels::handleScreensChanged);
  };
  for (QScreen* screen : QGuiApplication::screens()) follow(screen);
  connect(app, &QGuiApplication::screenAdded, this, [this, follow](QScreen* screen) {
    follow(screen);
    handleScreensChanged();
  });
  connect(app, &QGuiApplication::screenRemoved, this, &RegionKillSwitchPanels::handleScreensChanged);
}

void RegionKillSwitchPanels::handleEngineState(const Notification& notification) {
  if (notification.object.metaType() != QMetaType::fromType<MobilityCoreState>()) return update();
  switch (notification.object.value<MobilityCoreState>()) {
    case MobilityCoreState::ready: return;
    case MobilityCoreState::recording:
    case MobilityCoreState::paused: return update();
    case MobilityCoreState::idle:
    case MobilityCoreState::stopping:
    case MobilityCoreState::finalizing:
      m_stopInProgress = false;
      RegionKillSwitchState::shared().setStopping(false);
      RegionCaptureSessionSnapshot::shared().displayIDs.clear();
      removeAllPanels();
      publishVisibility();
      return;
  }
}

void RegionKillSwitchPanels::update() {
  const RegionKillSwitchPolicy::Context context = m_services.context();
  if (RegionKillSwitchPolicy::isRegionTarget(context.recordingTarget) && m_services.hideControlBar)
    m_services.hideControlBar();
  const QList<quint32> ids =
      RegionKillSwitchPolicy::shouldShowKillSwitch(context)
          ? RegionKillSwitchPolicy::targetDisplayIDs(
                context, m_services.selectionDisplayIDs ? m_services.selectionDisplayIDs() : QList<quint32>{},
                RegionCaptureSessionSnapshot::shared().displayIDs)
          : QList<quint32>{};
  if (ids.isEmpty()) {
    removeAllPanels();
    publishVisibility();
    return;
  }
  for (quint32 id : m_panels.keys())
    if (!ids.contains(id)) removePanel(id);
  for (quint32 id : ids) showPanel(id, !m_panels.contains(id));
  publishVisibility();
}

std::optional<RegionKillSwitchPanels::Screen> RegionKillSwitchPanels::screenFor(quint32 displayID) const {
  for (const Screen& screen : m_services.screens())
    if (screen.displayID == displayID) return screen;
  return std::nullopt;
}

QRect RegionKillSwitchPanels::panelFrame(const Screen& screen) const {
  const std::optional<QPointF> stored = storedOrigin(*m_services.defaults, screen.displayID);
  const QPointF origin = stored ? RegionKillSwitchPolicy::clampedPanelOrigin(*stored, screen.visibleFrame)
                                : RegionKillSwitchPolicy::defaultPanelOrigin(screen.visibleFrame);
  const int side = int(RegionKillSwitchPolicy::kPanelSide);
  return QRect(qRound(origin.x()), qRound(origin.y()), side, side);
}

void RegionKillSwitchPanels::showPanel(quint32 displayID, bool animated) {
  const std::optional<Screen> screen = screenFor(displayID);
  if (!screen) return;
  QPointer<RegionKillSwitchPanel> panel = m_panels.value(displayID);
  if (panel && panel->isVisible()) return publishVisibility();
  if (!panel) {
    QPointer<RegionKillSwitchPanels> self(this);
    panel = new RegionKillSwitchPanel(displayID, *m_services.settings, *m_services.exclusions, [self] {
      if (self) self->cancelAllRegionCaptures();
    });
    m_panels.insert(displayID, panel);
  }
  panel->setGeometry(panelFrame(*screen));
  if (animated) {
    panel->setWindowOpacity(0.0);
    auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
    fade->setDuration(150);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
  } else {
    panel->setWindowOpacity(1.0);
  }
  panel->show();
  panel->raise();
  publishVisibility();
  // The id of a window only just shown is counted once it is mapped.
  QPointer<RegionKillSwitchPanels> self(this);
  QTimer::singleShot(100, this, [self] {
    if (self) self->publishVisibility();
  });
}

void RegionKillSwitchPanels::removePanel(quint32 displayID) {
  QPointer<RegionKillSwitchPanel> panel = m_panels.take(displayID);
  if (!panel) return;
  m_fadingPanels.removeAll(nullptr);
  m_fadingPanels << panel;
  auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
  fade->setDuration(120);
  fade->setEasingCurve(QEasingCurve::InCubic);
  fade->setEndValue(0.0);
  QPointer<RegionKillSwitchPanels> self(this);
  connect(fade, &QPropertyAnimation::finished, panel, [self, panel] {
    if (!panel) return;
    panel->hide();
    panel->deleteLater();
    if (self) self->publishVisibility();
  });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void RegionKillSwitchPanels::removeAllPanels() {
  for (quint32 id : m_panels.keys()) removePanel(id);
}

void RegionKillSwitchPanels::handleScreensChanged() {
  const RegionKillSwitchPolicy::Context context = m_services.context();
  if (!RegionKillSwitchPolicy::shouldShowKillSwitch(context)) return;
  const QList<quint32> ids = RegionKillSwitchPolicy::targetDisplayIDs(
      context, m_services.selectionDisplayIDs ? m_services.selectionDisplayIDs() : QList<quint32>{},
      RegionCaptureSessionSnapshot::shared().displayIDs);
  for (quint32 id : ids)
    if (RegionKillSwitchPanel* panel = m_panels.value(id))
      if (const std::optional<Screen> screen = screenFor(id)) panel->setGeometry(panelFrame(*screen));
}

void RegionKillSwitchPanels::bringVisiblePanelsToFront() {
  for (const auto& panel : std::as_const(m_panels))
    if (panel && panel->isVisible()) panel->raise();
}

void RegionKillSwitchPanels::publishVisibility() {
  QList<quint32> numbers;
  // The same ids the panels hold in the capture exclusions while shown.
  for (const auto& panel : std::as_const(m_panels))
    if (panel && panel->isVisible() && panel->winId() != 0) numbers << quint32(panel->winId());
  m_visibleWindowNumbers = numbers;
  m_services.center->post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

std::optional<QPointF> RegionKillSwitchPanels::storedOrigin(const UserDefaults& defaults, quint32 displayID) {
  const std::optional<double> x = defaults.doubleValue(killSwitchKey("X", displayID));
  if (!x) return std::nullopt;
  return QPointF(*x, defaults.doubleOr(killSwitchKey("Y", displayID), 0));
}

void RegionKillSwitchPanels::saveOrigin(UserDefaults& defaults, quint32 displayID, const QPointF& origin) {
  defaults.set(killSwitchKey("X", displayID), origin.x());
  defaults.set(killSwitchKey("Y", displayID), origin.y());
}

void RegionKillSwitchPanels::cancelAllRegionCaptures() {
  if (m_stopInProgress) return;
  const RegionKillSwitchPolicy::Context context = m_services.context();
  if (context.isSelectionActive || context.isMultiRegionSelectionActive) {
    qlog(QStringLiteral("🛑 RegionKillSwitch: Cancelling the region selection"));
    if (m_services.cancelActiveSelection) m_services.cancelActiveSelection();
    update();
    return;
  }
  if (!context.isRecording ||
      (context.engineState != MobilityCoreState::recording && context.engineState != MobilityCoreState::paused))
    return;
  qlog(QStringLiteral("🛑 RegionKillSwitch: Stopping all region captures"));
  m_stopInProgress = true;
  RegionKillSwitchState::shared().setStopping(true);
  if (m_services.stopRecording) m_services.stopRecording();
  if (m_services.cancelActiveSelection) m_services.cancelActiveSelection();
  m_services.center->post(QStringLiteral("MobilityCoreRecordingOverlayCleared"));
  if (m_services.hideControlBar) m_services.hideControlBar();
  RegionCaptureSessionSnapshot::shared().displayIDs.clear();
}
