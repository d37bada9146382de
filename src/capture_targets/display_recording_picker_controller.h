#pragma once

#include "capture_targets/display_picker_result.h"
#include "capture_targets/display_recording_picker_model.h"

#include <QObject>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

// How the display picker is shown (the floating panel). The controller owns the outcome; the
// presenter shows the view for the model and reports the user's confirm, cancel and dismissal.
class DisplayPickerPresenter {
 public:
  using Callback = std::function<void()>;
  virtual ~DisplayPickerPresenter() = default;
  virtual void show(DisplayRecordingPickerModel& model, DisplayRecordingPickerIntent intent, bool autoConfirmOnCardTap,
                    Callback onConfirm, Callback onCancel, Callback onDismissWithoutSelection) = 0;
  // The controller's close: when the panel is still visible, saves its frame, silences its close
  // report, stops watching keys and hides it. Reports nothing.
  virtual void close() = 0;
  // The X window of the panel while it is visible.
  virtual std::optional<quint32> visibleWindowID() const = 0;
  // Where the panel is on the desktop while it is visible, in root pixels.
  virtual std::optional<QRect> visibleFrame() const { return std::nullopt; }
  // `changed` is told the new visibleFrame each time the visible panel moves or is resized.
  virtual void watchFrame(std::function<void(const QRect&)> changed) { (void)changed; }
};

// The one display picker of the application: a recording of the current display in multi-display
// mode and the Focus Display screenshot ask it for a display. At most one picker is open; every
// present ends in exactly one call of its completion, with the chosen display or with nothing,
// after the panel is closed. Main thread only.
class DisplayRecordingPickerController : public QObject {
  Q_OBJECT
 public:
  using Completion = std::function<void(std::optional<DisplayPickerResult>)>;
  struct Environment {
    std::function<std::unique_ptr<DisplayPickerPresenter>()> makePresenter;
    std::function<std::unique_ptr<DisplayRecordingPickerModel>()> makeModel;
    std::function<bool()> isWindowPickerActive;
    std::function<void()> dismissWindowPicker;
    std::function<bool()> autoStartRecordingAfterDisplaySelection;
    // The still an opening's thumbnails are cut from, taken before the panel shows; none where
    // they read the X server.
    std::function<std::shared_ptr<PickerDesktopStill>()> makeDesktopStill;
    static Environment standard();
  };

  static DisplayRecordingPickerController& shared();
  explicit DisplayRecordingPickerController(Environment environment, QObject* parent = nullptr);
  ~DisplayRecordingPickerController() override;

  void present(DisplayRecordingPickerIntent intent, Completion completion);
  void confirmSelection();
  void cancelSelection();
  // reopening: a new opening follows at once, and shares the still that has not come yet.
  void finish(std::optional<DisplayPickerResult> result, bool reopening = false);
  void recordPickerWindowNumber();
  // Whether the panel of the picker being presented is up (it waits for the desktop's still).
  bool isPanelShown() const { return m_presenter && m_shown; }

  // How long the panel waits for the desktop's still before it shows without it (the desktop may
  // be asking the user first).
  static constexpr int kShowWithoutStillMs = 1500;

  bool isPresenting() const { return m_presenter != nullptr; }
  DisplayRecordingPickerModel* model() const { return m_model.get(); }
  DisplayPickerPresenter* presenter() const { return m_presenter.get(); }
  std::optional<DisplayRecordingPickerIntent> intent() const { return m_intent; }

 private:
  Environment m_env;
  std::unique_ptr<DisplayPickerPresenter> m_presenter;
  std::unique_ptr<DisplayRecordingPickerModel> m_model;
  std::optional<DisplayRecordingPickerIntent> m_intent;
  Completion m_completion;
  quint64 m_opening = 0;  // the present under way; a late show of an earlier one is dropped
  bool m_shown = false;
  // The last opening's still: while the desktop is still being asked (its permission dialog may
  // be up), a new opening waits for that answer rather than asking the user a second time.
  std::shared_ptr<PickerDesktopStill> m_lastStill;
};
