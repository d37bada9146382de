#pragma once

#include "guide_windows/model/guide_window_id.h"
#include "guide_windows/guide_window_contexts.h"
#include "guide_windows/guide_window_payload.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

// The observable state of one open guide window: what it is opened on (payload, feature-guide
// focus and its generation, the openers' contexts), whether it is pinned, and whether the
// screenshot it previews is being marked up. Made by the window's controller and ended with it,
// so a window opened again starts afresh. Main thread only.
class GuideWindowSession : public QObject {
  Q_OBJECT
 public:
  GuideWindowSession(GuideWindowID guideID, std::optional<GuideWindowPayload> payload, QObject* parent = nullptr);

  GuideWindowID guideID() const { return m_guideID; }

  // The window's controller (a GuideWindowController); none until it has finished its own
  // construction and after it is gone.
  QObject* controller() const { return m_controller; }
  void setController(QObject* controller) { m_controller = controller; }

  bool isWindowPinned() const { return m_isWindowPinned; }
  void setWindowPinned(bool pinned);

  // A payload that differs from the current one ends screenshot editing; an equal one keeps it.
  const std::optional<GuideWindowPayload>& payload() const { return m_payload; }
  void setPayload(std::optional<GuideWindowPayload> payload);

  const std::optional<FeatureGuideFocus>& featureGuideFocus() const { return m_featureGuideFocus; }
  quint64 featureGuideFocusGeneration() const { return m_featureGuideFocusGeneration; }
  // Sets the focus and counts one more delivery, so the same anchor delivered again is still a
  // change the content reacts to.
  void deliverFeatureGuideFocus(const FeatureGuideFocus& focus);

  // Replaced, never merged, by each configure step that sets them.
  std::shared_ptr<AudioInputDeviceChooserContext> audioDeviceChooserContext() const { return m_audioDeviceChooser; }
  void setAudioDeviceChooserContext(std::shared_ptr<AudioInputDeviceChooserContext> context);
  std::optional<AudioInputTroubleshootingContext> audioTroubleshootingContext() const { return m_audioTroubleshooting; }
  void setAudioTroubleshootingContext(std::optional<AudioInputTroubleshootingContext> context);
  std::optional<PerAppMicTagAssignmentContext> perAppMicTagAssignmentContext() const { return m_micTagAssignment; }
  void setPerAppMicTagAssignmentContext(std::optional<PerAppMicTagAssignmentContext> context);
  std::optional<BatchCaptureHistoryPickerContext> batchCaptureHistoryPickerContext() const { return m_batchPicker; }
  void setBatchCaptureHistoryPickerContext(std::optional<BatchCaptureHistoryPickerContext> context);
  std::shared_ptr<AboutUninstallSessionState> aboutUninstallState() const { return m_aboutUninstall; }
  void setAboutUninstallState(std::shared_ptr<AboutUninstallSessionState> state);

  bool isScreenshotEditing() const { return m_isScreenshotEditing; }
  void setScreenshotEditing(bool editing);

 signals:
  // Any published field changed (after the change).
  void changed();
  void isWindowPinnedChanged(bool pinned);
  void payloadChanged();
  void featureGuideFocusChanged();
  void contextsChanged();
  void isScreenshotEditingChanged(bool editing);

 private:
  const GuideWindowID m_guideID;
  QPointer<QObject> m_controller;
  bool m_isWindowPinned = false;
  std::optional<GuideWindowPayload> m_payload;
  std::optional<FeatureGuideFocus> m_featureGuideFocus;
  quint64 m_featureGuideFocusGeneration = 0;
  std::shared_ptr<AudioInputDeviceChooserContext> m_audioDeviceChooser;
  std::optional<AudioInputTroubleshootingContext> m_audioTroubleshooting;
  std::optional<PerAppMicTagAssignmentContext> m_micTagAssignment;
  std::optional<BatchCaptureHistoryPickerContext> m_batchPicker;
  std::shared_ptr<AboutUninstallSessionState> m_aboutUninstall;
  bool m_isScreenshotEditing = false;
};
