#include "camera_windows/views/camera_core_default_camera_picker.h"

#include "camera_windows/camera_change_gate.h"
#include "colour_vision/colour_vision_mapping.h"
#include "recording/camera_control/camera_core_controller.h"
#include "recording/camera_control/camera_core_window_handle.h"
#include "camera/devices/camera_core_device_catalog.h"
#include "platform/foundation/notification_center.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/window_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

const QString kOwnWindowsVisibilityChanged = QStringLiteral("QuilloraOwnWindowsVisibilityChanged");

CameraCoreDefaultCameraPickerWindowController::Services& pickerServices() {
  static CameraCoreDefaultCameraPickerWindowController::Services services;
  return services;
}
AppSettings& pickerSettings() {
  return pickerServices().settings ? *pickerServices().settings : AppSettings::shared();
}
NotificationCenter& pickerCenter() {
  return pickerServices().center ? *pickerServices().center : NotificationCenter::defaultCenter();
}
RecordingManager& pickerRecordingManager() {
  return pickerServices().recordingManager ? *pickerServices().recordingManager : RecordingManager::shared();
}

CameraCoreDefaultCameraPickerWindowController*& currentPicker() {
  static CameraCoreDefaultCameraPickerWindowController* current = nullptr;
  return current;
}

// A device row: the camera symbol, the name on up to two lines, and the mark of the stored one,
// on a faint rounded plate.
class PickerCameraRow : public QPushButton {
 public:
  PickerCameraRow(const QString& name, bool isDefault, QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(QIcon::fromTheme(QStringLiteral("video.fill")).pixmap(16, 16));
    auto* label = new QLabel(name, this);
    label->setFont(font);
    label->setWordWrap(true);
    label->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2 + 2);
    row->addWidget(symbol);
    row->addWidget(label, 1);
    if (isDefault) {
      auto* mark = new QLabel(this);
      mark->setObjectName(QStringLiteral("defaultCameraMark"));
      const QColor purple = colorblindAdjustedColor(QColor(175, 82, 222));
      QPixmap pixmap = QIcon::fromTheme(QStringLiteral("checkmark.circle.fill")).pixmap(16, 16);
      if (!pixmap.isNull()) {  // a symbol the icon theme lacks leaves nothing to tint
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), purple);
      }
      mark->setPixmap(pixmap);
      row->addWidget(mark);
    }
    for (QLabel* child : findChildren<QLabel*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QSize sizeHint() const override { return layout()->sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(isDown() ? 0.12 : 0.06);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
  }
};

}  // namespace

QString cameraCoreDefaultCameraPickerTitle(CameraCoreDefaultCameraPickerReason reason) {
  switch (reason) {
    case CameraCoreDefaultCameraPickerReason::firstLaunchOrMissing: return QStringLiteral("Choose Default Camera");
    case CameraCoreDefaultCameraPickerReason::changeDefault: return QStringLiteral("Change Default Camera");
    case CameraCoreDefaultCameraPickerReason::disconnected: return QStringLiteral("Default Camera Unavailable");
  }
  return {};
}

QString cameraCoreDefaultCameraPickerMessage(CameraCoreDefaultCameraPickerReason reason) {
  switch (reason) {
    case CameraCoreDefaultCameraPickerReason::firstLaunchOrMissing:
      return QStringLiteral("Pick the camera CameraCore should use by default.");
    case CameraCoreDefaultCameraPickerReason::changeDefault:
      return QStringLiteral("Choose a new default camera for CameraCore.");
    case CameraCoreDefaultCameraPickerReason::disconnected:
      return QStringLiteral("The saved default camera is not available. Choose another camera to continue.");
  }
  return {};
}

CameraCoreDefaultCameraPickerView::CameraCoreDefaultCameraPickerView(CameraCoreDefaultCameraPickerReason reason,
                                                                     AppSettings& settings,
                                                                     CameraCoreDeviceCatalog* catalog, QWidget* parent)
    : QWidget(parent), m_reason(reason), m_settings(settings), m_catalog(catalog) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(16);
  m_message = new QLabel(cameraCoreDefaultCameraPickerMessage(reason), this);
  m_message->setWordWrap(true);
  QPalette secondary = m_message->palette();
  secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
  m_message->setPalette(secondary);
  column->addWidget(m_message);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* list = new QWidget(scroll);
  m_rows = new QVBoxLayout(list);
  m_rows->setContentsMargins(0, 0, 0, 0);
  m_rows->setSpacing(8);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);

  auto* footer = new QHBoxLayout;
  footer->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(cancel, &QPushButton::clicked, this, &CameraCoreDefaultCameraPickerView::cancelled);
  footer->addWidget(cancel);
  column->addLayout(footer);

  if (m_catalog) connect(m_catalog, &CameraCoreDeviceCatalog::devicesChanged, this, [this] { rebuildRows(); });
  rebuildRows();
}

void CameraCoreDefaultCameraPickerView::setReason(CameraCoreDefaultCameraPickerReason reason) {
  m_reason = reason;
  m_message->setText(cameraCoreDefaultCameraPickerMessage(reason));
  rebuildRows();
}

void CameraCoreDefaultCameraPickerView::rebuildRows() {
  while (QLayoutItem* item = m_rows->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const QList<CameraCoreDeviceInfo> devices = m_catalog ? m_catalog->videoDevices() : QList<CameraCoreDeviceInfo>{};
  QWidget* list = m_rows->parentWidget();
  if (devices.isEmpty()) {
    auto* none = new QLabel(QStringLiteral("No cameras found. Connect a camera, then try again."), list);
    none->setObjectName(QStringLiteral("noCamerasText"));
    QFont font = none->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    none->setFont(font);
    none->setAlignment(Qt::AlignCenter);
    none->setWordWrap(true);
    m_rows->addWidget(none);
  }
  const std::optional<QString> stored = m_settings.cameraCoreCameraID();
  for (const CameraCoreDeviceInfo& device : devices) {
    auto* row = new PickerCameraRow(device.localizedName, stored && *stored == device.uniqueID, list);
    row->setObjectName(QStringLiteral("cameraRow:") + device.uniqueID);
    connect(row, &QPushButton::clicked, this, [this, id = device.uniqueID] { emit picked(id); });
    m_rows->addWidget(row);
  }
  m_rows->addStretch(1);
}

void CameraCoreDefaultCameraPickerWindowController::installServices(Services services) {
  pickerServices() = services;
}

CameraCoreDefaultCameraPickerWindowController* CameraCoreDefaultCameraPickerWindowController::current() {
  return currentPicker();
}

void CameraCoreDefaultCameraPickerWindowController::show(CameraCoreDefaultCameraPickerReason reason,
                                                         std::function<void()> onSelected) {
  CameraCoreDefaultCameraPickerWindowController* picker = currentPicker();
  if (picker && picker->m_window) {
    picker->retarget(reason, std::move(onSelected));
  } else {
    picker = new CameraCoreDefaultCameraPickerWindowController(reason, std::move(onSelected));
    currentPicker() = picker;
  }
  picker->m_window->show();
  picker->m_window->raise();
  picker->m_window->activateWindow();
  pickerCenter().post(kOwnWindowsVisibilityChanged);
}

namespace {
// The window's close button hides the picker through the controller, never destroying it first.
class PickerCloseGuard : public QObject {
 public:
  PickerCloseGuard(QObject* parent, std::function<void()> onClose) : QObject(parent), m_onClose(std::move(onClose)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    event->ignore();
    QMetaObject::invokeMethod(this, [this] { m_onClose(); }, Qt::QueuedConnection);
    return true;
  }

 private:
  std::function<void()> m_onClose;
};
}  // namespace

CameraCoreDefaultCameraPickerWindowController::CameraCoreDefaultCameraPickerWindowController(
    CameraCoreDefaultCameraPickerReason reason, std::function<void()> onSelected)
    : QObject(qApp), m_reason(reason), m_onSelected(std::move(onSelected)) {
  CameraCoreDeviceCatalog* catalog = pickerServices().catalog;
  if (!catalog) catalog = m_ownCatalog = new CameraCoreDeviceCatalog(this);
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setObjectName(QStringLiteral("CameraCoreDefaultCameraPicker"));
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  applyImmersiveWindowStyle(window);
  m_view = new CameraCoreDefaultCameraPickerView(reason, pickerSettings(), catalog);
  QuilloraImmersiveBarOptions options;
  options.title = cameraCoreDefaultCameraPickerTitle(reason);
  options.accessibilityWindowLabel = QStringLiteral("CameraCore default camera picker");
  options.showsMinimize = false;
  options.showsZoom = false;
  m_chrome = new QuilloraImmersiveWindowChrome(options, m_view, nullptr, nullptr, pickerSettings(), window);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_chrome);
  window->setMinimumSize(360, 280);
  window->resize(420, 360);
  WindowPlacement::centreOnScreen(window);
  window->installEventFilter(new PickerCloseGuard(this, [this] { close(); }));
  // Weakly held: a pick or Cancel arriving after the controller is gone does nothing.
  QPointer<CameraCoreDefaultCameraPickerWindowController> self(this);
  connect(m_view, &CameraCoreDefaultCameraPickerView::picked, this, [self](const QString& id) {
    if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->pick(id); }, Qt::QueuedConnection);
  });
  connect(m_view, &CameraCoreDefaultCameraPickerView::cancelled, this, [self] {
    if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->close(); }, Qt::QueuedConnection);
  });
  m_window = window;
  // An open picker goes with the application's event loop: left to the application object's own
  // end, its window would be deleted after the toolkit is gone.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delete m_window.data(); });
}

CameraCoreDefaultCameraPickerWindowController::~CameraCoreDefaultCameraPickerWindowController() {
  if (currentPicker() == this) currentPicker() = nullptr;
  delete m_window;
}

void CameraCoreDefaultCameraPickerWindowController::retarget(CameraCoreDefaultCameraPickerReason reason,
                                                             std::function<void()> onSelected) {
  m_reason = reason;
  m_onSelected = std::move(onSelected);
  if (m_view) m_view->setReason(reason);
  if (m_chrome && m_chrome->titleBar()) m_chrome->titleBar()->setTitle(cameraCoreDefaultCameraPickerTitle(reason));
}

void CameraCoreDefaultCameraPickerWindowController::pick(const QString& uniqueID) {
  RecordingManager& manager = pickerRecordingManager();
  if (CameraChangeGate::refuses(manager)) return;
  pickerSettings().setCameraCoreCameraID(uniqueID);
  if (CameraCoreWindowHandle* window = manager.cameraCoreWindowController())
    window->cameraCoreController().selectPrimaryCamera(uniqueID);
  manager.refreshCameraCoreWindowState(false);
  std::function<void()> selected = std::exchange(m_onSelected, {});
  close();
  if (selected) selected();
}

void CameraCoreDefaultCameraPickerWindowController::close() {
  if (m_window) m_window->hide();
  const bool wasCurrent = currentPicker() == this;
  if (wasCurrent) currentPicker() = nullptr;
  pickerCenter().post(kOwnWindowsVisibilityChanged);
  // A hidden picker is forgotten; the next show builds a new window.
  deleteLater();
}
