#include "guide/contents/views/camera_core_capture_settings_guide.h"

#include "recording/camera_control/camera_core_controller.h"
#include "recording/camera_control/camera_core_window_handle.h"
#include "camera/pipeline/camera_core_filter.h"
#include "guide/contents/views/guide_content_parts.h"
#include "guide/views/guide_view_parts.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/option_group_keys.h"

#include <QVBoxLayout>

CameraCoreCaptureSettingsGuide::CameraCoreCaptureSettingsGuide(AppSettings& settings, RecordingManager& recordingManager,
                                                               const QColor& accentColor, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_recordingManager(recordingManager) {
  setObjectName(QStringLiteral("CameraCoreCaptureSettingsGuide"));
  auto* stack = new QWidget;
  auto* column = new QVBoxLayout(stack);
  column->setContentsMargins(28, 24, 28, 24);
  column->setSpacing(12);

  auto* header = new QVBoxLayout;
  header->setSpacing(6);
  header->addWidget(GuideViewParts::symbol(QStringLiteral("camera.filters"), 13, accentColor), 0, Qt::AlignLeading);
  header->addWidget(GuideViewParts::text(
      QStringLiteral("Live filters apply to the CameraCore preview and recorded video. They do not affect screenshots or "
                     "other capture modes."),
      SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));
  column->addLayout(header);

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(8);
  QList<SelectableOptionButton*> group;
  for (const CameraCoreFilterID filter : allCameraCoreFilterIDs()) {
    const QString name = ::displayName(filter);
    auto* button = new SelectableOptionButton;
    // Marked selectable before anything can ask assistive technology about it.
    GuideContentParts::setAccessibleSelected(button, false);
    button->setText(name);
    button->setObjectName(QStringLiteral("cameraFilter_") + caseName(filter));
    button->setAccentColor(accentColor);
    button->setCornerRadius(10);
    button->setCompact(false);
    button->setLayoutMetrics(std::nullopt);
    button->setOptionLayout(SelectableOptionButtonLayout::roundedRect);
    button->setShowsAccentFill(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAccessibleName(name + QStringLiteral(" filter"));
    connect(button, &QAbstractButton::clicked, this, [this, filter] { choose(filter); });
    m_buttons.insert(filter, button);
    buttons->addWidget(button);
    group << button;
  }
  OptionGroupKeys::formGroup(group);
  column->addLayout(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GuideContentParts::limitedWidth(stack, 560, false));

  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::cameraCoreFilterID) refresh();
  });
  refresh();
}

void CameraCoreCaptureSettingsGuide::choose(CameraCoreFilterID filter) {
  if (CameraCoreWindowHandle* window = m_recordingManager.cameraCoreWindowController()) {
    window->cameraCoreController().selectFilter(filter);
    return;
  }
  m_settings.setCameraCoreFilterID(filter);
}

void CameraCoreCaptureSettingsGuide::refresh() {
  const CameraCoreFilterID stored = m_settings.cameraCoreFilterIDCase();
  for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
    it.value()->setSelected(it.key() == stored);
    GuideContentParts::setAccessibleSelected(it.value(), it.key() == stored);
  }
}
