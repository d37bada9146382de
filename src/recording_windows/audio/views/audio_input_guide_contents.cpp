#include "recording_windows/audio/views/audio_input_guide_contents.h"

#include "guide_windows/guide_window_contexts.h"
#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "recording_windows/audio/audio_input_device_search.h"
#include "recording_windows/audio/per_app_audio_microphone_tags_binding.h"
#include "recording_windows/audio/views/audio_input_device_chooser_view.h"
#include "recording_windows/audio/views/microphone_tag_sheets.h"

#include <QLabel>
#include <QVBoxLayout>
#include <memory>

namespace {

QWidget* audioGuidePadded(QWidget* content, int horizontal, int vertical) {
  auto* frame = new QWidget;
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
  layout->addWidget(content);
  return frame;
}

QWidget* audioGuideFallback(const QString& text) {
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignCenter);
  return audioGuidePadded(label, 20, 16);
}

// The window's own copy of the rows: typing narrows them by name, as the inline chooser's
// owner does.
QList<AudioInputDevicePickerRowModel> audioGuideFilteredRows(const AudioInputDeviceChooserContext& context) {
  QList<AudioInputDevicePickerRowModel> rows;
  for (const AudioInputDevicePickerRowModel& row : context.devices())
    if (deviceNameMatchesQuery(row.name, context.filterText())) rows.append(row);
  return rows;
}

QWidget* buildAudioDeviceChooserContent(GuideWindowSession& session) {
  const std::shared_ptr<AudioInputDeviceChooserContext> context = session.audioDeviceChooserContext();
  if (!context) return audioGuideFallback(QStringLiteral("Audio Device Chooser"));
  auto* frame = new QWidget;
  PerAppAudioMicrophoneTagsBinding* tags = nullptr;
  if (context->usesMicrophoneTags) tags = new PerAppAudioMicrophoneTagsBinding(GuideWindowController::environmentSettings(), frame);
  AudioInputDeviceChooserView::Host host;
  host.isGuideWindow = true;
  host.tags = tags;
  std::weak_ptr<AudioInputDeviceChooserContext> weak = context;
  host.onSelect = [weak](const QString& id) {
    const auto held = weak.lock();
    if (!held) return;
    if (held->onSelectDevice) held->onSelectDevice(id);
    held->selectedDeviceID = id;
    emit held->changed();
  };
  host.onRefresh = [weak] {
    const auto held = weak.lock();
    if (!held) return;
    if (held->onRefreshDevices) held->onRefreshDevices();
    if (held->refreshedDevices) held->setDevices(held->refreshedDevices());
  };
  host.onFilterTextChanged = [weak](const QString& text) {
    if (const auto held = weak.lock()) held->setFilterText(text);
  };
  auto* chooser = new AudioInputDeviceChooserView(host, frame);
  auto sync = [chooser, weak] {
    const auto held = weak.lock();
    if (!held) return;
    chooser->setFilterText(held->filterText());
    chooser->setEmptyCatalogMessage(held->emptyCatalogMessage);
    chooser->setDevices(audioGuideFilteredRows(*held));
    chooser->setSelectedDeviceID(held->selectedDeviceID);
    chooser->setInteractionDisabled(held->isInteractionDisabled);
  };
  QObject::connect(context.get(), &AudioInputDeviceChooserContext::changed, chooser, sync);
  sync();
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addWidget(chooser);
  return frame;
}

QWidget* buildAudioTroubleshootingContent(GuideWindowSession& session) {
  const std::optional<AudioInputTroubleshootingContext> context = session.audioTroubleshootingContext();
  if (!context) return audioGuideFallback(QStringLiteral("Audio Troubleshooting"));
  return audioGuidePadded(new AudioInputTroubleshootingView(context->onRefreshDevices, context->onChangeDevice), 20, 16);
}

QWidget* buildMicTagLibraryContent(GuideWindowSession&) {
  auto* binding = new PerAppAudioMicrophoneTagsBinding(GuideWindowController::environmentSettings());
  QWidget* content = audioGuidePadded(new PerAppAudioMicrophoneTagLibrarySheet(*binding), 20, 16);
  binding->setParent(content);
  return content;
}

QWidget* buildMicTagAssignmentContent(GuideWindowSession& session) {
  const std::optional<PerAppMicTagAssignmentContext> context = session.perAppMicTagAssignmentContext();
  if (!context) return audioGuideFallback(QStringLiteral("Microphone Tag Assignment"));
  auto* binding = new PerAppAudioMicrophoneTagsBinding(GuideWindowController::environmentSettings());
  QWidget* content = audioGuidePadded(
      new PerAppAudioMicrophoneDeviceTagAssignmentSheet(context->deviceName, context->deviceUID, *binding), 20, 16);
  binding->setParent(content);
  return content;
}

}  // namespace

namespace AudioInputGuideContents {

void registerContents() {
  GuideWindowController::registerContentFactory(
      GuideWindowID::audioDeviceChooser, [](GuideWindowID, GuideWindowSession& s) { return buildAudioDeviceChooserContent(s); });
  GuideWindowController::registerContentFactory(
      GuideWindowID::audioTroubleshooting,
      [](GuideWindowID, GuideWindowSession& s) { return buildAudioTroubleshootingContent(s); });
  GuideWindowController::registerContentFactory(
      GuideWindowID::perAppMicTagLibrary, [](GuideWindowID, GuideWindowSession& s) { return buildMicTagLibraryContent(s); });
  GuideWindowController::registerContentFactory(
      GuideWindowID::perAppMicTagAssignment,
      [](GuideWindowID, GuideWindowSession& s) { return buildMicTagAssignmentContent(s); });
}

}  // namespace AudioInputGuideContents
