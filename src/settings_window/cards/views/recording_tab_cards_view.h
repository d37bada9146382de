#pragma once

#include <QScrollArea>

class AppSettings;
class NotificationCenter;
class RecordingManager;
class SettingsPopoutEngineAndQualityCard;
class SettingsPopoutRecordingTargetCard;

// The Recording tab's cards in the settings window: Engine & Quality over Recording Target. When
// "QuilloraScrollToRecordingTargetCard" is posted it scrolls (ease-in-out, 0.35 s) until the
// Recording Target card sits at the top.
class RecordingTabCardsView : public QScrollArea {
  Q_OBJECT
 public:
  RecordingTabCardsView(AppSettings& settings, RecordingManager& recordingManager, NotificationCenter& center,
                        QWidget* parent = nullptr);
  ~RecordingTabCardsView() override;

  SettingsPopoutEngineAndQualityCard* engineAndQualityCard() const { return m_engine; }
  SettingsPopoutRecordingTargetCard* recordingTargetCard() const { return m_target; }
  void scrollToRecordingTargetCard();

 private:
  NotificationCenter& m_center;
  quint64 m_observer = 0;
  SettingsPopoutEngineAndQualityCard* m_engine;
  SettingsPopoutRecordingTargetCard* m_target;
};
