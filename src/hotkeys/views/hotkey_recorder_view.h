#pragma once

#include <QWidget>

class HotkeyRecorder;
class HotkeyManager;
class QLabel;
class QPushButton;
class Scheduler;

// The shortcut field of one action in the Hot Keys settings: shows the current shortcut, a click
// records a new one (the keyboard is grabbed while recording, so typed keys reach no other
// control), "Clear" removes it. A recorded shortcut another application holds is said under the
// field, which keeps the current one.
class HotkeyRecorderView : public QWidget {
  Q_OBJECT
 public:
  HotkeyRecorderView(const QString& action, HotkeyManager& manager, QWidget* parent = nullptr);
  // With the scheduler that runs the recorder's delayed commit (tests pass their own).
  HotkeyRecorderView(const QString& action, HotkeyManager& manager, Scheduler& scheduler, QWidget* parent = nullptr);
  ~HotkeyRecorderView() override;

  HotkeyRecorder& recorder() { return *m_recorder; }
  // The line under the field that says why a recorded shortcut was not taken (hidden otherwise).
  QLabel* refusalLabel() const { return m_refusal; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refresh();

  HotkeyRecorder* m_recorder;
  QPushButton* m_field;
  QPushButton* m_clear;
  QLabel* m_refusal;
};
