#include "camera_windows/views/camera_core_window_chrome.h"

#include "camera_windows/documents/camera_core_document_side_panel.h"

#include "recording/camera_control/camera_core_controller.h"
#include "camera_windows/camera_core_window_role.h"
#include "camera_windows/camera_core_window_session.h"
#include "camera_windows/views/camera_core_window_controller.h"
#include "guide_windows/views/guide_window_controller.h"
#include "settings/store/app_settings.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* cameraChromeToolButton(QWidget* parent, const QString& objectName) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setAutoRaise(false);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setIconSize(QSize(14, 14));
  return button;
}

// The loupe's magnifying glass in the button's own text colour, so that it reads on the button's
// face whatever the icon theme has (or lacks) under that name.
QIcon magnifierIcon(const QPalette& palette) {
  constexpr int kSize = 14;
  constexpr qreal kScale = 2;
  QPixmap pixmap(int(kSize * kScale), int(kSize * kScale));
  pixmap.setDevicePixelRatio(kScale);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(palette.color(QPalette::ButtonText), 1.8);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QRectF(1.5, 1.5, 8, 8));
  pen.setWidthF(2.4);
  painter.setPen(pen);
  painter.drawLine(QPointF(8.6, 8.6), QPointF(12.4, 12.4));
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

CameraCoreWindowChrome::CameraCoreWindowChrome(CameraCoreWindowSession& session, QWidget* content, QWidget* parent)
    : QWidget(parent), m_session(session) {
  QuilloraImmersiveBarOptions options;
  options.title = QString();
  options.accessibilityWindowLabel = CameraCoreWindowRoles::accessibilityWindowLabel(session.role());
  options.isPinned = session.isWindowPinned();
  options.onPinToggle = [this] { togglePin(); };
  options.barBackground = QColor(Qt::black);  // the camera window is black in every theme
  QWidget* trailing = session.role() == CameraCoreWindowRole::primary ? makeToolButtons() : nullptr;
  m_chrome = new QuilloraImmersiveWindowChrome(options, content, nullptr, trailing, session.settings(), this);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(m_chrome);
  connect(&session, &CameraCoreWindowSession::pinnedChanged, this,
          [this](bool pinned) { m_chrome->titleBar()->setPinned(pinned); });
  m_lastSidePanelLayout = isSidePanelLayoutActive();
  connect(&session.settings(), &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::cameraCoreDocumentSidePanelEnabled) sidePanelLayoutChanged();
    if (id == SettingId::cameraCoreDocumentSidePanelEnabled || id == SettingId::cameraCoreVideoLoupeEnabled)
      refreshToolButtons();
  });
  refreshToolButtons();
}

bool CameraCoreWindowChrome::isSidePanelLayoutActive() const {
  return m_session.role() == CameraCoreWindowRole::primary && m_session.settings().cameraCoreDocumentSidePanelEnabled();
}

QWidget* CameraCoreWindowChrome::makeToolButtons() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 8, 0);
  layout->setSpacing(8);
  m_sidePanelButton = cameraChromeToolButton(row, QStringLiteral("cameraCoreDocumentSidePanelButton"));
  {
    // The document glyph drawn in the button's own colours.
    CameraCoreDocumentsToolbarIcon glyph;
    glyph.setPalette(m_sidePanelButton->palette());
    m_sidePanelButton->setIcon(QIcon(glyph.grab()));
  }
  connect(m_sidePanelButton, &QToolButton::clicked, this, [this] { toggleDocumentSidePanel(); });
  m_loupeButton = cameraChromeToolButton(row, QStringLiteral("cameraCoreVideoLoupeButton"));
  m_loupeButton->setIcon(magnifierIcon(m_loupeButton->palette()));
  m_loupeButton->setCheckable(true);
  connect(m_loupeButton, &QToolButton::clicked, this, [this] { toggleVideoLoupe(); });
  m_filtersButton = cameraChromeToolButton(row, QStringLiteral("cameraCoreLiveFiltersButton"));
  m_filtersButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  m_filtersButton->setText(QStringLiteral("Filters"));
  m_filtersButton->setToolTip(QStringLiteral("Open CameraCore live filters"));
  m_filtersButton->setAccessibleName(QStringLiteral("CameraCore live filters"));
  connect(m_filtersButton, &QToolButton::clicked, this, [this] { openLiveFiltersGuide(); });
  layout->addWidget(m_sidePanelButton, 0, Qt::AlignVCenter);
  layout->addWidget(m_loupeButton, 0, Qt::AlignVCenter);
  layout->addWidget(m_filtersButton, 0, Qt::AlignVCenter);
  return row;
}

void CameraCoreWindowChrome::refreshToolButtons() {
  if (!m_sidePanelButton) return;
  const AppSettings& settings = m_session.settings();
  const QString panel = settings.cameraCoreDocumentSidePanelEnabled() ? QStringLiteral("Hide document side panel")
                                                                      : QStringLiteral("Show document side panel");
  m_sidePanelButton->setToolTip(panel);
  m_sidePanelButton->setAccessibleName(panel);
  const bool loupe = settings.cameraCoreVideoLoupeEnabled();
  const QString loupeText = loupe ? QStringLiteral("Turn off video loupe") : QStringLiteral("Turn on video loupe");
  m_loupeButton->setToolTip(loupeText);
  m_loupeButton->setAccessibleName(loupeText);
  m_loupeButton->setChecked(loupe);
}

void CameraCoreWindowChrome::sidePanelLayoutChanged() {
  const bool active = isSidePanelLayoutActive();
  if (active == m_lastSidePanelLayout) return;
  m_lastSidePanelLayout = active;
  if (m_session.role() != CameraCoreWindowRole::primary) return;
  CameraCoreWindowController* controller = m_session.controller();
  if (!controller || !controller->window()) return;
  controller->enforceMinimumSize(active);
  CameraCoreWindowFrames::saveCameraWindowFrame(CameraCoreWindowRole::primary, controller->window()->geometry(),
                                               m_session.settings().defaults());
}

void CameraCoreWindowChrome::togglePin() {
  if (CameraCoreWindowController* controller = m_session.controller()) controller->setPinned(!m_session.isWindowPinned());
}

void CameraCoreWindowChrome::toggleDocumentSidePanel() {
  AppSettings& settings = m_session.settings();
  settings.setCameraCoreDocumentSidePanelEnabled(!settings.cameraCoreDocumentSidePanelEnabled());
}

void CameraCoreWindowChrome::toggleVideoLoupe() {
  AppSettings& settings = m_session.settings();
  settings.setCameraCoreVideoLoupeEnabled(!settings.cameraCoreVideoLoupeEnabled());
  m_session.cameraCoreController().syncVideoLoupe();
}

void CameraCoreWindowChrome::openLiveFiltersGuide() {
  GuideWindowController* guide = GuideWindowController::show(GuideWindowID::cameraCoreCaptureSettings);
  QWidget* filters = guide ? guide->window() : nullptr;
  const QWidget* camera = window();
  // Over the camera it would hide the picture its looks are judged on: it goes beside it.
  if (!filters || !camera || !filters->geometry().intersects(camera->geometry())) return;
  QList<QRect> screens;
  for (QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  if (const std::optional<QRect> placed = CameraCoreWindowFrames::besideFrame(camera->frameGeometry(), filters->size(), screens))
    filters->move(placed->topLeft());
}
