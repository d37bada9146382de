#pragma once

#include "hotkeys/hotkey_config.h"

#include <QObject>
#include <functional>
#include <optional>

class HotkeyManager;
class Scheduler;

// The state and rules of the shortcut recorder of one action (its widget is
// HotkeyRecorderView): records the next key pressed with at least one modifier, resolves a
// clash with another action through the "Hotkey Conflict" alert, and hands the accepted binding
// to onHotkeyChanged. While it records, our own global shortcuts are released so the combination
// reaches it.
class HotkeyRecorder : public QObject {
  Q_OBJECT
 public:
  // Event type numbers used in the log lines.
  enum EventType { keyDown = 10, flagsChanged = 12 };

  HotkeyRecorder(const QString& action, HotkeyManager& manager, Scheduler& scheduler, QObject* parent = nullptr);
  ~HotkeyRecorder() override;

  // Receives each accepted binding; by default the manager stores, announces and registers it.
  // A binding it refuses leaves the current one and is said in refusalText().
  std::function<HotkeyAssignment(const HotkeyConfig&)> onHotkeyChanged;

  QString action() const { return m_action; }
  bool isRecording() const { return m_isRecording; }
  std::optional<HotkeyConfig> currentHotkey() const;
  // "Press keys..." while recording, else the current shortcut, or "None".
  QString fieldText() const;
  // "In use by another application" after a recorded shortcut was refused for that, until the
  // next recording starts, and while the current one is held by another application; else empty.
  QString refusalText() const;
  bool showingConflictAlert() const { return m_showingConflictAlert; }
  QString conflictingActionName() const { return m_conflictingActionName; }

  void toggleRecording();
  void startRecording();
  void stopRecording();
  // keysym: the key's unshifted keysym; nativeCode names keys the key mapping does not know.
  void handleKeyDown(quint32 keysym, quint8 modifiers, quint32 nativeCode);
  void handleModifiersChanged(quint8 modifiers);
  void commitRecordedHotkey(bool allowConflict);
  void clearTapped();

 signals:
  void stateChanged();

 private:
  void showConflictAlert();

  QString m_action;
  HotkeyManager& m_manager;
  Scheduler& m_scheduler;
  bool m_isRecording = false;
  bool m_commitPending = false;
  std::optional<QString> m_recordedKey;
  quint8 m_recordedModifiers = 0;
  bool m_showingConflictAlert = false;
  QString m_conflictingActionName;
  QString m_refusal;
};
