#pragma once

#include "settings_window/tabs/recording/views/app_core_audio_settings_view.h"
#include "ui/theme/views/modern_group_box.h"

#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <functional>

class AppSettings;
class NotificationCenter;
class QHBoxLayout;
class QVBoxLayout;
class RecordingEngineGuideSection;
class RecordingManager;
class SettingsPopoutDisplaySetupCard;
class SettingsPopoutEngineAndQualityCard;
class SettingsPopoutRecordingExclusionsCard;
class SettingsPopoutRecordingTargetCard;

// The settings window's Recording tab: the header, the engine guide (while information notes are
// on), Display Setup, the cards of the engine and target, Recording Exclusions, Engine & Quality
// beside Recording Target (alone under CameraCore), and CameraCore's microphone level card. It
// places cards only: each one keeps itself. When it comes on screen, and whenever the engine, the
// display mode or an AppCore audio setting changes, it has the settings correct a target the new
// setup does not allow. "QuilloraScrollToRecordingTargetCard" and
// "QuilloraScrollToRecognizedGameAppsCard" bring those cards to the top (when they are shown).
class RecordingTabView : public QScrollArea {
  Q_OBJECT
 public:
  // CameraCore's microphone level card, made by the camera views once they are there; without a
  // builder the page has none.
  static void setCameraCoreMicrophoneLevelCardBuilder(std::function<QWidget*()> builder);

  RecordingTabView(AppSettings& settings, RecordingManager& recordingManager, NotificationCenter& center,
                   QWidget* parent = nullptr);
  ~RecordingTabView() override;

  // The object names of the page's shown items, top to bottom (the engine row as its two cards).
  QStringList shownItems() const;
  // The object names of the engine cards group's members.
  QStringList engineCards() const;
  RecordingEngineGuideSection* engineGuide() const { return m_guide; }
  SettingsPopoutRecordingTargetCard* recordingTargetCard() const { return m_target; }
  SettingsPopoutEngineAndQualityCard* engineAndQualityCard() const { return m_engine; }
  AppCoreAudioSettingsView* appCoreAudioSettings() const { return m_appCoreAudio; }
  ModernGroupBox* recognizedGameAppsBox() const { return m_gameApps; }
  // Scrolls (ease-in-out, 0.35 s) so that the shown widget named `identity` is at the top;
  // false, and nothing moves, when the page does not show it.
  bool scrollToCard(const QString& identity);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeHeader();
  void scheduleRefresh();
  void refresh();
  void rebuildEngineCards();
  QString engineCardsSignature() const;

  AppSettings& m_settings;
  RecordingManager& m_manager;
  NotificationCenter& m_center;
  QList<quint64> m_observers;
  QWidget* m_page = nullptr;
  RecordingEngineGuideSection* m_guide = nullptr;
  SettingsPopoutDisplaySetupCard* m_displaySetup = nullptr;
  QWidget* m_engineGroup = nullptr;
  QVBoxLayout* m_engineGroupLayout = nullptr;
  QString m_engineSignature;
  QPointer<AppCoreAudioSettingsView> m_appCoreAudio;
  QPointer<ModernGroupBox> m_gameApps;
  SettingsPopoutRecordingExclusionsCard* m_exclusions = nullptr;
  SettingsPopoutEngineAndQualityCard* m_engine = nullptr;
  SettingsPopoutRecordingTargetCard* m_target = nullptr;
  QWidget* m_microphoneLevelSlot = nullptr;
  QPointer<QWidget> m_microphoneLevelCard;
  bool m_refreshPending = false;
  bool m_checkedOnShow = false;
};
