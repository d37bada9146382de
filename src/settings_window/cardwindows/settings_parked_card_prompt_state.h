#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <utility>

// What one pop-in prompt says: its message, its explanation and its buttons (without a cancel
// title the prompt has the confirm button alone).
struct SettingsParkedCardPromptContent {
  QString messageText;
  QString informativeText;
  QString confirmButtonTitle;
  std::optional<QString> cancelButtonTitle;

  static SettingsParkedCardPromptContent popInConfirmation(const QString& cardTitle);
  static SettingsParkedCardPromptContent turnOffAskConfirmation();
  static SettingsParkedCardPromptContent pinnedNotice();
  static SettingsParkedCardPromptContent popInAllConfirmation();
};

// The answer of the prompt on screen. A new prompt drops the actions of the one it replaces
// unrun; the first of confirm and cancel (its button, Escape or a close request) counts and
// every later answer does nothing, so at most one action runs, at most once.
class SettingsParkedCardPromptAnswer {
 public:
  void begin(std::function<void()> onConfirm, std::function<void()> onCancel = {}) {
    m_onConfirm = std::move(onConfirm);
    m_onCancel = std::move(onCancel);
    m_didFinish = false;
  }
  bool isFinished() const { return m_didFinish; }
  // The action to run now (none when already answered or when the prompt has none).
  std::function<void()> confirm() {
    if (m_didFinish) return {};
    m_didFinish = true;
    m_onCancel = {};
    return std::exchange(m_onConfirm, {});
  }
  // True when this was the answer (the prompt was still open).
  bool cancel() {
    if (m_didFinish) return false;
    m_didFinish = true;
    m_onConfirm = {};
    return true;
  }
  // The cancel action of the answer just given by cancel(), taken once.
  std::function<void()> takeCancelAction() { return std::exchange(m_onCancel, {}); }

 private:
  std::function<void()> m_onConfirm;
  std::function<void()> m_onCancel;
  bool m_didFinish = false;
};
