#include "camera_windows/cards/camera_capture_card.h"

#include "camera_windows/camera_change_gate.h"
#include "recording/manager/recording_manager.h"

#include "camera_windows/cards/camera_card_labels.h"

#include "colour_vision/colour_vision_mapping.h"
#include "camera/engine/camera_headless_capture_service.h"
#include "camera/engine/camera_power_controller.h"
#include "camera_windows/pip/camera_overlay_capture_service.h"
#include "camera_windows/pip/camera_overlay_manager.h"
#include "camera_windows/pip/camera_pip_power_button.h"
#include "platform/media/camera_device.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/themed_root.h"

#include "ui/theme/theme_paint.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

const CameraCaptureCard::SizeChoice CameraCaptureCard::kSizeChoices[5] = {
    {"XS", "extra small"}, {"S", "small"}, {"M", "medium"}, {"L", "large"}, {"XL", "extra large"}};

CameraCaptureCardServices& CameraCaptureCardServices::current() {
  static CameraCaptureCardServices services;
  return services;
}

void CameraCaptureCardServices::install(CameraCaptureCardServices services) { current() = std::move(services); }

namespace {

CameraCaptureCardServices& services() { return CameraCaptureCardServices::current(); }
AppSettings& cardSettings() { return services().settings ? *services().settings : AppSettings::shared(); }

std::vector<std::shared_ptr<CameraDevice>> cardVideoDevices() {
  return services().videoDevices ? services().videoDevices() : CameraOverlayCaptureService::availableVideoDevices();
}

bool essentialIcons(const QWidget* widget) {
  return ThemeEnvironment::context(widget).d.effects.settingsIconMode == QuilloraSettingsIconMode::essential;
}

QColor cardGreen() { return colorblindAdjustedColor(SystemColors::green()); }
QColor cardBlue() { return colorblindAdjustedColor(SystemColors::blue()); }

// "Active" or "Disabled" with its dot on a capsule of the status colour.
class CameraCardStatusBadge : public QWidget {
 public:
  CameraCardStatusBadge(std::function<bool()> isOn, QWidget* parent) : QWidget(parent), m_isOn(std::move(isOn)) {
    setObjectName(QStringLiteral("cameraStatusBadge"));
  }
  QString text() const { return m_isOn() ? QStringLiteral("Active") : QStringLiteral("Disabled"); }
  QSize sizeHint() const override {
    return QSize(12 + 12 + 8 + QFontMetrics(badgeFont()).horizontalAdvance(text()) + 12, 28);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ThemeContext theme = ThemeEnvironment::context(this);
    const bool on = m_isOn();
    const bool essential = theme.d.effects.settingsIconMode == QuilloraSettingsIconMode::essential;
    const QColor status = essential ? (on ? ThemeSystemColors::primary(theme.scheme) : ThemeSystemColors::secondary(theme.scheme))
                                    : (on ? cardGreen() : ThemeSystemColors::secondary(theme.scheme));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(capsule.topLeft(), capsule.bottomRight());
    QColor a = status, b = status;
    a.setAlphaF(0.1);
    b.setAlphaF(0.05);
    fill.setColorAt(0, a);
    fill.setColorAt(1, b);
    QColor stroke = status;
    stroke.setAlphaF(0.2);
    p.setPen(QPen(stroke, 1));
    p.setBrush(fill);
    p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const QPointF dot(12 + 6, height() / 2.0);
    if (theme.d.effects.settingsIconMode == QuilloraSettingsIconMode::decorated) {
      QColor outer = status;
      outer.setAlphaF(0.2);
      p.setPen(Qt::NoPen);
      p.setBrush(outer);
      p.drawEllipse(dot, 6, 6);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(status);
    p.drawEllipse(dot, 4, 4);
    p.setFont(badgeFont());
    // The word reads on its capsule (the status colour's faint tint over the card) at 4.5:1, 7:1
    // under High Contrast, with room for the shades the card's own fill adds beneath it.
    const double ratio = theme.profile() == QuilloraUIThemeChromeProfile::highContrast ? 7.7 : 5.2;
    p.setPen(ThemePaint::readableText(status, ThemePaint::composited(a, theme.d.colors.cardBackground), ratio));
    p.drawText(QRectF(12 + 12 + 8, 0, width() - 32, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  }

 private:
  QFont badgeFont() const {
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    return f;
  }
  std::function<bool()> m_isOn;
};

// A size chip: its label on a rounded plate, coloured by selection and engine.
class CameraSizeChip : public QPushButton {
 public:
  CameraSizeChip(const QString& label, bool selected, CameraCaptureCard::Engine engine, QWidget* parent)
      : QPushButton(label, parent), m_selected(selected), m_engine(engine) {
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    setFont(f);
  }
  bool isSelectedChip() const { return m_selected; }
  QSize sizeHint() const override {
    return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 24, QFontMetrics(font()).height() + 20);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ThemeContext theme = ThemeEnvironment::context(this);
    const bool flat = m_engine == CameraCaptureCard::Engine::appCore &&
                      theme.d.effects.settingsIconMode == QuilloraSettingsIconMode::essential;
    const QColor accent = m_engine == CameraCaptureCard::Engine::screen ? cardGreen() : cardBlue();
    const QColor control = palette().color(QPalette::Button);
    const QColor secondary = ThemeSystemColors::secondary(theme.scheme);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    QBrush fill;
    QColor stroke;
    QColor text = ThemeSystemColors::primary(theme.scheme);
    if (m_selected && !flat) {
      // The engine's colour, deep enough for the white label to read on it at 4.5:1 (the
      // gradient's lighter end too).
      const QColor plateColour = ThemePaint::readableFill(accent, Qt::white, 0.8);
      QLinearGradient g(plate.topLeft(), plate.bottomRight());
      QColor end = plateColour;
      end.setAlphaF(0.8);
      g.setColorAt(0, plateColour);
      g.setColorAt(1, end);
      fill = g;
      stroke = accent;
      stroke.setAlphaF(0.3);
      text = Qt::white;
    } else if (m_selected) {
      fill = theme.d.colors.sidebarSelectionFill;
      stroke = theme.d.colors.border;
    } else {
      QLinearGradient g(plate.topLeft(), plate.bottomRight());
      QColor end = control;
      if (!flat) end.setAlphaF(0.8);
      g.setColorAt(0, control);
      g.setColorAt(1, end);
      fill = g;
      stroke = secondary;
      stroke.setAlphaF(0.2);
    }
    p.setPen(QPen(stroke, 1));
    p.setBrush(fill);
    p.drawRoundedRect(plate, 10, 10);
    p.setPen(text);
    p.drawText(plate, Qt::AlignCenter, this->text());
  }

 private:
  bool m_selected;
  CameraCaptureCard::Engine m_engine;
};

}  // namespace

CameraCaptureCard::CameraCaptureCard(Engine engine, QWidget* headerControls, QWidget* parent)
    : QWidget(parent), m_engine(engine) {
  setObjectName(engine == Engine::screen ? QStringLiteral("CameraCaptureCard") : QStringLiteral("AppCoreCameraCard"));
  m_body = new QWidget;
  const QColor color = engine == Engine::screen ? cardGreen()
                       : essentialIcons(this)   ? ThemeSystemColors::secondary(ThemeEnvironment::colorScheme(this))
                                                : cardBlue();
  m_box = new ModernGroupBox(engine == Engine::screen ? QStringLiteral("Camera Capture") : QStringLiteral("AppCore Camera"),
                             QStringLiteral("video.fill"), color, m_body, this);
  m_box->setPopoutCardID(QStringLiteral("cameraCapture"));
  auto* titleTrailing = new QWidget;
  auto* row = new QHBoxLayout(titleTrailing);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  m_power = new CameraPiPPowerButton(titleTrailing);
  m_power->setOn(isCameraEnabled());
  connect(m_power, &QAbstractButton::clicked, this, [this] { togglePower(); });
  row->addWidget(m_power);
  if (headerControls) row->addWidget(headerControls);
  m_box->setTitleTrailing(titleTrailing);
  m_badge = new CameraCardStatusBadge([this] { return isCameraEnabled(); }, nullptr);
  m_box->setHeaderTrailing(m_badge);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(m_box);
  new QVBoxLayout(m_body);
  rebuildBody();

  connect(&cardSettings(), &AppSettings::settingChanged, this, [this](SettingId id) {
    const bool screen = m_engine == Engine::screen;
    const bool trigger = screen ? (id == SettingId::cameraEnabled || id == SettingId::cameraPiPEnabled ||
                                   id == SettingId::cameraPreviewEnabled)
                                : id == SettingId::appCoreCameraEnabled;
    const bool shown = trigger || id == SettingId::cameraSizePreset ||
                       id == (screen ? SettingId::selectedCameraDeviceID : SettingId::appCoreCameraDeviceID);
    if (shown) {
      // Rebuilt after the writer returns: a chip or menu item may be the one that changed it.
      QMetaObject::invokeMethod(this, [this] { rebuildBody(); refreshHeader(); }, Qt::QueuedConnection);
    }
    if (trigger && isVisible()) syncOverlayVisibility();
  });
}

bool CameraCaptureCard::isCameraEnabled() const {
  return m_engine == Engine::screen ? cardSettings().cameraEnabled() : cardSettings().appCoreCameraEnabled();
}

QString CameraCaptureCard::chosenCameraID() const {
  return m_engine == Engine::screen ? cardSettings().selectedCameraDeviceID() : cardSettings().appCoreCameraDeviceID();
}

QString CameraCaptureCard::cameraMenuTitle() const {
  const QString chosen = chosenCameraID();
  const std::vector<std::shared_ptr<CameraDevice>> devices = cardVideoDevices();
  for (const std::shared_ptr<CameraDevice>& device : devices)
    if (device && device->uniqueID() == chosen) return device->localizedName();
  // None chosen: the bubble films the camera it falls back to, and the card names that one.
  if (chosen.isEmpty())
    if (const std::shared_ptr<CameraDevice> fallback = cameraToFilm(devices, std::nullopt))
      return fallback->localizedName();
  return QStringLiteral("Select camera…");
}

void CameraCaptureCard::refreshHeader() {
  m_power->setOn(isCameraEnabled());
  m_badge->updateGeometry();
  m_badge->update();
}

void CameraCaptureCard::rebuildBody() {
  QLayout* layout = m_body->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    if (item->layout()) delete item->layout();
    delete item;
  }
  m_cameraMenu = nullptr;
  auto* column = static_cast<QVBoxLayout*>(layout);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(24);

  auto* status = new QWidget(m_body);
  status->setObjectName(QStringLiteral("cameraStatusRow"));
  auto* statusColumn = new QVBoxLayout(status);
  statusColumn->setContentsMargins(0, 0, 0, 0);
  statusColumn->setSpacing(6);
  auto* title = new QLabel(QStringLiteral("Camera Status"), status);
  QFont titleFont = title->font();
  titleFont.setPixelSize(16);
  titleFont.setWeight(QFont::Medium);
  title->setFont(titleFont);
  auto* subtitle =
      cameraCardLabel(QStringLiteral("Use the power button, the tray menu, or a hotkey in Settings"), 14, QFont::Normal, true, status);
  subtitle->setWordWrap(true);
  statusColumn->addWidget(title);
  statusColumn->addWidget(subtitle);
  column->addWidget(status);
  if (!isCameraEnabled()) {
    status->setMinimumHeight(96);
    return;
  }

  auto* controls = new QWidget(m_body);
  controls->setObjectName(QStringLiteral("cameraControls"));
  auto* controlsColumn = new QVBoxLayout(controls);
  controlsColumn->setContentsMargins(0, 0, 0, 0);
  controlsColumn->setSpacing(20);

  auto* sizeGroup = new QVBoxLayout;
  sizeGroup->setSpacing(10);
  sizeGroup->addWidget(cameraCardLabel(QStringLiteral("Size"), 13, QFont::DemiBold, true, controls));
  auto* chips = new QHBoxLayout;
  chips->setSpacing(6);
  const QString preset = cardSettings().cameraSizePreset();
  for (const SizeChoice& choice : kSizeChoices) {
    const QString value = QString::fromLatin1(choice.value);
    auto* chip = new CameraSizeChip(QString::fromLatin1(choice.label), preset == value, m_engine, controls);
    chip->setObjectName(QStringLiteral("sizeChip:") + value);
    connect(chip, &QPushButton::clicked, this, [this, value] { chooseSize(value); });
    chips->addWidget(chip);
  }
  chips->addStretch(1);
  sizeGroup->addLayout(chips);
  controlsColumn->addLayout(sizeGroup);

  auto* cameraGroup = new QVBoxLayout;
  cameraGroup->setSpacing(10);
  cameraGroup->addWidget(cameraCardLabel(QStringLiteral("Camera"), 13, QFont::DemiBold, true, controls));
  m_cameraMenu = new QToolButton(controls);
  m_cameraMenu->setObjectName(QStringLiteral("cameraMenu"));
  m_cameraMenu->setIcon(QIcon::fromTheme(QStringLiteral("video.fill")));
  m_cameraMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  m_cameraMenu->setPopupMode(QToolButton::InstantPopup);
  m_cameraMenu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_cameraMenu->setText(cameraMenuTitle());
  auto* menu = new QMenu(m_cameraMenu);
  // Asked afresh each time it opens: cameras come and go.
  connect(menu, &QMenu::aboutToShow, this, [this] { fillCameraMenu(); });
  m_cameraMenu->setMenu(menu);
  fillCameraMenu();
  cameraGroup->addWidget(m_cameraMenu);
  controlsColumn->addLayout(cameraGroup);
  column->addWidget(controls);
}

void CameraCaptureCard::fillCameraMenu() {
  if (!m_cameraMenu) return;
  QMenu* menu = m_cameraMenu->menu();
  menu->clear();
  m_cameraMenu->setText(cameraMenuTitle());
  const std::vector<std::shared_ptr<CameraDevice>> devices = cardVideoDevices();
  if (devices.empty()) {
    menu->addAction(QStringLiteral("No cameras found"))->setEnabled(false);
    return;
  }
  for (const std::shared_ptr<CameraDevice>& device : devices) {
    QAction* action = menu->addAction(device->localizedName());
    action->setData(device->uniqueID());
    connect(action, &QAction::triggered, this, [this, id = device->uniqueID()] { chooseCamera(id); });
  }
}

void CameraCaptureCard::togglePower() {
  const bool wanted = !isCameraEnabled();
  const QString source = QStringLiteral("SettingsCard");
  CameraCaptureCardServices& s = services();
  if (m_engine == Engine::screen) {
    if (s.setScreenCameraEnabled) s.setScreenCameraEnabled(wanted, source);
    else CameraPowerController::shared().setMobilityCoreCameraEnabled(wanted, source);
  } else {
    if (s.setAppCoreCameraEnabled) s.setAppCoreCameraEnabled(wanted, source);
    else CameraPowerController::shared().setAppCoreCameraEnabled(wanted, source);
  }
  refreshHeader();
  if (s.refreshStatusMenu) s.refreshStatusMenu();
}

void CameraCaptureCard::chooseSize(const QString& value) { cardSettings().setCameraSizePreset(value); }

void CameraCaptureCard::chooseCamera(const QString& uniqueID) {
  if (CameraChangeGate::refuses(RecordingManager::shared())) return fillCameraMenu();
  if (m_engine == Engine::appCore) {
    cardSettings().setAppCoreCameraDeviceID(uniqueID);
    return;
  }
  cardSettings().setSelectedCameraDeviceID(uniqueID);
  // The bubble is configured again with the chosen camera.
  if (services().showOverlay) services().showOverlay();
  else CameraOverlayManager::shared().showOverlay();
}

void CameraCaptureCard::syncOverlayVisibility() {
  CameraCaptureCardServices& s = services();
  auto show = [&] { s.showOverlay ? s.showOverlay() : CameraOverlayManager::shared().showOverlay(); };
  auto hide = [&] { s.hideOverlay ? s.hideOverlay() : CameraOverlayManager::shared().hideOverlay(); };
  const bool windowExists =
      s.overlayWindowExists ? s.overlayWindowExists() : CameraOverlayManager::shared().windowController() != nullptr;
  AppSettings& settings = cardSettings();
  if (m_engine == Engine::appCore) {
    if (settings.appCoreCameraEnabled()) {
      if (!windowExists) show();
    } else {
      hide();
    }
    return;
  }
  if (settings.cameraEnabled() && settings.cameraPreviewEnabled() && settings.cameraPiPEnabled()) {
    if (!windowExists) show();
    return;
  }
  if (!settings.cameraEnabled() && settings.cameraPiPEnabled()) settings.setCameraPiPEnabled(false);
  hide();
}

void CameraCaptureCard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) syncOverlayVisibility();
}
