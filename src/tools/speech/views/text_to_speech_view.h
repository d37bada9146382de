#pragma once

#include <QPointer>
#include <QWidget>

class AppSettings;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QuilloraImmersiveWindowChrome;
class TextToSpeechWindowSession;
class ThemedSlider;
class ToolkitScreenReaderPresenter;

// The whole content of the text-to-speech window: the chrome with its pin control, the script
// editor, the voice and speed choice, and the buttons that read the script or the selection.
// It keeps no state of its own: the script is the presenter's, voice and speed are settings, the
// pinned flag is the window session's. Return (outside the editor) plays, Escape stops.
class TextToSpeechView : public QWidget {
  Q_OBJECT
 public:
  TextToSpeechView(ToolkitScreenReaderPresenter& engine, TextToSpeechWindowSession& session, AppSettings& settings,
                   QWidget* parent = nullptr);

  // The menu label of the stored voice, or "Voice" when no listed voice has it.
  QString currentVoiceLabel() const;
  // Pins or unpins the window through the session while its controller exists.
  void togglePin();

  QuilloraImmersiveWindowChrome* chrome() const { return m_chrome; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void restyleColours();
  void rebuildVoiceMenu();
  void showVoiceAndSpeed();

  ToolkitScreenReaderPresenter& m_engine;
  TextToSpeechWindowSession& m_session;
  AppSettings& m_settings;
  QuilloraImmersiveWindowChrome* m_chrome = nullptr;
  QComboBox* m_voiceMenu = nullptr;
  ThemedSlider* m_speedSlider = nullptr;
  QLabel* m_speedValue = nullptr;
  QPushButton* m_moreVoices = nullptr;
  bool m_restyling = false;
  QWidget* m_speedRow = nullptr;
  QWidget* m_speakingBadge = nullptr;
  QPlainTextEdit* m_editor = nullptr;
};
