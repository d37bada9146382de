#include "tools/floating_toolkit/views/floating_toolbar_content.h"

#include "guide_windows/model/guide_window_id.h"
#include "platform/foundation/scheduler.h"
#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "tools/speech/toolkit_screen_reader_presenter.h"
#include "tools/floating_toolkit/floating_toolkit_call.h"
#include "tools/floating_toolkit/views/all_displays_audio_toolbar_menu.h"
#include "tools/floating_toolkit/views/floating_toolkit_button.h"
#include "tools/floating_toolkit/views/floating_toolkit_text_to_speech_toolbar_menu.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

using FloatingToolbarModel::Item;

FloatingToolbarContent::FloatingToolbarContent(AppSettings& settings, const FloatingToolkitDoors& doors,
                                               Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_doors(doors), m_scheduler(scheduler), m_layout(new QHBoxLayout(this)) {
  setObjectName(QStringLiteral("floatingToolbarContent"));
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(8);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) { settingChanged(int(id)); });
  rebuild();
}

void FloatingToolbarContent::settingChanged(int id) {
  const auto setting = SettingId(id);
  // An engine or display-mode change may leave a target the settings no longer allow.
  if (setting == SettingId::recordingEngine || setting == SettingId::displayMode)
    later([this] { FloatingToolbarModel::ensureRecordingTargetAllowed(m_settings); });
  scheduleRebuild();
}

void FloatingToolbarContent::recordingStateChanged() { scheduleRebuild(); }

void FloatingToolbarContent::scheduleRebuild() {
  if (m_rebuildPending) return;
  m_rebuildPending = true;
  QPointer<FloatingToolbarContent> self(this);
  m_scheduler.async([self] {
    if (self) self->rebuild();
  });
}

void FloatingToolbarContent::later(std::function<void()> task) {
  QPointer<FloatingToolbarContent> self(this);
  m_scheduler.async([self, task = std::move(task)] {
    if (self) task();
  });
}

bool FloatingToolbarContent::isRecording() const { return m_doors.isRecording && m_doors.isRecording(); }

void FloatingToolbarContent::rebuild() {
  m_rebuildPending = false;
  while (QLayoutItem* item = m_layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  m_controls.clear();
  m_items = FloatingToolbarModel::items(m_settings);
  for (Item item : std::as_const(m_items)) {
    QWidget* widget = makeItem(item);
    m_layout->addWidget(widget, 0, Qt::AlignVCenter);
    // Shown at once, not on a later turn: a bar measured meanwhile would report itself empty.
    widget->show();
    if (auto* button = qobject_cast<FloatingToolkitButton*>(widget)) m_controls.append({item, button});
  }
  updateGeometry();
}

FloatingToolkitButton* FloatingToolbarContent::control(Item item) const {
  for (const auto& [kind, button] : m_controls)
    if (kind == item) return button;
  return nullptr;
}

QWidget* FloatingToolbarContent::makeItem(Item item) {
  switch (item) {
    case Item::screenshotMenu:
      return makeScreenshotMenu();
    case Item::recordButton:
      return makeRecordButton();
    case Item::divider:
      return makeDivider();
    case Item::engineMenu:
      return makeEngineMenu();
    case Item::targetMenu:
      return makeTargetMenu();
    case Item::audioOnlyLabel:
      return makeAudioOnlyLabel();
    case Item::allDisplaysAudioMenu:
      return new AllDisplaysAudioToolbarMenu(
          m_settings, [this] { FloatingToolkitCall::run(m_doors.openGuideWindow, "openGuideWindow", GuideWindowID::allDisplaysAudio); },
          m_scheduler, this);
    case Item::appearanceButton:
      return makeIconButton(QStringLiteral("paintpalette.fill"), QStringLiteral("Open Appearance settings"), [this] {
        FloatingToolkitCall::run(m_doors.openSettingsWindowOnTab, "openSettingsWindowOnTab", SettingsTab::appearance);
      }, true);
    case Item::saveLocationButton:
      return makeIconButton(QStringLiteral("folder.fill"), QStringLiteral("Open Save Location settings"), [this] {
        FloatingToolkitCall::run(m_doors.openSettingsWindowOnTab, "openSettingsWindowOnTab", SettingsTab::saveLocation);
      }, true);
    case Item::archiveButton:
      return makeIconButton(QStringLiteral("doc.zipper"), QStringLiteral("Open Media Studio — Archive"), [this] {
        FloatingToolkitCall::run(m_doors.openMediaStudioArchive, "openMediaStudioArchive");
      }, true);
    case Item::magnifierButton:
      return makeIconButton(QStringLiteral("magnifyingglass.circle"), QStringLiteral("Toggle Magnifier"), [this] {
        FloatingToolkitCall::run(m_doors.toggleMagnifier, "toggleMagnifier");
      }, true);
    case Item::textToSpeechMenu:
      return new FloatingToolkitTextToSpeechToolbarMenu(ToolkitScreenReaderPresenter::shared(), m_doors, m_scheduler, this);
    case Item::guideButton:
      return makeIconButton(QStringLiteral("info.circle"), QStringLiteral("Open Toolkit components guide"), [this] {
        FloatingToolkitCall::run(m_doors.openGuideWindow, "openGuideWindow", GuideWindowID::toolkitComponents);
      }, false);
    case Item::settingsButton:
      return makeIconButton(QStringLiteral("gearshape"), QStringLiteral("Open Settings"), [this] {
        FloatingToolkitCall::run(m_doors.executeAction, "executeAction", QStringLiteral("show_settings"));
      }, true);
    case Item::toolsHubButton:
      return makeIconButton(QStringLiteral("shippingbox"), QStringLiteral("Open Quillora Tools"), [this] {
        if (m_settings.quilloraToolsLauncherEnabled()) FloatingToolkitCall::run(m_doors.showToolsLauncher, "showToolsLauncher");
      }, true);
    case Item::settingsSectionsButton:
      return makeIconButton(QStringLiteral("macwindow.on.rectangle"), QStringLiteral("Open Settings Sections"), [this] {
        FloatingToolkitCall::run(m_doors.showSettingsPopoutLauncher, "showSettingsPopoutLauncher");
      }, true);
    case Item::collapseButton:
      return makeIconButton(QStringLiteral("chevron.left"), QStringLiteral("Collapse toolkit to pill"),
                            [this] { m_settings.setFloatingToolkitCollapsed(true); }, false, 13);
  }
  return makeDivider();
}

QWidget* FloatingToolbarContent::makeDivider() {
  auto* holder = new QWidget(this);
  holder->setObjectName(QStringLiteral("floatingToolbarDivider"));
  holder->setFixedSize(5, 22);
  auto* line = new QFrame(holder);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Plain);
  line->setGeometry(2, 0, 1, 22);
  return holder;
}

FloatingToolkitButton* FloatingToolbarContent::makeIconButton(const QString& symbol, const QString& label,
                                                              std::function<void()> action, bool deferred,
                                                              double pointSize) {
  auto* button = new FloatingToolkitButton(symbol, pointSize, label, this);
  connect(button, &QToolButton::clicked, this, [this, action = std::move(action), deferred] {
    if (deferred) later(action);
    else action();
  });
  return button;
}

FloatingToolkitButton* FloatingToolbarContent::makeScreenshotMenu() {
  auto* button = new FloatingToolkitButton(QStringLiteral("camera.fill"), 12, QStringLiteral("Screenshot options"), this);
  button->setCaption(QStringLiteral("Shot"), FloatingToolkitButton::Caption::beside);
  const bool recording = isRecording();
  button->setContentOpacity(FloatingToolbarModel::isScreenshotBlocked(m_settings, recording)
                                ? FloatingToolbarModel::kBlockedScreenshotMenuOpacity
                                : 1.0);
  auto* menu = new QMenu(button);
  for (const FloatingToolbarModel::ScreenshotItem& item : FloatingToolbarModel::screenshotItems(m_settings, recording)) {
    if (item.dividerBefore) menu->addSeparator();
    QAction* action = menu->addAction(item.title);
    action->setEnabled(item.enabled);
    const QString id = item.actionID;
    connect(action, &QAction::triggered, this, [this, id] {
      later([this, id] {
        if (id.isEmpty()) FloatingToolbarModel::performWebCapture(m_doors);
        else FloatingToolkitCall::run(m_doors.executeAction, "executeAction", id);
      });
    });
  }
  button->setMenu(menu);
  return button;
}

FloatingToolkitButton* FloatingToolbarContent::makeRecordButton() {
  const bool recording = isRecording();
  auto* button = new FloatingToolkitButton(recording ? QStringLiteral("stop.circle.fill") : QStringLiteral("record.circle"),
                                           16, FloatingToolbarModel::recordAccessibilityLabel(m_settings, recording), this);
  button->setCaption(recording ? QStringLiteral("Stop") : QStringLiteral("Record"), FloatingToolkitButton::Caption::below);
  button->setRecordingDot(recording);
  button->setFixedFace(QSize(44, 36));
  connect(button, &QToolButton::clicked, this, [this] { FloatingToolbarModel::performRecordAction(m_settings, m_doors); });
  return button;
}

FloatingToolkitButton* FloatingToolbarContent::makeEngineMenu() {
  const QString name = FloatingToolbarModel::engineDisplayName(m_settings.recordingEngine());
  auto* button = new FloatingToolkitButton(QStringLiteral("bolt.circle"), 12, QStringLiteral("Recording engine: ") + name, this);
  button->setCaption(name, FloatingToolkitButton::Caption::beside);
  auto* menu = new QMenu(button);
  for (const auto& [value, title] : FloatingToolbarModel::engineChoices()) {
    const QString engine = value;
    connect(menu->addAction(title), &QAction::triggered, this,
            [this, engine] { later([this, engine] { m_settings.setRecordingEngine(engine); }); });
  }
  button->setMenu(menu);
  return button;
}

FloatingToolkitButton* FloatingToolbarContent::makeTargetMenu() {
  auto* button = new FloatingToolkitButton(QStringLiteral("display"), 12,
                                           FloatingToolbarModel::targetAccessibilityLabel(m_settings), this);
  button->setCaption(FloatingToolbarModel::currentTargetLabel(m_settings), FloatingToolkitButton::Caption::beside);
  auto* menu = new QMenu(button);
  for (const auto& [key, label] : FloatingToolbarModel::allowedTargets(m_settings)) {
    const QString target = key;
    QAction* action = menu->addAction(label);
    action->setData(target);
    connect(action, &QAction::triggered, this,
            [this, target] { later([this, target] { m_settings.setRecordingTarget(target); }); });
  }
  button->setMenu(menu);
  return button;
}

QWidget* FloatingToolbarContent::makeAudioOnlyLabel() {
  auto* label = new FloatingToolkitButton(QStringLiteral("waveform"), 12, QStringLiteral("Recording target: Audio Only"), this);
  label->setCaption(QStringLiteral("Audio Only"), FloatingToolkitButton::Caption::beside);
  label->setEnabled(true);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);  // a label, not a control
  return label;
}
