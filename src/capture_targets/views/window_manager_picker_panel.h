#pragma once

#include "capture_targets/views/picker_panel_window.h"
#include "capture_targets/window_manager_overlay_controller.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

class QScreen;
class UserDefaults;
#include "capture_targets/views/window_manager_picker_view.h"

// The window picker's floating panel: frameless, above normal windows, on every workspace,
// translucent, fixed at the size it opened with (920 × 560 on first use), dragged by its
// background. It never zooms or goes full screen (a frameless tool window offers neither).
class WindowManagerPickerPanel : public PickerPanelWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 920;
  static constexpr int kHeight = 560;
  explicit WindowManagerPickerPanel(QWidget* parent = nullptr);
};

// Owns the panel of the open picker: hosts the view for a model, places and shows the panel,
// answers Return and Escape while the panel is the active window, and reports confirm and
// dismissal to the picker controller. The frame is kept under "QuilloraWindowManagerPickerFrame.v2".
class WindowManagerPickerPanelController final : public QObject, public WindowPickerPresenter {
  Q_OBJECT
 public:
  static inline const QString kFrameKey = QStringLiteral("QuilloraWindowManagerPickerFrame.v2");
  // The saved frame counts only when it overlaps some screen's available area by more than this
  // on both axes.
  static constexpr double kOnScreenMargin = 80;

  explicit WindowManagerPickerPanelController(UserDefaults* defaults = nullptr);
  ~WindowManagerPickerPanelController() override;

  void show(WindowManagerOverlayModel& model, Callback onConfirm, Callback onDismissWithoutSelection) override;
  void hide() override;
  std::optional<quint32> windowID() const override;
  std::optional<QRect> visibleFrame() const override;
  void watchFrame(std::function<void(const QRect&)> changed) override { m_frameChanged = std::move(changed); }

  // The view's cancel: hides the panel and reports a dismissal.
  void cancel();
  void installKeyMonitor();
  void removeKeyMonitor();
  void saveFrame(const QRectF& frame);
  bool restoreSavedFrame(QWidget& panel);
  static void placeOnPointerScreen(QWidget& panel);
  // The saved frame when it is usable on the given screen areas: the size never below the
  // panel's, the frame shrunk by kOnScreenMargin still meeting one of the areas.
  static std::optional<QRectF> usableFrame(const QString& saved, const QList<QRectF>& availableAreas);

  WindowManagerPickerPanel* panel() const { return m_panel; }
  WindowManagerPickerView* view() const { return m_view; }
  bool hasKeyMonitor() const { return m_keyMonitor != nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void hidePanel();

  QObject* m_keyMonitor = nullptr;
  Callback m_onDismissWithoutSelection;
  Callback m_onConfirm;
  std::function<void(const QRect&)> m_frameChanged;
  QPointer<WindowManagerOverlayModel> m_hostedModel;
  bool m_suppressCloseCallback = false;
  UserDefaults* m_defaults;
  QPointer<WindowManagerPickerPanel> m_panel;
  QPointer<WindowManagerPickerView> m_view;
};
