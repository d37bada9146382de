#include "camera_windows/camera_core_icon_manager.h"

#include "platform/desktop/status_item.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/settings_value_rules.h"
#include "settings/store/system_colors.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>

namespace {

constexpr int kCameraBadgeIntervalMs = 2000;
const QString kCameraIconColorKey = QStringLiteral("QuilloraIconColor");

CameraCoreIconManager::Services& installedCameraIconServices() {
  static CameraCoreIconManager::Services services;
  return services;
}

QImage cameraIconTinted(const QImage& symbol, const QColor& colour) {
  QImage tinted = symbol.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&tinted);
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.fillRect(tinted.rect(), colour);
  return tinted;
}

}  // namespace

const QString CameraCoreIconManager::recordingToolTip = QStringLiteral("Recording in progress");
const QString CameraCoreIconManager::pausedToolTip = QStringLiteral("Recording paused");
const QString CameraCoreIconManager::normalToolTip = QStringLiteral(
    "Quillora - Screenshots & Recording\n\n• Full Screen: Captures main display only\n• Focus Display: Choose a "
    "display to capture\n• Recording: Starts screen recording");
const QString CameraCoreIconManager::normalDescription = QStringLiteral("Quillora Screenshots and Recording");

CameraCoreIconManager::CameraCoreIconManager(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
  if (!m_services.center) m_services.center = &NotificationCenter::defaultCenter();
  if (!m_services.scheduler) m_services.scheduler = &Scheduler::main();
  loadIconColor();
  QPointer<CameraCoreIconManager> self(this);
  m_observerTokens.push_back(m_services.center->addObserver(QStringLiteral("RecordingStateChanged"), [self](const Notification& n) {
    if (!self || n.object.typeId() != QMetaType::Bool) return;
    if (n.object.toBool()) self->startBadgeRefreshTimer();
    else self->stopBadgeRefreshTimer();
  }));
  m_observerTokens.push_back(m_services.center->addObserver(QStringLiteral("CameraCoreRecordingPausedChanged"),
                                                            [self](const Notification&) {
                                                              if (self) self->updateRecordingBadge();
                                                            }));
}

CameraCoreIconManager::~CameraCoreIconManager() {
  for (quint64 token : m_observerTokens) m_services.center->removeObserver(token);
}

void CameraCoreIconManager::installServices(Services services) { installedCameraIconServices() = std::move(services); }

CameraCoreIconManager& CameraCoreIconManager::shared() {
  static auto* manager = new CameraCoreIconManager(installedCameraIconServices());
  return *manager;
}

void CameraCoreIconManager::loadIconColor() {
  UserDefaults& defaults = m_services.defaults ? *m_services.defaults : UserDefaults::standard();
  if (!defaults.hasStoredValue(kCameraIconColorKey)) {
    m_selectedIconColor = QColor::fromRgbF(1.0f, 0.98f, 0.98f, 1.0f);
    return;
  }
  const auto stored = defaults.stringValue(kCameraIconColorKey);
  if (const auto colour = stored ? SettingRules::colorFromText(*stored) : std::nullopt) m_selectedIconColor = colour;
  else qlog(QStringLiteral("❌ CameraCoreIconManager: Failed to load icon color: not a #RRGGBBAA colour"));
}

QColor CameraCoreIconManager::adjusted(const QColor& colour) const {
  return m_services.adjustForColourVision ? m_services.adjustForColourVision(colour) : colour;
}

CameraCoreIconManager::BadgeGeometry CameraCoreIconManager::badgeGeometry(const QSizeF& size) {
  const qreal w = size.width();
  const qreal m = std::min(size.width(), size.height());
  const qreal d = 0.28 * m;
  // In y-down terms the square's top edge sits one unit above the image, its right edge one
  // unit beyond it.
  const QRectF dot(w - d + 1, -1, d, d);
  const qreal barWidth = 0.22 * m;
  const qreal gap = 0.12 * m;
  const qreal left = dot.x() + d - (2 * barWidth + gap);
  return {dot, QRectF(left, dot.y(), barWidth, d), QRectF(left + barWidth + gap, dot.y(), barWidth, d)};
}

QImage CameraCoreIconManager::drawBadge(const QImage& symbol, bool paused, const QColor& fill) {
  QImage image = cameraIconTinted(symbol, Qt::white);
  const qreal scale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
  const BadgeGeometry geometry = badgeGeometry(QSizeF(image.width() / scale, image.height() / scale));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  if (paused) {
    painter.drawRect(geometry.leftBar);
    painter.drawRect(geometry.rightBar);
  } else {
    painter.drawEllipse(geometry.dot);
  }
  return image;
}

void CameraCoreIconManager::updateRecordingBadge() {
  StatusItem* item = m_services.statusItem ? m_services.statusItem() : nullptr;
  if (!item) {
    qlog(QStringLiteral("⚠️ CameraCoreIconManager: Cannot update badge - button not available"));
    return;
  }
  if (!m_services.recordingEngine || m_services.recordingEngine() != QLatin1String("cameracore") ||
      !m_services.isRecording || !m_services.isRecording()) {
    restoreNormalIcon();
    return;
  }
  const bool paused = m_services.isPaused && m_services.isPaused();
  const QImage symbol = m_services.cameraSymbol ? m_services.cameraSymbol() : QImage();
  if (symbol.isNull()) {
    stopBadgeRefreshTimer();
    return;
  }
  const QColor fill = adjusted(paused ? SystemColors::orange() : SystemColors::red());
  item->setImage(drawBadge(symbol, paused, fill),
                 paused ? QStringLiteral("Quillora — recording paused") : QStringLiteral("Quillora — recording in progress"));
  item->setToolTip(paused ? pausedToolTip : recordingToolTip);
  qlog(paused ? QStringLiteral("🟠 CameraCoreIconManager: Paused badge applied")
              : QStringLiteral("🔴 CameraCoreIconManager: Recording badge applied"));
  startBadgeRefreshTimer();
}

void CameraCoreIconManager::restoreNormalIcon() {
  StatusItem* item = m_services.statusItem ? m_services.statusItem() : nullptr;
  if (!item) return;
  const QImage symbol = m_services.cameraSymbol ? m_services.cameraSymbol() : QImage();
  if (symbol.isNull()) return;
  item->setImage(m_selectedIconColor ? cameraIconTinted(symbol, adjusted(*m_selectedIconColor)) : symbol, normalDescription);
  item->setToolTip(normalToolTip);
  qlog(QStringLiteral("🔵 CameraCoreIconManager: Normal icon restored"));
}

void CameraCoreIconManager::startBadgeRefreshTimer() {
  const quint64 generation = ++m_nextTimer;
  m_timerGeneration = generation;
  scheduleTick(generation);
}

void CameraCoreIconManager::scheduleTick(quint64 generation) {
  QPointer<CameraCoreIconManager> self(this);
  m_services.scheduler->after(kCameraBadgeIntervalMs, [self, generation] {
    if (!self || self->m_timerGeneration != generation) return;
    // Only a camera recording keeps the timer: another engine's recording has its own badge,
    // which a camera tick must not wipe.
    const bool cameraRecording = self->m_services.isRecording && self->m_services.isRecording() &&
                                 self->m_services.recordingEngine &&
                                 self->m_services.recordingEngine() == QLatin1String("cameracore");
    if (!cameraRecording) {
      self->stopBadgeRefreshTimer();
      return;
    }
    self->updateRecordingBadge();  // restarts the timer
  }, this);
}
