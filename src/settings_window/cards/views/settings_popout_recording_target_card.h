#pragma once

#include "settings_window/cards/views/all_displays_audio_recording_target_section.h"

#include <QPointer>
#include <QWidget>

class AppSettings;
class ModernGroupBox;

// The Recording Target card: what a screen recording captures, the microphone, the pointer, and
// whether popped-out settings windows stay out of captures. It applies to the MobilityCore and
// AppCore engines only; otherwise it shows a notice in a window of its own and nothing in the
// settings window. Turning the microphone on (from here or anywhere, while a card exists) checks
// the microphone permission and turns it back off when access is denied or refused. Redrawn
// (soon after, never inside a click) whenever the settings change.
class SettingsPopoutRecordingTargetCard : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsPopoutRecordingTargetCard(AppSettings& settings, QWidget* parent = nullptr);
  ~SettingsPopoutRecordingTargetCard() override;

  // The card's group box (identified "recordingTargetCardGroup"); none while unavailable.
  ModernGroupBox* groupBox() const { return m_group; }
  AllDisplaysAudioRecordingTargetSection* allDisplaysAudioSection() const { return m_allDisplays; }
  void reload();

 protected:
  bool event(QEvent* event) override;

 private:
  void scheduleReload();
  QWidget* buildGroupContent();

  AppSettings& m_settings;
  QPointer<ModernGroupBox> m_group;
  QPointer<QWidget> m_shown;
  QPointer<AllDisplaysAudioRecordingTargetSection> m_allDisplays;
  bool m_reloadPending = false;
};
