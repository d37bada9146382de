#include "hotkeys/views/hotkey_recorder_view.h"

#include "hotkeys/hotkey_manager.h"
#include "hotkeys/hotkey_recorder.h"
#include "platform/desktop/global_hotkey_facility.h"
#include "platform/desktop/x11_global_hotkeys.h"
#include "platform/foundation/scheduler.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

quint8 flagsOf(Qt::KeyboardModifiers m) {
  quint8 flags = 0;
  if (m & Qt::ControlModifier) flags |= KeyModifier::Control;
  if (m & Qt::AltModifier) flags |= KeyModifier::Alt;
  if (m & Qt::ShiftModifier) flags |= KeyModifier::Shift;
  if (m & Qt::MetaModifier) flags |= KeyModifier::Super;
  return flags;
}

bool isModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_AltGr;
}

// The key without Shift: on X11 from the keyboard mapping (Shift+3 is "3", not "#"), elsewhere
// from Qt's key code.
quint32 unshiftedKeysym(const QKeyEvent* event) {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    if (const quint32 sym = X11GlobalHotkeys::shared().unshiftedKeysym(event->nativeScanCode())) return sym;
  }
  const int key = event->key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return quint32('a' + (key - Qt::Key_A));
  if (key >= Qt::Key_Space && key < 0x7f) return quint32(key);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0xff0d;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Escape: return 0xff1b;
    default: break;
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return quint32(0xffbe + (key - Qt::Key_F1));
  return 0;
}

}  // namespace

HotkeyRecorderView::HotkeyRecorderView(const QString& action, HotkeyManager& manager, QWidget* parent)
    : HotkeyRecorderView(action, manager, Scheduler::main(), parent) {}

HotkeyRecorderView::HotkeyRecorderView(const QString& action, HotkeyManager& manager, Scheduler& scheduler,
                                       QWidget* parent)
    : QWidget(parent), m_recorder(new HotkeyRecorder(action, manager, scheduler, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Room for the key field's focus ring (6 px out of the field) above a refusal.
  column->setSpacing(8);
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  column->addLayout(layout);
  m_refusal = new QLabel(this);
  m_refusal->setObjectName(QStringLiteral("hotkeyRefusal"));
  QFont caption = m_refusal->font();
  caption.setPixelSize(11);
  m_refusal->setFont(caption);
  m_refusal->setVisible(false);
  column->addWidget(m_refusal, 0, Qt::AlignLeft);
  m_field = new QPushButton(this);
  m_field->setFixedSize(140, 24);
  m_field->setFocusPolicy(Qt::StrongFocus);
  m_clear = new QPushButton(QStringLiteral("Clear"), this);
  m_clear->setFlat(true);
  m_clear->setFixedWidth(35 + 16);
  m_clear->setAccessibleName(QStringLiteral("Clear shortcut"));
  layout->addWidget(m_field);
  layout->addWidget(m_clear);
  connect(m_field, &QPushButton::clicked, this, [this] { m_recorder->toggleRecording(); });
  connect(m_clear, &QPushButton::clicked, this, [this] { m_recorder->clearTapped(); });
  connect(m_recorder, &HotkeyRecorder::stateChanged, this, &HotkeyRecorderView::refresh);
  refresh();
}

HotkeyRecorderView::~HotkeyRecorderView() { releaseKeyboard(); }

void HotkeyRecorderView::refresh() {
  const bool recording = m_recorder->isRecording();
  const QString refusal = m_recorder->refusalText();
  m_field->setText(m_recorder->fieldText());
  m_field->setAccessibleName(recording ? QStringLiteral("Recording shortcut") : QStringLiteral("Shortcut assignment"));
  m_field->setAccessibleDescription(recording         ? QStringLiteral("Press the key combination to assign")
                                    : !refusal.isEmpty() ? refusal
                                                         : QStringLiteral("Double-click to change shortcut"));
  m_refusal->setText(refusal);
  m_refusal->setVisible(!refusal.isEmpty());
  const auto current = m_recorder->currentHotkey();
  const bool hasBinding = current && !current->key.isEmpty();
  // Without a binding "Clear" keeps its place but can neither be seen nor used.
  m_clear->setEnabled(hasBinding);
  QSizePolicy policy = m_clear->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  m_clear->setSizePolicy(policy);
  m_clear->setVisible(hasBinding);
  if (recording) {
    grabKeyboard();
  } else {
    releaseKeyboard();
  }
}

void HotkeyRecorderView::keyPressEvent(QKeyEvent* event) {
  if (!m_recorder->isRecording()) {
    QWidget::keyPressEvent(event);
    return;
  }
  const quint8 flags = flagsOf(event->modifiers());
  if (isModifierKey(event->key()))
    m_recorder->handleModifiersChanged(flags);
  else if (!event->isAutoRepeat())
    m_recorder->handleKeyDown(unshiftedKeysym(event), flags, event->nativeScanCode());
  event->accept();
}

void HotkeyRecorderView::keyReleaseEvent(QKeyEvent* event) {
  if (!m_recorder->isRecording()) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  if (isModifierKey(event->key())) m_recorder->handleModifiersChanged(flagsOf(event->modifiers()));
  event->accept();
}

void HotkeyRecorderView::hideEvent(QHideEvent* event) {
  if (m_recorder->isRecording()) m_recorder->stopRecording();
  QWidget::hideEvent(event);
}
