#include "camera_windows/documents/camera_core_document_options_window.h"

#include "camera/controller/camera_core_overlay_document_controller.h"
#include "camera_windows/documents/camera_core_document_side_panel.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/window_frame_geometry.h"
#include "platform/foundation/window_frame_string.h"
#include "settings/store/app_settings.h"
#include "settings/store/camera_core_settings.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/window_stays_on_top.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr double kEpsilon = 1e-9;
const QString kFrameKey = QStringLiteral("CameraCoreDocumentOptionsWindowFrame");

CameraCoreDocumentOptionsWindowController*& currentOptions() {
  static CameraCoreDocumentOptionsWindowController* current = nullptr;
  return current;
}

QLabel* captionLabel(const QString& text, QWidget* parent, bool secondary = true) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  f.setPointSizeF(f.pointSizeF() * 0.9);
  label->setFont(f);
  if (secondary) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::PlaceholderText));
    label->setPalette(pal);
  }
  label->setWordWrap(true);
  return label;
}

QSlider* slider(int minimum, int maximum, const QString& name, QWidget* parent) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setRange(minimum, maximum);
  s->setAccessibleName(name);
  QPalette pal = s->palette();
  pal.setColor(QPalette::Highlight, QColor(175, 82, 222));
  s->setPalette(pal);
  return s;
}

// Halves away from zero, as the read-outs round.
long roundedAway(double value) { return std::lround(value); }

}  // namespace

QString CameraCoreDocumentOptionsView::sizeText(double percent) {
  return QString::number(roundedAway(percent * 100)) + QStringLiteral("% of frame height");
}
QString CameraCoreDocumentOptionsView::rotationText(double degrees) {
  return QString::number(roundedAway(degrees)) + QStringLiteral("°");
}
QString CameraCoreDocumentOptionsView::zoomText(double zoom) {
  return QString::asprintf("%.1f", zoom) + QStringLiteral("×");
}
QString CameraCoreDocumentOptionsView::loupeSizeText(double percent) {
  return QString::number(roundedAway(percent * 100)) + QStringLiteral("%");
}

CameraCoreDocumentOptionsView::CameraCoreDocumentOptionsView(CameraCoreOverlayDocumentController& documents,
                                                             AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_documents(documents), m_settings(settings) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* body = new QWidget(scroll);
  scroll->setWidget(body);
  auto* stack = new QVBoxLayout(body);
  stack->setContentsMargins(12, 12, 12, 12);
  stack->setSpacing(12);

  m_documentSections = new QWidget(body);
  m_documentSections->setObjectName(QStringLiteral("documentSections"));
  auto* docs = new QVBoxLayout(m_documentSections);
  docs->setContentsMargins(0, 0, 0, 0);
  docs->setSpacing(12);
  // Size
  auto* sizeBox = new QVBoxLayout;
  sizeBox->setSpacing(6);
  sizeBox->addWidget(captionLabel(QStringLiteral("Size"), m_documentSections));
  m_size = slider(15, 90, QStringLiteral("Size"), m_documentSections);
  sizeBox->addWidget(m_size);
  m_sizeReadout = captionLabel(QString(), m_documentSections);
  sizeBox->addWidget(m_sizeReadout);
  docs->addLayout(sizeBox);
  // Rotation
  auto* rotationBox = new QVBoxLayout;
  rotationBox->setSpacing(6);
  auto* rotationRow = new QHBoxLayout;
  rotationRow->addWidget(captionLabel(QStringLiteral("Rotation"), m_documentSections));
  rotationRow->addStretch(1);
  m_rotationReadout = captionLabel(QString(), m_documentSections);
  rotationRow->addWidget(m_rotationReadout);
  rotationBox->addLayout(rotationRow);
  m_rotation = slider(0, 3600, QStringLiteral("Rotation"), m_documentSections);
  rotationBox->addWidget(m_rotation);
  rotationBox->addWidget(captionLabel(QStringLiteral("Turns the overlay thumbnail; stays inside the frame."), m_documentSections));
  docs->addLayout(rotationBox);
  // Flip
  m_flip = new QCheckBox(QStringLiteral("Flip Horizontally"), m_documentSections);
  m_flip->setAccessibleName(QStringLiteral("Flip Horizontally"));
  docs->addWidget(m_flip);
  docs->addWidget(captionLabel(QStringLiteral("Mirrors the overlay left to right."), m_documentSections));
  m_documentSections->setGraphicsEffect(new QGraphicsOpacityEffect(m_documentSections));
  stack->addWidget(m_documentSections);

  m_loupeSection = new QWidget(body);
  m_loupeSection->setObjectName(QStringLiteral("loupeSection"));
  m_loupeSection->setAccessibleName(QStringLiteral("Video Loupe"));
  auto* loupe = new QVBoxLayout(m_loupeSection);
  loupe->setContentsMargins(0, 4, 0, 0);
  loupe->setSpacing(8);
  loupe->addWidget(cameraDocumentHeading(QStringLiteral("Video Loupe"), m_loupeSection));
  m_loupe = new QCheckBox(QStringLiteral("Enable Loupe"), m_loupeSection);
  m_loupe->setAccessibleName(QStringLiteral("Enable video loupe"));
  loupe->addWidget(m_loupe);
  loupe->addWidget(captionLabel(
      QStringLiteral("Magnifies the live CameraCore frame in preview and recording. Drag the lens on the preview to move it."),
      m_loupeSection));
  auto* zoomRow = new QHBoxLayout;
  zoomRow->addWidget(captionLabel(QStringLiteral("Zoom"), m_loupeSection));
  zoomRow->addStretch(1);
  m_zoomReadout = captionLabel(QString(), m_loupeSection);
  zoomRow->addWidget(m_zoomReadout);
  loupe->addLayout(zoomRow);
  m_zoom = slider(15, 40, QStringLiteral("Video loupe zoom"), m_loupeSection);
  loupe->addWidget(m_zoom);
  auto* lensRow = new QHBoxLayout;
  lensRow->addWidget(captionLabel(QStringLiteral("Size"), m_loupeSection));
  lensRow->addStretch(1);
  m_loupeSizeReadout = captionLabel(QString(), m_loupeSection);
  lensRow->addWidget(m_loupeSizeReadout);
  loupe->addLayout(lensRow);
  m_loupeSize = slider(18, 45, QStringLiteral("Video loupe size"), m_loupeSection);
  loupe->addWidget(m_loupeSize);
  loupe->addWidget(captionLabel(QStringLiteral("Lens diameter vs the frame short side."), m_loupeSection));
  stack->addWidget(m_loupeSection);
  stack->addStretch(1);

  connect(m_size, &QSlider::valueChanged, this, [this](int v) {
    m_sizeReadout->setText(sizeText(v / 100.0));
    if (m_loading || !hasSelectedDocument() || std::abs(v / 100.0 - currentSizePercent()) <= kEpsilon) return;
    const double value = std::clamp(v / 100.0, 0.15, 0.9);
    QMetaObject::invokeMethod(this, [this, value] { m_documents.setSelectedOverlaySize(value); }, Qt::QueuedConnection);
  });
  connect(m_rotation, &QSlider::valueChanged, this, [this](int v) {
    m_rotationReadout->setText(rotationText(v / 10.0));
    m_rotationReadout->setAccessibleName(QString::number(roundedAway(v / 10.0)) + QStringLiteral(" degrees"));
    if (m_loading || !hasSelectedDocument() || std::abs(v / 10.0 - currentRotationDegrees()) <= kEpsilon) return;
    m_documents.setSelectedOverlayRotation(v / 10.0);
  });
  connect(m_flip, &QCheckBox::clicked, this, [this](bool on) { m_documents.setSelectedOverlayFlipHorizontal(on); });
  connect(m_loupe, &QCheckBox::clicked, this, [this](bool on) { m_documents.setVideoLoupeEnabled(on); });
  connect(m_zoom, &QSlider::valueChanged, this, [this](int v) {
    m_zoomReadout->setText(zoomText(v / 10.0));
    if (m_loading || std::abs(v / 10.0 - m_settings.cameraCoreVideoLoupeZoom()) <= kEpsilon) return;
    const double value = std::clamp(v / 10.0, 1.5, 4.0);
    QMetaObject::invokeMethod(this, [this, value] { m_documents.setVideoLoupeZoom(value); }, Qt::QueuedConnection);
  });
  connect(m_loupeSize, &QSlider::valueChanged, this, [this](int v) {
    m_loupeSizeReadout->setText(loupeSizeText(v / 100.0));
    if (m_loading || std::abs(v / 100.0 - m_settings.cameraCoreVideoLoupeSizePercent()) <= kEpsilon) return;
    const double value = std::clamp(v / 100.0, 0.18, 0.45);
    QMetaObject::invokeMethod(this, [this, value] { m_documents.setVideoLoupeSize(value); }, Qt::QueuedConnection);
  });
  connect(&m_documents, &CameraCoreOverlayDocumentController::changed, this, [this] { reload(); });
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::cameraCoreVideoLoupeEnabled || id == SettingId::cameraCoreVideoLoupeZoom ||
        id == SettingId::cameraCoreVideoLoupeSizePercent || id == SettingId::cameraCoreOverlayDocuments)
      reload();
  });
  reload();
}

bool CameraCoreDocumentOptionsView::hasSelectedDocument() const {
  const std::optional<int> slot = m_documents.selectedOverlaySlotIndex();
  return slot && m_documents.hasOverlayDocument(*slot);
}

double CameraCoreDocumentOptionsView::currentSizePercent() const {
  const std::optional<int> slot = m_documents.selectedOverlaySlotIndex();
  const QList<CameraCoreOverlayLayout> layouts = m_documents.overlaySlotLayouts();
  if (!slot || *slot < 0 || *slot >= layouts.size()) return 0.25;
  return layouts.at(*slot).sizePercent;
}

double CameraCoreDocumentOptionsView::currentRotationDegrees() const {
  const std::optional<int> slot = m_documents.selectedOverlaySlotIndex();
  const QList<CameraCoreOverlayDocumentSlot> stored = CameraCoreSettings::overlayDocumentSlots(m_settings);
  if (!slot || *slot < 0 || *slot >= stored.size()) return 0;
  return stored.at(*slot).rotationDegrees;
}

bool CameraCoreDocumentOptionsView::currentFlipHorizontal() const {
  const std::optional<int> slot = m_documents.selectedOverlaySlotIndex();
  const QList<CameraCoreOverlayDocumentSlot> stored = CameraCoreSettings::overlayDocumentSlots(m_settings);
  if (!slot || *slot < 0 || *slot >= stored.size()) return false;
  return stored.at(*slot).flipHorizontal;
}

void CameraCoreDocumentOptionsView::reload() {
  // Values coming back from the model are shown, never written back.
  m_loading = true;
  auto setIfDiffers = [](QSlider* s, double value, double scale) {
    if (std::abs(s->value() / scale - value) > kEpsilon) s->setValue(int(std::lround(value * scale)));
  };
  setIfDiffers(m_size, currentSizePercent(), 100);
  setIfDiffers(m_rotation, currentRotationDegrees(), 10);
  setIfDiffers(m_zoom, m_settings.cameraCoreVideoLoupeZoom(), 10);
  setIfDiffers(m_loupeSize, m_settings.cameraCoreVideoLoupeSizePercent(), 100);
  m_sizeReadout->setText(sizeText(m_size->value() / 100.0));
  m_rotationReadout->setText(rotationText(m_rotation->value() / 10.0));
  m_zoomReadout->setText(zoomText(m_zoom->value() / 10.0));
  m_loupeSizeReadout->setText(loupeSizeText(m_loupeSize->value() / 100.0));
  m_flip->setChecked(currentFlipHorizontal());
  m_loupe->setChecked(m_settings.cameraCoreVideoLoupeEnabled());
  const bool enabled = hasSelectedDocument();
  m_documentSections->setEnabled(enabled);
  static_cast<QGraphicsOpacityEffect*>(m_documentSections->graphicsEffect())->setOpacity(enabled ? 1.0 : 0.55);
  m_loading = false;
}

CameraCoreDocumentOptionsWindowController* CameraCoreDocumentOptionsWindowController::current() {
  return currentOptions();
}

void CameraCoreDocumentOptionsWindowController::show(CameraCoreOverlayDocumentController& documents,
                                                     std::optional<QRect> anchor) {
  CameraCoreDocumentOptionsWindowController* options = currentOptions();
  if (options && options->m_window) {
    options->attach(documents);
  } else {
    options = new CameraCoreDocumentOptionsWindowController(documents, anchor);
    currentOptions() = options;
  }
  options->present();
}

void CameraCoreDocumentOptionsWindowController::closeUnlessPinned() {
  if (CameraCoreDocumentOptionsWindowController* options = currentOptions(); options && !options->m_pinned)
    options->close();
}

QRectF CameraCoreDocumentOptionsWindowController::besideAnchor(const QRectF& anchor, const std::optional<QRectF>& visible) {
  double x = anchor.x() + anchor.width() + 12;
  double y = anchor.y();
  if (!visible) return QRectF(x, y, kWidth, kHeight);
  const QRectF v = *visible;
  if (v.x() + v.width() < x + kWidth) x = std::max(v.x(), anchor.x() - kWidth - 12);
  if (y + kHeight > v.y() + v.height()) y = v.y() + v.height() - kHeight;
  if (y < v.y()) y = v.y();
  return QRectF(x, y, kWidth, kHeight);
}

CameraCoreDocumentOptionsWindowController::CameraCoreDocumentOptionsWindowController(
    CameraCoreOverlayDocumentController& documents, std::optional<QRect> anchor)
    : QObject(qApp), m_documents(&documents) {
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setObjectName(QStringLiteral("CameraCoreDocumentOptionsWindow"));
  applyImmersiveWindowStyle(window);
  window->setMinimumSize(int(kWidth), int(kHeight));
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  m_window = window;
  attach(documents);

  QList<QRectF> screens;
  for (QScreen* screen : QGuiApplication::screens()) screens << QRectF(screen->availableGeometry());
  const std::optional<QRectF> restored = WindowFrameGeometry::restorableFrame(
      AppSettings::shared().defaults().stringValue(kFrameKey), QSizeF(kWidth, kHeight), screens);
  QRectF frame;
  if (restored) {
    frame = *restored;
  } else if (anchor) {
    std::optional<QRectF> visible;
    for (QScreen* screen : QGuiApplication::screens())
      if (screen->geometry().intersects(*anchor)) {
        visible = QRectF(screen->availableGeometry());
        break;
      }
    if (!visible && QGuiApplication::primaryScreen()) visible = QRectF(QGuiApplication::primaryScreen()->availableGeometry());
    frame = besideAnchor(QRectF(*anchor), visible);
  } else {
    std::optional<QRectF> primary;
    if (QGuiApplication::primaryScreen()) primary = QRectF(QGuiApplication::primaryScreen()->availableGeometry());
    frame = WindowFrameGeometry::centredFrame(QSizeF(kWidth, kHeight), primary);
  }
  window->setGeometry(frame.toRect());
  window->installEventFilter(this);
}

CameraCoreDocumentOptionsWindowController::~CameraCoreDocumentOptionsWindowController() {
  if (currentOptions() == this) currentOptions() = nullptr;
  delete m_window;
}

void CameraCoreDocumentOptionsWindowController::attach(CameraCoreOverlayDocumentController& documents) {
  m_documents = &documents;
  if (m_chrome) m_chrome->deleteLater();
  m_view = new CameraCoreDocumentOptionsView(documents, AppSettings::shared());
  QuilloraImmersiveBarOptions options;
  options.title = QStringLiteral("Document Options");
  options.isPinned = m_pinned;
  options.onPinToggle = [self = QPointer<CameraCoreDocumentOptionsWindowController>(this)] {
    if (self) self->setPinned(!self->m_pinned);
  };
  m_chrome = new QuilloraImmersiveWindowChrome(options, m_view, nullptr, nullptr, AppSettings::shared(), m_window);
  m_window->layout()->addWidget(m_chrome);
}

void CameraCoreDocumentOptionsWindowController::setPinned(bool pinned) {
  m_pinned = pinned;
  if (m_chrome && m_chrome->titleBar()) m_chrome->titleBar()->setPinned(pinned);
  if (m_window) applyWindowStaysOnTop(m_window, pinned);
}

void CameraCoreDocumentOptionsWindowController::present() {
  if (!m_window) return;
  m_window->show();
  m_window->raise();
  if (!m_pinned) m_window->activateWindow();
  NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}

void CameraCoreDocumentOptionsWindowController::saveFrame() {
  if (m_window) AppSettings::shared().defaults().set(kFrameKey, WindowFrameString::encode(QRectF(m_window->geometry())));
}

void CameraCoreDocumentOptionsWindowController::close() {
  saveFrame();
  if (m_window) m_window->hide();
  if (currentOptions() == this) currentOptions() = nullptr;
  NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
  deleteLater();
}

bool CameraCoreDocumentOptionsWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_window) return false;
  switch (event->type()) {
    case QEvent::Close:
      event->ignore();
      QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
      return true;
    case QEvent::Move:
    case QEvent::Resize:
      // Only what the user does to a shown window is remembered.
      if (m_window->isVisible() && currentOptions() == this) saveFrame();
      return false;
    default:
      return false;
  }
}
