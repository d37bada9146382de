#pragma once

#include "settings_window/support_cards/support_card_frame.h"

class GlassyButton;
class QComboBox;
class QProgressBar;
class SettingsText;

// The update checker's controls: channel, automatic-check schedule, the check on request and its
// outcome, the save of an offered update into Downloads, and for an administrator a connection
// test. Everything shown is the shared checker's; the card keeps nothing of its own.
class SupportUpdatesCard : public SupportCardFrame {
  Q_OBJECT
 public:
  explicit SupportUpdatesCard(const SupportCardsEnvironment& environment, QWidget* parent = nullptr);

  QComboBox* channelPicker() const { return m_channel; }
  QComboBox* schedulePicker() const { return m_schedule; }
  GlassyButton* checkButton() const { return m_check; }
  GlassyButton* testConnectionButton() const { return m_test; }
  SettingsText* connectionTestText() const { return m_testLine; }
  SettingsText* statusText() const { return m_status; }
  GlassyButton* savingButton() const { return m_saving; }
  SettingsText* savedText() const { return m_saved; }
  GlassyButton* revealButton() const { return m_reveal; }
  SettingsText* downloadFailedText() const { return m_failed; }
  GlassyButton* downloadButton() const { return m_download; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void refreshColors();
  // A test started while the account was an administrator reports nothing once it is not.
  void discardConnectionTestUnlessAdmin();
  bool isAdmin() const;

  QComboBox* m_channel = nullptr;
  QComboBox* m_schedule = nullptr;
  GlassyButton* m_check = nullptr;
  QWidget* m_testRow = nullptr;
  GlassyButton* m_test = nullptr;
  QProgressBar* m_testProgress = nullptr;
  SettingsText* m_testLine = nullptr;
  SettingsText* m_status = nullptr;
  GlassyButton* m_saving = nullptr;
  SettingsText* m_saved = nullptr;
  GlassyButton* m_reveal = nullptr;
  SettingsText* m_failed = nullptr;
  GlassyButton* m_download = nullptr;
};
