#pragma once

#include "settings_window/cards/parked_card_pop_in_setting.h"
#include "settings_window/cardwindows/settings_parked_card_prompt_state.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class AppSettings;

// The small modeless prompts that guard popping parked cards in: one borderless window above
// the others, centred on the window that asked (on the screen without one), blocking nothing.
// One window serves every prompt of the process and is never closed; a newer prompt replaces
// the one on screen and its action never runs. Return confirms; Escape (in the prompt only),
// Cancel and a close request cancel; the first answer counts. Main thread only.
class SettingsParkedCardModelessPromptController : public QObject, public ParkedCardTurnOffAskPrompt {
  Q_OBJECT
 public:
  static SettingsParkedCardModelessPromptController& shared();
  explicit SettingsParkedCardModelessPromptController(AppSettings& settings, QObject* parent = nullptr);
  ~SettingsParkedCardModelessPromptController() override;

  // `onCancel` runs when this prompt is cancelled (not when a newer prompt replaces it).
  void showPopInConfirmation(const QString& cardTitle, QWidget* anchorWindow, std::function<void()> onConfirm,
                             std::function<void()> onCancel = {});
  void showTurnOffAskConfirmation(QWidget* anchorWindow, std::function<void()> onConfirm) override;
  void showPinnedNotice(QWidget* anchorWindow);
  // Shows nothing while no card is parked.
  void showPopInAllConfirmation(QWidget* anchorWindow, std::function<void()> onConfirm);

  void confirm();
  void cancel();
  bool isShowing() const;
  QWidget* panel() const { return m_panel; }
  // The prompt on screen (none once answered).
  QWidget* promptView() const { return m_view; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show(const SettingsParkedCardPromptContent& content, QWidget* anchorWindow, std::function<void()> onConfirm,
            std::function<void()> onCancel = {});
  void hidePrompt();
  void discardView();
  void removeKeyMonitor();

  AppSettings& m_settings;
  QPointer<QWidget> m_panel;
  QPointer<QWidget> m_view;
  SettingsParkedCardPromptAnswer m_answer;
  bool m_keyMonitorInstalled = false;
};
