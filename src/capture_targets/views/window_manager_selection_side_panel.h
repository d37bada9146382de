#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;
class WindowManagerOverlayModel;

// The column of chosen windows at the picker's trailing edge (multi-window picks): the count
// against the maximum, one row per window in selection order (number, icon, names, move up and
// down, remove), a notice at the maximum, and for a multi-window recording with the microphone
// on, the window whose file receives the microphone. Owns no state: everything is the model's.
class WindowManagerSelectionSidePanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 260;
  WindowManagerSelectionSidePanel(WindowManagerOverlayModel& model, QWidget* parent = nullptr);

  // What the panel shows now, for tests: "" when the element is absent.
  QString countText() const;
  QString limitNoticeText() const;
  int microphoneSlotCount() const;  // 0 without the section

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void rebuildIfNeeded();
  void rebuild();
  QString signature() const;

  QPointer<WindowManagerOverlayModel> m_model;
  QVBoxLayout* m_layout = nullptr;
  QWidget* m_content = nullptr;
  QString m_signature;
};
