#pragma once

#include <QWidget>

class AppSettings;
class ModernGroupBox;
class QVBoxLayout;
class RecordingExclusionManager;
class RecordingManager;
class WindowCaptureExclusionManager;

// The "Application Exclusions" settings card: the window-capture exclusion editor in its group box.
class SettingsPopoutApplicationExclusionsCard : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsPopoutApplicationExclusionsCard(AppSettings& settings, QWidget* parent = nullptr);
  WindowCaptureExclusionManager* editor() const { return m_editor; }
  ModernGroupBox* groupBox() const { return m_box; }

 private:
  ModernGroupBox* m_box = nullptr;
  WindowCaptureExclusionManager* m_editor = nullptr;
};

// The "Recording Exclusions" settings card: the recording exclusion editor in its group box while
// the engine is MobilityCore or AppCore and AppCore's audio-only capture is off; otherwise a note
// pointing to the engine setting when the card has a window of its own, nothing in the settings
// window.
class SettingsPopoutRecordingExclusionsCard : public QWidget {
  Q_OBJECT
 public:
  SettingsPopoutRecordingExclusionsCard(AppSettings& settings, RecordingManager& recordingManager,
                                        QWidget* parent = nullptr);
  RecordingExclusionManager* editor() const { return m_editor; }
  QWidget* engineNote() const { return m_note; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  bool showsEditor() const;

  AppSettings& m_settings;
  RecordingManager& m_recordingManager;
  QVBoxLayout* m_column = nullptr;
  QWidget* m_current = nullptr;
  RecordingExclusionManager* m_editor = nullptr;
  QWidget* m_note = nullptr;
  bool m_builtForEditor = false;
  bool m_built = false;
};
