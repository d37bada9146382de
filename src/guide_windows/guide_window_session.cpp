#include "guide_windows/guide_window_session.h"

GuideWindowSession::GuideWindowSession(GuideWindowID guideID, std::optional<GuideWindowPayload> payload,
                                       QObject* parent)
    : QObject(parent), m_guideID(guideID), m_payload(std::move(payload)) {}

void GuideWindowSession::setWindowPinned(bool pinned) {
  if (pinned == m_isWindowPinned) return;
  m_isWindowPinned = pinned;
  emit isWindowPinnedChanged(pinned);
  emit changed();
}

void GuideWindowSession::setPayload(std::optional<GuideWindowPayload> payload) {
  if (payload == m_payload) return;
  m_payload = std::move(payload);
  // A new preview always starts outside the editor.
  setScreenshotEditing(false);
  emit payloadChanged();
  emit changed();
}

void GuideWindowSession::deliverFeatureGuideFocus(const FeatureGuideFocus& focus) {
  m_featureGuideFocus = focus;
  ++m_featureGuideFocusGeneration;
  emit featureGuideFocusChanged();
  emit changed();
}

void GuideWindowSession::setAudioDeviceChooserContext(std::shared_ptr<AudioInputDeviceChooserContext> context) {
  m_audioDeviceChooser = std::move(context);
  emit contextsChanged();
  emit changed();
}

void GuideWindowSession::setAudioTroubleshootingContext(std::optional<AudioInputTroubleshootingContext> context) {
  m_audioTroubleshooting = std::move(context);
  emit contextsChanged();
  emit changed();
}

void GuideWindowSession::setPerAppMicTagAssignmentContext(std::optional<PerAppMicTagAssignmentContext> context) {
  m_micTagAssignment = std::move(context);
  emit contextsChanged();
  emit changed();
}

void GuideWindowSession::setBatchCaptureHistoryPickerContext(std::optional<BatchCaptureHistoryPickerContext> context) {
  m_batchPicker = std::move(context);
  emit contextsChanged();
  emit changed();
}

void GuideWindowSession::setAboutUninstallState(std::shared_ptr<AboutUninstallSessionState> state) {
  m_aboutUninstall = std::move(state);
  emit contextsChanged();
  emit changed();
}

void GuideWindowSession::setScreenshotEditing(bool editing) {
  if (m_isScreenshotEditing == editing) return;
  m_isScreenshotEditing = editing;
  emit isScreenshotEditingChanged(editing);
  emit changed();
}
