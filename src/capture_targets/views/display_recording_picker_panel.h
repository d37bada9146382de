#pragma once

#include "capture_targets/display_recording_picker_controller.h"
#include "capture_targets/views/picker_panel_window.h"
#include "ui/windows/quillora_window_resize_edge_providing.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

class QTimer;
class UserDefaults;
#include "capture_targets/views/display_recording_picker_view.h"

// The display picker's floating panel: frameless, above normal windows, on every workspace,
// translucent, 680 × 560 on first use and resizable down to 480 × 420 from its edges (the window
// manager carries the resize), dragged by its background.
class DisplayRecordingPickerPanel : public PickerPanelWindow, public QuilloraWindowResizeEdgeProviding {
  Q_OBJECT
 public:
  static constexpr int kWidth = 680;
  static constexpr int kHeight = 560;
  static constexpr int kMinWidth = 480;
  static constexpr int kMinHeight = 420;
  static constexpr int kResizeBand = 6;
  static constexpr int kResizeSettleMs = 300;

  explicit DisplayRecordingPickerPanel(QWidget* parent = nullptr);

  bool isUserResizing() const override { return m_resizing; }
  bool isResizeEdge(const QPoint& windowPoint) const override { return edgesAt(windowPoint) != Qt::Edges(); }
  Qt::Edges edgesAt(const QPoint& point) const;

 signals:
  void resizeEnded();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QTimer* m_resizeSettle = nullptr;
  bool m_resizing = false;
};

// Owns the panel of one presentation: hosts the picker view, restores the frame saved under
// "QuilloraDisplayRecordingPickerFrame" or centres the panel on the pointer's screen, answers
// Escape (and Return, to confirm) while the panel is the active window, saves the frame when the
// panel moves or a resize ends, and reports a dismissal.
class DisplayRecordingPickerPanelController final : public QObject, public DisplayPickerPresenter {
  Q_OBJECT
 public:
  static inline const QString kFrameKey = QStringLiteral("QuilloraDisplayRecordingPickerFrame");
  static constexpr double kOnScreenMargin = 80;

  explicit DisplayRecordingPickerPanelController(UserDefaults* defaults = nullptr);
  ~DisplayRecordingPickerPanelController() override;

  void show(DisplayRecordingPickerModel& model, DisplayRecordingPickerIntent intent, bool autoConfirmOnCardTap,
            Callback onConfirm, Callback onCancel, Callback onDismissWithoutSelection) override;
  void close() override;
  std::optional<quint32> visibleWindowID() const override;
  std::optional<QRect> visibleFrame() const override;
  void watchFrame(std::function<void(const QRect&)> changed) override { m_frameChanged = std::move(changed); }

  void saveFrame(const QRectF& frame);
  bool restoreSavedFrame(QWidget& panel);
  static void placeOnPointerScreen(QWidget& panel);
  // The saved frame when it is usable: not below the minimum size, and still meeting one of the
  // screen areas once shrunk by kOnScreenMargin on every side.
  static std::optional<QRectF> usableFrame(const QString& saved, const QList<QRectF>& availableAreas);
  void installKeyMonitor();
  void removeKeyMonitor();

  DisplayRecordingPickerPanel* panel() const { return m_panel; }
  DisplayRecordingPickerView* view() const { return m_view; }
  bool suppressCloseCallback() const { return m_suppressCloseCallback; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void hidePanel();

  UserDefaults* m_defaults;
  QPointer<DisplayRecordingPickerPanel> m_panel;
  QPointer<DisplayRecordingPickerView> m_view;
  QPointer<DisplayRecordingPickerModel> m_model;
  Callback m_onConfirm;
  Callback m_onDismissWithoutSelection;
  std::function<void(const QRect&)> m_frameChanged;
  bool m_keyMonitor = false;
  bool m_suppressCloseCallback = false;
};
