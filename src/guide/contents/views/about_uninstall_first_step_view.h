#pragma once

#include <QWidget>
#include <memory>

class AboutUninstallSessionState;
class QCheckBox;
class QPushButton;

// The first step of uninstalling: the user ticks that the application and its data will be
// removed for good before "Continue to uninstall" can be pressed (Return presses it then;
// Escape is "Cancel"). Either button closes the uninstall guide window first and then hands
// control back to the opener through the state's callback, once. Nothing is removed here.
class AboutUninstallFirstStepView : public QWidget {
  Q_OBJECT
 public:
  explicit AboutUninstallFirstStepView(std::shared_ptr<AboutUninstallSessionState> state, QWidget* parent = nullptr);

  QCheckBox* understandToggle() const { return m_toggle; }
  QPushButton* cancelButton() const { return m_cancel; }
  QPushButton* continueButton() const { return m_continue; }

 private:
  void refresh();
  void finish(bool proceed);

  std::shared_ptr<AboutUninstallSessionState> m_state;
  QCheckBox* m_toggle = nullptr;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_continue = nullptr;
};
