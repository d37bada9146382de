#include "hotkeys/hotkey_recorder.h"

#include "hotkeys/hotkey_manager.h"
#include "platform/desktop/global_hotkey_facility.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/log_scrubber.h"
#include "platform/foundation/scheduler.h"

#include <QPointer>

namespace {

QString symbols(quint8 flags) {
  QString s = hotkeyModifierSymbols(flags);
  if (!s.isEmpty()) s.chop(1);
  return s;
}

}  // namespace

HotkeyRecorder::HotkeyRecorder(const QString& action, HotkeyManager& manager, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_action(action), m_manager(manager), m_scheduler(scheduler) {
  onHotkeyChanged = [this](const HotkeyConfig& config) { return m_manager.assignHotkey(m_action, config); };
  connect(&manager, &HotkeyManager::hotkeysChanged, this, &HotkeyRecorder::stateChanged);
  connect(&manager, &HotkeyManager::heldElsewhereChanged, this, &HotkeyRecorder::stateChanged);
}

HotkeyRecorder::~HotkeyRecorder() {
  if (m_isRecording) stopRecording();
}

std::optional<HotkeyConfig> HotkeyRecorder::currentHotkey() const {
  const auto it = m_manager.hotkeys().constFind(m_action);
  if (it == m_manager.hotkeys().cend()) return std::nullopt;
  return *it;
}

QString HotkeyRecorder::fieldText() const {
  if (m_isRecording) return QStringLiteral("Press keys...");
  const auto current = currentHotkey();
  const QString shown = current ? current->displayString() : QString();
  return shown.isEmpty() ? QStringLiteral("None") : shown;
}

void HotkeyRecorder::toggleRecording() {
  if (m_isRecording)
    stopRecording();
  else
    startRecording();
}

void HotkeyRecorder::startRecording() {
  stopRecording();
  m_isRecording = true;
  m_commitPending = false;
  m_refusal.clear();
  m_recordedKey.reset();
  m_recordedModifiers = 0;
  qlog(QStringLiteral("🎯 Starting hotkey recording for action: ") + m_action);
  m_manager.setGrabsSuspended(true);
  emit stateChanged();
}

void HotkeyRecorder::stopRecording() {
  const bool was = m_isRecording;
  m_isRecording = false;
  if (was) m_manager.setGrabsSuspended(false);
  qlog(LogScrubber::scrubPaths(QStringLiteral("🛑 Stopped hotkey recording for action: ") + m_action));
  emit stateChanged();
}

void HotkeyRecorder::handleModifiersChanged(quint8 modifiers) {
  // Once a combination is taken, letting go of its modifiers must not undo it before the commit.
  if (!m_isRecording || m_commitPending) return;
  modifiers &= KeyModifier::All;
  qlog(QStringLiteral("🔑 Handling key event: type=%1, keyCode=0, modifiers=").arg(int(flagsChanged)) + symbols(modifiers));
  m_recordedModifiers = modifiers;
  qlog(QStringLiteral("🏳️ Modifier changed: ") + symbols(modifiers));
}

void HotkeyRecorder::handleKeyDown(quint32 keysym, quint8 modifiers, quint32 nativeCode) {
  if (!m_isRecording || m_commitPending) return;
  modifiers &= KeyModifier::All;
  qlog(QStringLiteral("🔑 Handling key event: type=%1, keyCode=%2, modifiers=").arg(int(keyDown)).arg(nativeCode) +
       symbols(modifiers));
  // The key mapping's own names, so that whatever is recorded can also be registered.
  m_recordedKey = hotKeyKeyName(keysym).value_or(QStringLiteral("key%1").arg(nativeCode));
  m_recordedModifiers = modifiers;
  qlog(QStringLiteral("⌨️ Key down: keyCode=%1, modifiers=").arg(nativeCode) + symbols(modifiers));
  if (m_recordedModifiers == 0) {
    qlog(QStringLiteral("⚠️ Key pressed without modifiers - requiring modifier keys"));
    return;
  }
  qlog(QStringLiteral("✅ Valid hotkey combination detected, committing..."));
  m_commitPending = true;
  m_scheduler.after(100, [this] { commitRecordedHotkey(false); }, this);
}

void HotkeyRecorder::commitRecordedHotkey(bool allowConflict) {
  m_commitPending = false;
  if (!m_recordedKey || m_recordedModifiers == 0) {
    stopRecording();
    return;
  }
  const auto current = currentHotkey();
  const HotkeyConfig config{*m_recordedKey, hotkeyModifierNames(m_recordedModifiers), m_action,
                            current ? current->displayName : m_action};
  if (!allowConflict) {
    if (const auto name = m_manager.conflictingActionName(config, m_action)) {
      m_conflictingActionName = *name;
      m_showingConflictAlert = true;
      stopRecording();
      showConflictAlert();
      return;
    }
  } else {
    // The combination moves: whichever action held it gives it up.
    for (const QString& other : m_manager.conflictingActions(config, m_action)) m_manager.removeHotkey(other);
  }
  stopRecording();
  if (!onHotkeyChanged) return;
  if (onHotkeyChanged(config) == HotkeyAssignment::heldByAnotherApplication) {
    m_refusal = QStringLiteral("In use by another application");
    emit stateChanged();
  }
}

QString HotkeyRecorder::refusalText() const {
  if (!m_refusal.isEmpty() || m_isRecording) return m_refusal;
  return m_manager.isHeldElsewhere(m_action) ? QStringLiteral("In use by another application") : QString();
}

void HotkeyRecorder::showConflictAlert() {
  AlertRequest request;
  request.title = QStringLiteral("Hotkey Conflict");
  request.message = QStringLiteral("This hotkey is already assigned to \"") + m_conflictingActionName +
                    QStringLiteral("\". Do you want to replace it?");
  request.buttons = {QStringLiteral("Cancel"), QStringLiteral("Replace")};
  request.cancelButton = 0;
  request.defaultButton = 0;
  request.destructiveButton = 1;
  QPointer<HotkeyRecorder> self(this);
  AlertPresenter::current().present(request, [self](int button) {
    if (!self) return;
    self->m_showingConflictAlert = false;
    if (button == 1) self->commitRecordedHotkey(true);
    emit self->stateChanged();
  });
}

void HotkeyRecorder::clearTapped() {
  if (currentHotkey() && !currentHotkey()->key.isEmpty()) m_manager.removeHotkey(m_action);
}
