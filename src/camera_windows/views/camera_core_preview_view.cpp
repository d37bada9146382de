#include "camera_windows/views/camera_core_preview_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "camera/controller/camera_core_engine_recorder.h"
#include "camera/controller/camera_core_overlay_document_controller.h"
#include "camera/devices/camera_core_capture_status.h"
#include "camera/devices/camera_core_device_catalog.h"
#include "camera/engine/camera_core.h"
#include "camera/model/camera_core_sound_manager.h"
#include "camera/model/camera_status_text.h"
#include "camera/pipeline/camera_core_filter.h"
#include "camera/pipeline/views/camera_core_filtered_preview_view.h"
#include "camera_windows/camera_core_window_session.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings/store/settings_card_windows.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QString cameraCapsuleStyle(int horizontal, int vertical, int pointSize, const char* weight, double textOpacity,
                           bool outlined) {
  return QStringLiteral("QLabel { color: rgba(255,255,255,%1); background: rgba(0,0,0,140); border-radius: 10px;"
                        " padding: %2px %3px; font-size: %4pt; font-weight: %5; %6 }")
      .arg(int(textOpacity * 255))
      .arg(vertical)
      .arg(horizontal)
      .arg(pointSize)
      .arg(QLatin1String(weight))
      .arg(outlined ? QStringLiteral("border: 0.5px solid rgba(255,255,255,51);") : QString());
}

QPushButton* cameraRecordingButton(const QString& objectName, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(objectName);
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(48);
  button->setIconSize(QSize(22, 22));
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

void styleCameraRecordingButton(QPushButton* button, const QString& title, const QString& symbol, const QColor& base) {
  const QColor colour = colorblindAdjustedColor(base);
  QColor faded = colour;
  faded.setAlphaF(0.8);
  button->setText(title);
  button->setIcon(QIcon::fromTheme(symbol));
  button->setStyleSheet(
      QStringLiteral("QPushButton { color: white; font-weight: 600; font-size: 13pt; border: none; border-radius: 12px;"
                     " padding: 16px 12px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }"
                     " QPushButton:disabled { color: rgba(255,255,255,120); }")
          .arg(colour.name(QColor::HexArgb), faded.name(QColor::HexArgb)));
}

// The card where the CameraCore cameras are chosen, in a window of its own.
void openCameraSelectionSettings() {
  if (SettingsCardWindows* cards = SettingsCardWindows::installed())
    cards->showCard(QStringLiteral("cameraCoreCameraSelection"));
}

const QString kNoCameraTitle = QStringLiteral("No camera found");
const QString kNoCameraDetail = QStringLiteral("Connect a camera, then choose it in the camera settings.");
const QString kNoCamera2Title = QStringLiteral("Camera 2 unavailable");
const QString kNoCamera2Detail = QStringLiteral("Choose Camera 2 in the camera settings, or close this window.");

QWidget* cameraNotice(const QString& title, const QString& detail, QWidget* parent) {
  auto* notice = new QWidget(parent);
  notice->setObjectName(QStringLiteral("cameraCoreNotice"));
  auto* column = new QVBoxLayout(notice);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(10);
  column->addStretch();
  auto* symbol = new QLabel(notice);
  symbol->setPixmap(QIcon::fromTheme(QStringLiteral("video.slash")).pixmap(28, 28));
  symbol->setAlignment(Qt::AlignCenter);
  auto* heading = new QLabel(title, notice);
  heading->setObjectName(QStringLiteral("cameraCoreNoticeTitle"));
  heading->setWordWrap(true);
  heading->setAlignment(Qt::AlignCenter);
  heading->setStyleSheet(QStringLiteral("color: rgba(255,255,255,242); font-size: 16pt; font-weight: 600;"));
  auto* body = new QLabel(detail, notice);
  body->setObjectName(QStringLiteral("cameraCoreNoticeDetail"));
  body->setAlignment(Qt::AlignCenter);
  body->setWordWrap(true);
  body->setStyleSheet(QStringLiteral("color: rgba(255,255,255,178); font-size: 13pt; font-weight: 500;"));
  // The advice leads somewhere: the camera settings open from here.
  auto* settings = new QPushButton(QStringLiteral("Camera Settings…"), notice);
  settings->setObjectName(QStringLiteral("cameraCoreOpenCameraSettings"));
  settings->setCursor(Qt::PointingHandCursor);
  settings->setStyleSheet(QStringLiteral(
      "QPushButton { color: white; font-size: 12pt; font-weight: 600; background: rgba(255,255,255,46);"
      " border: 1px solid rgba(255,255,255,90); border-radius: 8px; padding: 6px 14px; }"
      " QPushButton:hover { background: rgba(255,255,255,70); }"));
  QObject::connect(settings, &QPushButton::clicked, notice, [] { openCameraSelectionSettings(); });
  column->addWidget(symbol);
  column->addWidget(heading);
  column->addWidget(body);
  column->addSpacing(6);
  column->addWidget(settings, 0, Qt::AlignHCenter);
  column->addStretch();
  notice->setAccessibleName(title + QStringLiteral(". ") + detail);
  return notice;
}

void setNoticeText(QWidget* notice, const QString& title, const QString& detail) {
  notice->findChild<QLabel*>(QStringLiteral("cameraCoreNoticeTitle"))->setText(title);
  notice->findChild<QLabel*>(QStringLiteral("cameraCoreNoticeDetail"))->setText(detail);
  notice->setAccessibleName(title + (title.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ")) + detail);
}

// What the user can do about a camera that cannot deliver, under its availability text.
QString availabilityAdvice(CameraCoreDeviceAvailability availability) {
  switch (availability) {
    case CameraCoreDeviceAvailability::inUse:
      return QStringLiteral("It shows here once the other app lets it go, or choose another camera in the camera "
                            "settings.");
    case CameraCoreDeviceAvailability::permissionRequired:
    case CameraCoreDeviceAvailability::permissionDenied:
      return QStringLiteral("Quillora may not open this camera. Choose another one in the camera settings.");
    default:
      return QStringLiteral("Connect it again, or choose another camera in the camera settings.");
  }
}

}  // namespace

CameraCorePreviewView::CameraCorePreviewView(CameraCoreWindowSession& session, RecordingManager* recordingManager,
                                             QWidget* parent)
    : QWidget(parent),
      m_session(session),
      m_controller(session.cameraCoreController()),
      m_recordingManager(recordingManager ? recordingManager : &RecordingManager::shared()) {
  setObjectName(QStringLiteral("cameraCorePreviewView"));
  // The cameras the engine chooses from; the microphones are not shown here.
  m_deviceCatalog = new CameraCoreDeviceCatalog(session.recorder().core().cameras(), nullptr, this);
  if (session.role() == CameraCoreWindowRole::primary) buildPrimary();
  else buildSecondary();
  connect(&m_controller, &CameraCoreController::stateChanged, this, [this] {
    refresh();
    if (m_session.role() != CameraCoreWindowRole::primary || m_controller.state() == m_lastAnnouncedState) return;
    m_lastAnnouncedState = m_controller.state();
    NotificationCenter::defaultCenter().post(QStringLiteral("CameraCoreStateChanged"),
                                             QVariant::fromValue(m_controller.state().text()));
  });
  connect(&m_controller, &CameraCoreController::statusChanged, this, [this] { refresh(); });
  connect(m_deviceCatalog, &CameraCoreDeviceCatalog::devicesChanged, this, [this] { refresh(); });
  connect(&session.settings(), &AppSettings::settingChanged, this, [this](SettingId id) { settingChanged(int(id)); });
  refresh();
}

CameraCorePreviewView::~CameraCorePreviewView() = default;

void CameraCorePreviewView::buildPrimary() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_stage = new QWidget(this);
  m_stage->setObjectName(QStringLiteral("cameraCoreStage"));
  m_stage->setAutoFillBackground(true);
  QPalette black = m_stage->palette();
  black.setColor(QPalette::Window, Qt::black);
  m_stage->setPalette(black);
  m_stage->installEventFilter(this);
  m_preview = new CameraCoreFilteredPreviewView(m_stage);
  m_preview->setObjectName(QStringLiteral("cameraCorePrimaryPreview"));
  // The engine holds the view weakly; it is detached as it goes.
  CameraCoreEngineRecorder* recorder = &m_session.recorder();
  std::shared_ptr<CameraCoreEngineRecorder> keptRecorder = m_session.sharedRecorder();
  recorder->core().attachPreview(m_preview);
  // The user drags the documents and the loupe on Camera 1's picture.
  m_preview->setOverlayInteractionTarget(&recorder->overlayDocuments());
  m_preview->setDismantleHandler([keptRecorder](CameraCoreFilteredPreviewView* view) {
    view->setOverlayInteractionTarget(nullptr);
    keptRecorder->core().detachPreview(view);
  });
  m_cameraLabel = new QLabel(m_stage);
  m_cameraLabel->setObjectName(QStringLiteral("cameraCoreCameraLabel"));
  m_cameraLabel->setStyleSheet(cameraCapsuleStyle(8, 4, 11, "600", 0.95, true));
  m_filterBadge = new QLabel(m_stage);
  m_filterBadge->setObjectName(QStringLiteral("cameraCoreFilterBadge"));
  m_filterBadge->setStyleSheet(cameraCapsuleStyle(10, 6, 11, "600", 0.95, true));
  m_statusLine = new QLabel(m_stage);
  m_statusLine->setObjectName(QStringLiteral("cameraCoreStatusLine"));
  m_statusLine->setStyleSheet(cameraCapsuleStyle(10, 6, 12, "500", 0.9, false));
  // "…choose one in the camera settings": the words open them.
  m_statusLine->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  connect(m_statusLine, &QLabel::linkActivated, this, [] { openCameraSelectionSettings(); });
  m_notice = cameraNotice(kNoCameraTitle, kNoCameraDetail, m_stage);
  column->addWidget(m_stage, 1);

  auto* controls = new QWidget(this);
  auto* row = new QHBoxLayout(controls);
  row->setContentsMargins(16, 10, 16, 16);
  row->setSpacing(12);
  m_startButton = cameraRecordingButton(QStringLiteral("cameraCoreStartRecordingButton"), controls);
  styleCameraRecordingButton(m_startButton, QStringLiteral("Start Recording"), QStringLiteral("record.circle.fill"),
                             SystemColors::red());
  m_pauseResumeButton = cameraRecordingButton(QStringLiteral("cameraCorePauseResumeButton"), controls);
  m_stopButton = cameraRecordingButton(QStringLiteral("cameraCoreStopButton"), controls);
  styleCameraRecordingButton(m_stopButton, QStringLiteral("Stop"), QStringLiteral("stop.circle.fill"), SystemColors::blue());
  row->addWidget(m_startButton);
  row->addWidget(m_pauseResumeButton);
  row->addWidget(m_stopButton);
  column->addWidget(controls, 0);

  connect(m_startButton, &QPushButton::clicked, this, [this] {
    m_recordingManager->beginCameraCoreCaptureSession(
        m_controller, [](const QString& message) { CameraCoreSoundManager::showError(message); });
  });
  connect(m_pauseResumeButton, &QPushButton::clicked, this, [this] {
    if (m_controller.isRecordingPaused()) m_recordingManager->resumeCameraCoreRecording();
    else m_recordingManager->pauseCameraCoreRecording();
  });
  connect(m_stopButton, &QPushButton::clicked, this, [this] {
    m_recordingManager->stopCameraCoreRecording([](const QString& message) { CameraCoreSoundManager::showError(message); });
  });
}

void CameraCorePreviewView::buildSecondary() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_stage = new QWidget(this);
  m_stage->setAutoFillBackground(true);
  QPalette black = m_stage->palette();
  black.setColor(QPalette::Window, Qt::black);
  m_stage->setPalette(black);
  m_stage->installEventFilter(this);
  m_preview = new CameraCoreFilteredPreviewView(m_stage);
  m_preview->setObjectName(QStringLiteral("cameraCoreSecondaryPreview"));
  std::shared_ptr<CameraCoreEngineRecorder> keptRecorder = m_session.sharedRecorder();
  keptRecorder->core().attachSecondaryPreview(m_preview);
  m_preview->setDismantleHandler([keptRecorder](CameraCoreFilteredPreviewView* view) {
    keptRecorder->core().detachSecondaryPreview(view);
  });
  m_cameraLabel = new QLabel(m_stage);
  m_cameraLabel->setObjectName(QStringLiteral("cameraCoreCameraLabel"));
  m_cameraLabel->setStyleSheet(cameraCapsuleStyle(8, 4, 11, "600", 0.95, true));
  m_notice = cameraNotice(kNoCamera2Title, kNoCamera2Detail, m_stage);
  column->addWidget(m_stage, 1);
}

bool CameraCorePreviewView::isCameraUnavailable() const {
  return m_deviceCatalog->videoDevices().isEmpty() ||
         m_session.recorder().captureStatus().primaryAvailability == CameraCoreDeviceAvailability::noneFound;
}

bool CameraCorePreviewView::isSecondaryCameraUnavailable() const {
  // A chosen Camera 2 that went away is not missing: the window says it is disconnected (as
  // Camera 1's does) and shows it again when it is back.
  const auto availability = m_session.recorder().captureStatus().secondaryAvailability;
  return !m_session.settings().cameraCoreSecondaryCameraID() || m_deviceCatalog->videoDevices().isEmpty() ||
         availability == CameraCoreDeviceAvailability::noneFound;
}

std::optional<CameraCoreDeviceAvailability> CameraCorePreviewView::blockedAvailability() const {
  const CameraCoreCaptureStatusSnapshot status = m_session.recorder().captureStatus();
  const bool primary = m_session.role() == CameraCoreWindowRole::primary;
  const CameraCoreDeviceAvailability availability = primary ? status.primaryAvailability : status.secondaryAvailability;
  if (availability == CameraCoreDeviceAvailability::available) return std::nullopt;
  return availability;
}

QString CameraCorePreviewView::primaryCameraName() const {
  return m_session.recorder().captureStatus().primaryCameraName.value_or(QStringLiteral("Camera 1"));
}

QString CameraCorePreviewView::secondaryCameraName() const {
  if (const auto filmed = m_session.recorder().captureStatus().secondaryCameraName) return *filmed;
  const auto id = m_session.settings().cameraCoreSecondaryCameraID();
  if (id)
    for (const CameraCoreDeviceInfo& device : m_deviceCatalog->videoDevices())
      if (device.uniqueID == *id) return device.localizedName;
  return QStringLiteral("Camera 2");
}

std::optional<QString> CameraCorePreviewView::statusText() const { return cameraStatusText(m_controller.statusMessage()); }

void CameraCorePreviewView::showStage(bool missing, const QString& cameraName) {
  // A camera that is busy, refused or gone shows why in place of its picture; the picture it
  // had is dropped, so it never comes back as if it were live.
  const std::optional<CameraCoreDeviceAvailability> blocked = missing ? std::nullopt : blockedAvailability();
  const bool primary = m_session.role() == CameraCoreWindowRole::primary;
  if (missing)
    setNoticeText(m_notice, primary ? kNoCameraTitle : kNoCamera2Title, primary ? kNoCameraDetail : kNoCamera2Detail);
  else if (blocked)
    setNoticeText(m_notice, ::statusText(*blocked).value_or(QString()), availabilityAdvice(*blocked));
  const bool unavailable = missing || blocked.has_value();
  if (unavailable || cameraName != m_shownCameraName) m_preview->clearImage();
  m_shownCameraName = unavailable ? QString() : cameraName;
  m_showsPicture = !unavailable;
  m_notice->setVisible(unavailable);
  m_preview->setVisible(!unavailable);
  m_cameraLabel->setVisible(!unavailable);
  m_cameraLabel->setText(cameraName);
}

bool CameraCorePreviewView::isShowingPicture() const { return m_showsPicture; }

void CameraCorePreviewView::refresh() {
  if (m_session.role() == CameraCoreWindowRole::secondary) {
    showStage(isSecondaryCameraUnavailable(), secondaryCameraName());
    stageResized();
    return;
  }
  showStage(isCameraUnavailable(), primaryCameraName());
  const bool unavailable = !isShowingPicture();
  const CameraCoreFilterID look = m_controller.activeFilterID();
  m_filterBadge->setVisible(!unavailable && look != CameraCoreFilterID::none);
  m_filterBadge->setText(QStringLiteral("◎  ") + displayName(look));
  m_filterBadge->setAccessibleName(QStringLiteral("Active filter: ") + displayName(look));
  const auto status = statusText();
  m_statusLine->setVisible(!unavailable && status.has_value());
  const QString plain = status.value_or(QString());
  const QString phrase = QStringLiteral("camera settings");
  if (const qsizetype at = plain.indexOf(phrase); at >= 0) {
    m_statusLine->setTextFormat(Qt::RichText);
    m_statusLine->setText(plain.left(at).toHtmlEscaped() +
                          QStringLiteral("<a href=\"camera-settings\" style=\"color: white;\">") + phrase +
                          QStringLiteral("</a>") + plain.mid(at + phrase.size()).toHtmlEscaped());
  } else {
    m_statusLine->setTextFormat(Qt::PlainText);
    m_statusLine->setText(plain);
  }
  m_statusLine->setAccessibleName(plain);
  const bool recording = m_controller.state().kind == CameraCoreController::StateCase::recording;
  m_startButton->setVisible(!recording);
  // A camera that is busy, gone or refused can record nothing: no red Start that could only fail.
  const bool canStart = !recording && !unavailable;
  m_startButton->setEnabled(canStart);
  if (canStart != m_startOffered) {
    m_startOffered = canStart;
    styleCameraRecordingButton(m_startButton, QStringLiteral("Start Recording"), QStringLiteral("record.circle.fill"),
                               canStart ? SystemColors::red() : SystemColors::gray());
  }
  m_pauseResumeButton->setVisible(recording);
  m_stopButton->setVisible(recording);
  if (m_controller.isRecordingPaused())
    styleCameraRecordingButton(m_pauseResumeButton, QStringLiteral("Resume"), QStringLiteral("play.circle.fill"),
                               SystemColors::orange());
  else
    styleCameraRecordingButton(m_pauseResumeButton, QStringLiteral("Pause"), QStringLiteral("pause.circle.fill"),
                               SystemColors::orange());
  stageResized();
}

bool CameraCorePreviewView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_stage && event->type() == QEvent::Resize) stageResized();
  return QWidget::eventFilter(watched, event);
}

void CameraCorePreviewView::stageResized() {
  if (!m_stage) return;
  const QRect area = m_stage->rect();
  m_preview->setGeometry(area);
  m_notice->setGeometry(area);
  m_cameraLabel->adjustSize();
  m_cameraLabel->move(8, 8);
  if (m_filterBadge) {
    // Stacked under the camera's name, in the same corner: both stay readable.
    m_filterBadge->adjustSize();
    const int top = m_cameraLabel->isVisibleTo(m_stage) ? m_cameraLabel->geometry().bottom() + 1 + 6 : 8;
    m_filterBadge->move(8, top);
    m_filterBadge->raise();
  }
  if (m_statusLine) {
    m_statusLine->adjustSize();
    m_statusLine->setMaximumWidth(std::max(0, area.width() - 20));
    m_statusLine->move(10, area.height() - 10 - m_statusLine->height());
  }
}

void CameraCorePreviewView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  if (m_session.role() == CameraCoreWindowRole::secondary) {
    m_controller.refreshPreviewBindings();
    return;
  }
  qlog(QStringLiteral("🎥 WINDOW: Preview window opened"));
  QPointer<CameraCorePreviewView> self(this);
  Scheduler::main().async([self] {
    if (self) self->startSessionOnShow();
  });
}

void CameraCorePreviewView::startSessionOnShow() {
  QPointer<CameraCorePreviewView> self(this);
  m_controller.requestPermissions([self](bool) {
    // Closed again before the answer came: nothing uses the camera, so it stays off.
    if (!self || !self->isVisible()) return;
    CameraCoreController& controller = self->m_controller;
    controller.applyConfiguration();
    controller.startSession();
    controller.refreshPreviewBindings();
    self->m_recordingManager->setIntendedCameraState(true);
    NotificationCenter::defaultCenter().post(QStringLiteral("CameraCorePowerChanged"), {},
                                             {{QStringLiteral("intendedState"), true}});
    self->m_recordingManager->refreshCameraCoreWindowState(false);
    qlog(QStringLiteral("🎥 WINDOW: Started camera session on window open"));
  });
}

void CameraCorePreviewView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A minimised window is still open; only a real close tears the camera down.
  if (event->spontaneous() || m_session.role() != CameraCoreWindowRole::primary) return;
  if (CameraCoreWindowHandle* window = m_recordingManager->cameraCoreWindowController()) {
    window->performCloseTeardown();
    return;
  }
  m_controller.stopSession();
  m_recordingManager->setIntendedCameraState(false);
  NotificationCenter::defaultCenter().post(QStringLiteral("CameraCorePowerChanged"), {},
                                           {{QStringLiteral("intendedState"), false}});
}

void CameraCorePreviewView::settingChanged(int rawId) {
  if (m_session.role() != CameraCoreWindowRole::primary || !isVisible()) return;
  const auto id = SettingId(rawId);
  AppSettings& settings = m_session.settings();
  switch (id) {
    case SettingId::cameraCoreCodec: m_controller.applyConfigurationAndStartSession(); break;
    case SettingId::cameraCoreCameraID:
      m_controller.applyConfigurationAndStartSession();
      m_recordingManager->refreshCameraCoreWindowState(false);
      break;
    case SettingId::cameraCoreSecondaryCameraID:
      m_controller.applyConfigurationAndStartSession();
      m_recordingManager->refreshCameraCoreWindowState(settings.cameraCoreSecondaryCameraID().has_value());
      break;
    case SettingId::cameraCoreCaptureMode:
      m_controller.applyConfigurationAndStartSession();
      m_recordingManager->refreshCameraCoreWindowState(settings.cameraCoreCaptureMode() == QLatin1String("multi"));
      break;
    case SettingId::cameraCoreFilterID: m_controller.selectFilter(settings.cameraCoreFilterIDCase()); break;
    case SettingId::cameraCoreVideoLoupeEnabled:
    case SettingId::cameraCoreVideoLoupeZoom:
    case SettingId::cameraCoreVideoLoupeSizePercent: m_controller.syncVideoLoupe(); break;
    default: break;
  }
}
