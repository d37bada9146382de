#include "camera_windows/cards/camera_core_capture_cards.h"

#include "camera_windows/camera_change_gate.h"
#include "camera_windows/cards/camera_card_labels.h"

#include "colour_vision/colour_vision_mapping.h"
#include "recording/camera_control/camera_core_controller.h"
#include "recording/camera_control/camera_core_window_handle.h"
#include "camera/devices/camera_core_device_catalog.h"
#include "camera/devices/camera_core_slot_selection.h"
#include "camera_windows/views/camera_core_default_camera_picker.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"
#include "ui/theme/views/option_group_keys.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

CameraCoreCardServices& CameraCoreCardServices::current() {
  static CameraCoreCardServices services;
  return services;
}

void CameraCoreCardServices::install(CameraCoreCardServices services) { current() = services; }

namespace {

AppSettings& coreSettings() {
  return CameraCoreCardServices::current().settings ? *CameraCoreCardServices::current().settings : AppSettings::shared();
}
RecordingManager& coreRecordingManager() {
  return CameraCoreCardServices::current().recordingManager ? *CameraCoreCardServices::current().recordingManager
                                                            : RecordingManager::shared();
}

constexpr double kInUseOptionOpacity = 0.45;

QColor coreCardTint(const QWidget* widget) {
  const ThemeContext theme = ThemeEnvironment::context(widget);
  if (theme.d.effects.settingsIconMode == QuilloraSettingsIconMode::essential)
    return ThemeSystemColors::secondary(theme.scheme);
  return colorblindAdjustedColor(SystemColors::purple());
}

// A symbol at the option's opacity.
QPixmap optionSymbol(const QString& name, int side, double opacity) {
  const QPixmap symbol = QIcon::fromTheme(name).pixmap(side, side);
  if (opacity >= 1.0 || symbol.isNull()) return symbol;
  QPixmap faded(symbol.size());
  faded.setDevicePixelRatio(symbol.devicePixelRatio());
  faded.fill(Qt::transparent);
  QPainter painter(&faded);
  painter.setOpacity(opacity);
  painter.drawPixmap(0, 0, symbol);
  return faded;
}

// An option of a camera column: selection mark, camera symbol, name and the optional subtitle.
// A dimmed option (the camera that is the other slot's) draws itself faded: an opacity effect
// here would nest in the card's own and make the card unpaintable while it is dimmed too.
SelectableOptionButton* cameraOption(const QString& name, const std::optional<QString>& subtitle, bool selected,
                                     bool dimmed, const QString& symbol, const QColor& tint, QWidget* parent) {
  const double opacity = dimmed ? kInUseOptionOpacity : 1.0;
  auto* button = new SelectableOptionButton(QString(), parent);
  button->setSelected(selected);
  button->setAccentColor(tint);
  button->setCornerRadius(10);
  button->setCompact(false);
  button->setShowsAccentFill(true);
  button->setBodyOpacity(opacity);
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(10);
  auto* mark = new QLabel(button);
  mark->setPixmap(optionSymbol(selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 14, opacity));
  auto* icon = new QLabel(button);
  icon->setPixmap(optionSymbol(symbol, 12, opacity));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* nameLabel = new CameraOptionLabel(name, false, button);
  QFont nameFont = nameLabel->font();
  nameFont.setPixelSize(13);
  nameFont.setWeight(QFont::DemiBold);
  nameLabel->setFont(nameFont);
  nameLabel->setObjectName(QStringLiteral("optionName"));
  nameLabel->setWordWrap(true);
  nameLabel->setOpacity(opacity);
  texts->addWidget(nameLabel);
  if (subtitle) {
    auto* sub = new CameraOptionLabel(*subtitle, true, button);
    QFont subFont = sub->font();
    subFont.setPixelSize(11);
    sub->setFont(subFont);
    sub->setObjectName(QStringLiteral("optionSubtitle"));
    sub->setOpacity(opacity);
    texts->addWidget(sub);
  }
  row->addWidget(mark);
  row->addWidget(icon);
  row->addLayout(texts, 1);
  for (QLabel* child : button->findChildren<QLabel*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
  button->setMinimumHeight(row->sizeHint().height());
  button->setToolTip(subtitle.value_or(name));
  return button;
}

}  // namespace

CameraCoreRecordingDimmedCard::CameraCoreRecordingDimmedCard(QWidget* parent) : QWidget(parent) {
  auto* effect = new QGraphicsOpacityEffect(this);
  effect->setOpacity(1.0);
  setGraphicsEffect(effect);
  connect(&coreRecordingManager(), &RecordingManager::isRecordingChanged, this, [this] { applyRecordingState(); });
}

double CameraCoreRecordingDimmedCard::dimmedOpacity() const {
  return static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->opacity();
}

void CameraCoreRecordingDimmedCard::applyRecordingState() {
  const bool recording = coreRecordingManager().isRecording();
  setEnabled(!recording);
  setAttribute(Qt::WA_TransparentForMouseEvents, recording);
  static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(recording ? 0.75 : 1.0);
}

CameraCoreCaptureCard::CameraCoreCaptureCard(QWidget* parent) : CameraCoreRecordingDimmedCard(parent) {
  setObjectName(QStringLiteral("CameraCoreCaptureCard"));
  m_catalog = CameraCoreCardServices::current().catalog;
  if (!m_catalog) m_catalog = new CameraCoreDeviceCatalog(this);
  m_columns = new QWidget;
  new QHBoxLayout(m_columns);
  auto* box = new ModernGroupBox(QStringLiteral("CameraCore Camera Selection"), QStringLiteral("video.fill"),
                                 coreCardTint(this), m_columns, this);
  box->setInfoPopoverText(QStringLiteral(
      "Choose Camera 1 (default) and optional Camera 2. Multi opens two preview windows; Quillora still records one "
      "microphone track (its input is chosen in your system's sound settings)."));
  box->setPopoutCardID(QStringLiteral("cameraCoreCameraSelection"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(box);
  connect(m_catalog, &CameraCoreDeviceCatalog::devicesChanged, this, [this] { rebuild(); });
  connect(&coreSettings(), &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::cameraCoreCameraID || id == SettingId::cameraCoreSecondaryCameraID)
      QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
  });
  rebuild();
  applyRecordingState();
}

void CameraCoreCaptureCard::rebuild() {
  QLayout* layout = m_columns->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  static_cast<QHBoxLayout*>(layout)->addWidget(buildColumn(true), 1, Qt::AlignTop);
  static_cast<QHBoxLayout*>(layout)->addWidget(buildColumn(false), 1, Qt::AlignTop);
}

QWidget* CameraCoreCaptureCard::buildColumn(bool primary) {
  const QString title = primary ? QStringLiteral("Camera 1") : QStringLiteral("Camera 2");
  auto* column = new QWidget(m_columns);
  column->setObjectName(primary ? QStringLiteral("camera1Column") : QStringLiteral("camera2Column"));
  column->setAccessibleName(title);
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(10);
  stack->addWidget(cameraCardLabel(title, 13, QFont::DemiBold, true, column));
  stack->addWidget(cameraCardLabel(primary ? QStringLiteral("Default / primary camera")
                                       : QStringLiteral("Optional second camera window"),
                               11, QFont::Normal, true, column));
  auto* options = new QVBoxLayout;
  options->setSpacing(8);
  stack->addLayout(options);

  const AppSettings& settings = coreSettings();
  const std::optional<QString> own = primary ? settings.cameraCoreCameraID() : settings.cameraCoreSecondaryCameraID();
  const std::optional<QString> other = primary ? settings.cameraCoreSecondaryCameraID() : settings.cameraCoreCameraID();
  const QColor tint = coreCardTint(this);
  QList<SelectableOptionButton*> group;
  if (!primary) {
    auto* none = cameraOption(QStringLiteral("None"), std::nullopt, !own, false, QStringLiteral("video.slash"), tint, column);
    none->setObjectName(QStringLiteral("option:none"));
    none->setAccessibleName(title + QStringLiteral(", None"));
    connect(none, &QAbstractButton::clicked, this, [this] { selectSecondary(std::nullopt); });
    options->addWidget(none);
    group << none;
  }
  const QList<CameraCoreDeviceInfo> devices = m_catalog->videoDevices();
  // Camera 1 with none chosen is the camera the window falls back to: that one is marked.
  std::optional<QString> marked = own;
  if (primary && !own) {
    QStringList ids;
    for (const CameraCoreDeviceInfo& device : devices) ids << device.uniqueID;
    marked = CameraCoreSlotSelection::preferredCameraID(std::nullopt, ids);
  }
  if (devices.isEmpty()) {
    auto* empty = cameraCardLabel(QStringLiteral("No cameras found"), 13, QFont::Medium, true, column);
    empty->setObjectName(QStringLiteral("noCamerasText"));
    empty->setContentsMargins(0, 8, 0, 8);
    options->addWidget(empty);
  }
  for (const CameraCoreDeviceInfo& device : devices) {
    // Camera 2 never offers the camera that is Camera 1.
    if (!primary && other && *other == device.uniqueID) continue;
    const bool inUse = primary && other && *other == device.uniqueID;
    const std::optional<QString> subtitle = inUse ? std::optional<QString>(QStringLiteral("In use as Camera 2")) : std::nullopt;
    auto* option = cameraOption(device.localizedName, subtitle, marked && *marked == device.uniqueID, inUse,
                                QStringLiteral("video.fill"), tint, column);
    option->setObjectName(QStringLiteral("option:") + device.uniqueID);
    option->setAccessibleName(title + QStringLiteral(", ") + device.localizedName);
    option->setEnabled(!inUse);
    connect(option, &QAbstractButton::clicked, this, [this, primary, id = device.uniqueID] {
      if (primary) selectPrimary(id);
      else selectSecondary(id);
    });
    options->addWidget(option);
    group << option;
  }
  OptionGroupKeys::formGroup(group);
  return column;
}

void CameraCoreCaptureCard::selectPrimary(const QString& uniqueID) {
  AppSettings& settings = coreSettings();
  if (settings.cameraCoreSecondaryCameraID() == std::optional<QString>(uniqueID)) return;
  RecordingManager& manager = coreRecordingManager();
  if (CameraChangeGate::refuses(manager)) return rebuild();
  if (CameraCoreWindowHandle* window = manager.cameraCoreWindowController())
    window->cameraCoreController().selectPrimaryCamera(uniqueID);
  else
    settings.setCameraCoreCameraID(uniqueID);
  manager.refreshCameraCoreWindowState(false);
}

void CameraCoreCaptureCard::selectSecondary(const std::optional<QString>& uniqueID) {
  AppSettings& settings = coreSettings();
  if (uniqueID && settings.cameraCoreCameraID() == uniqueID) return;
  // An open camera window's controller stores the choice and restarts its session with it, so
  // the running camera picks Camera 2 up at once.
  RecordingManager& manager = coreRecordingManager();
  if (CameraChangeGate::refuses(manager)) return rebuild();
  if (CameraCoreWindowHandle* window = manager.cameraCoreWindowController())
    window->cameraCoreController().selectSecondaryCamera(uniqueID);
  else
    settings.setCameraCoreSecondaryCameraID(uniqueID);
  manager.refreshCameraCoreWindowState(uniqueID.has_value());
}

CameraCoreModeCard::CameraCoreModeCard(QWidget* parent) : CameraCoreRecordingDimmedCard(parent) {
  setObjectName(QStringLiteral("CameraCoreModeCard"));
  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(16);
  auto* options = new QHBoxLayout;
  options->setSpacing(8);
  const struct {
    CameraCoreCaptureMode mode;
    const char* name;
    const char* help;
  } modes[2] = {{CameraCoreCaptureMode::single, "Single", "One camera window with the default camera"},
                {CameraCoreCaptureMode::multi, "Multi", "Two camera windows; still one microphone track"}};
  for (int i = 0; i < 2; ++i) {
    auto* option = new SelectableOptionButton(QString::fromLatin1(modes[i].name), content);
    option->setObjectName(QStringLiteral("mode:") + caseName(modes[i].mode));
    option->setAccentColor(coreCardTint(this));
    option->setCornerRadius(10);
    option->setCompact(false);
    option->setShowsAccentFill(true);
    option->setToolTip(QString::fromLatin1(modes[i].help));
    option->setAccessibleName(QStringLiteral("CameraCore Mode, ") + QString::fromLatin1(modes[i].name));
    connect(option, &QAbstractButton::clicked, this, [this, mode = modes[i].mode] { chooseMode(mode); });
    options->addWidget(option, 1);
    m_options[i] = option;
  }
  OptionGroupKeys::formGroup({m_options[0], m_options[1]});
  stack->addLayout(options);
  m_caption = cameraCardLabel(QString(), 0, QFont::Normal, true, content);
  m_caption->setObjectName(QStringLiteral("modeCaption"));
  m_caption->setWordWrap(true);
  stack->addWidget(m_caption);
  m_changeDefault = new GlassyButton(QStringLiteral("Change default camera…"), content);
  m_changeDefault->setObjectName(QStringLiteral("changeDefaultCamera"));
  m_changeDefault->setToolTip(
      QStringLiteral("Choose which camera CameraCore uses by default (Single mode, and Camera 1 in Multi)"));
  m_changeDefault->setAccessibleName(QStringLiteral("Change default camera"));
  connect(m_changeDefault, &QPushButton::clicked, this, [] {
    CameraCoreDefaultCameraPickerWindowController::show(CameraCoreDefaultCameraPickerReason::changeDefault);
  });
  stack->addWidget(m_changeDefault, 0, Qt::AlignLeft);

  auto* box = new ModernGroupBox(QStringLiteral("CameraCore Mode"), QStringLiteral("rectangle.split.2x1"),
                                 coreCardTint(this), content, this);
  box->setInfoPopoverText(QStringLiteral(
      "Single opens one CameraCore window with your default camera. Multi opens a second window for Camera 2 when "
      "selected. Recording stays one MOV with two video tracks max and one microphone — never a second mic."));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(box);
  connect(&coreSettings(), &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::cameraCoreCaptureMode) refresh();
  });
  connect(&coreRecordingManager(), &RecordingManager::isRecordingChanged, this, [this] { refresh(); });
  refresh();
  applyRecordingState();
}

void CameraCoreModeCard::refresh() {
  const CameraCoreCaptureMode mode = coreSettings().cameraCoreCaptureModeCase();
  m_options[0]->setSelected(mode == CameraCoreCaptureMode::single);
  m_options[1]->setSelected(mode == CameraCoreCaptureMode::multi);
  m_caption->setText(mode == CameraCoreCaptureMode::single
                         ? QStringLiteral("Single: one camera window using your default camera, with one microphone.")
                         : QStringLiteral("Multi: two camera windows (Camera 1 + optional Camera 2), still one "
                                          "microphone track."));
  m_changeDefault->setEnabled(!coreRecordingManager().isRecording());
}

void CameraCoreModeCard::chooseMode(CameraCoreCaptureMode mode) {
  AppSettings& settings = coreSettings();
  if (settings.cameraCoreCaptureMode() == caseName(mode)) return;
  if (CameraChangeGate::refuses(coreRecordingManager())) return refresh();
  settings.setCameraCoreCaptureMode(mode);
  refresh();
  coreRecordingManager().refreshCameraCoreWindowState(mode == CameraCoreCaptureMode::multi);
}

CameraCoreMicrophoneLevelCard::CameraCoreMicrophoneLevelCard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CameraCoreMicrophoneLevelCard"));
  auto* text = new QLabel(QStringLiteral(
      "CameraCore uses the current system microphone. Keep the input level at or below approximately 85% in your "
      "system's sound settings (built‑in or external). Levels above that increase the risk of clipping and audible "
      "peaking."));
  text->setWordWrap(true);
  auto* box = new ModernGroupBox(QStringLiteral("Microphone Input Level"), QStringLiteral("mic.fill"),
                                 coreCardTint(this), text, this);
  box->setInfoPopoverText(QStringLiteral(
      "Quillora records the current system microphone (chosen in your system's sound settings). Keep that input level "
      "at or below about 85% to avoid clipping."));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(box);
}
