#include "settings_window/cards/views/desktop_shortcut_caption.h"

#include "hotkeys/hotkey_actions.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/desktop/portal_global_shortcuts.h"
#include "ui/controls/views/settings_text.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DesktopShortcutCaption* DesktopShortcutCaption::makeFor(const QString& action, HotkeyManager& manager, QWidget* parent) {
  auto* desktop = dynamic_cast<PortalGlobalShortcuts*>(manager.facility());
  return desktop ? new DesktopShortcutCaption(action, manager, *desktop, parent) : nullptr;
}

DesktopShortcutCaption::DesktopShortcutCaption(const QString& action, HotkeyManager& manager,
                                               PortalGlobalShortcuts& desktop, QWidget* parent)
    : QWidget(parent), m_action(action), m_manager(manager), m_desktop(desktop) {
  setObjectName(QStringLiteral("desktopShortcutCaption"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 2, 0, 0);
  column->setSpacing(2);
  m_text = new SettingsText(QString(), SettingsTextStyle::caption, QFont::Normal, SettingsText::Tone::secondary);
  m_text->setObjectName(QStringLiteral("desktopShortcutText"));
  column->addWidget(m_text);

  auto* commandRow = new QHBoxLayout;
  commandRow->setSpacing(6);
  m_command = new QLabel(HotkeyActions::launcherCommand(action));
  m_command->setObjectName(QStringLiteral("desktopShortcutCommand"));
  m_command->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_command->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m_command->setTextFormat(Qt::PlainText);
  commandRow->addWidget(m_command);
  m_copy = new QPushButton(QStringLiteral("Copy"));
  m_copy->setObjectName(QStringLiteral("desktopShortcutCopy"));
  m_copy->setAutoDefault(false);
  m_copy->setAccessibleName(QStringLiteral("Copy the command for ") + HotkeyActions::displayName(action));
  connect(m_copy, &QPushButton::clicked, this, [this] {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(command());
  });
  commandRow->addWidget(m_copy);
  commandRow->addStretch(1);
  column->addLayout(commandRow);

  connect(&m_desktop, &PortalGlobalShortcuts::changed, this, &DesktopShortcutCaption::refresh);
  connect(&m_manager, &HotkeyManager::hotkeysChanged, this, &DesktopShortcutCaption::refresh);
  refresh();
}

QString DesktopShortcutCaption::text() const { return m_text->text(); }

QString DesktopShortcutCaption::command() const { return m_command->text(); }

void DesktopShortcutCaption::refresh() {
  using State = PortalGlobalShortcuts::State;
  const State state = m_desktop.state();
  const bool notGlobal = state == State::unavailable || state == State::failed;
  // Only what the desktop was asked to bind has anything to show, but where nothing is global.
  if (!notGlobal && !m_desktop.shortcutIds().contains(m_action)) {
    setVisible(false);
    return;
  }
  const std::optional<QString> given = m_desktop.desktopTrigger(m_action);
  // The desktop answered without keys for it: the same case as no global keys at all, until it
  // gives some.
  const bool noKeys = notGlobal || (state == State::bound && given && given->isEmpty());
  m_command->setVisible(noKeys);
  m_copy->setVisible(noKeys);
  if (notGlobal)
    m_text->setText(QStringLiteral("Works only while a Quillora window has the focus. To run it from anywhere, bind this "
                                   "command in your desktop's keyboard settings:"));
  else if (noKeys && m_desktop.keysHeldByOthers(m_action))
    m_text->setText(QStringLiteral("On this desktop: no keys (another of the desktop's shortcuts already uses these). "
                                   "Give it other keys in your desktop's keyboard settings; until then it works only "
                                   "while a Quillora window has the focus, or bind this command there:"));
  else if (noKeys)
    m_text->setText(QStringLiteral("On this desktop: no keys yet (the desktop may be waiting for you to confirm them). "
                                   "Until then it works only while a Quillora window has the focus; to run it from "
                                   "anywhere, bind this command in your desktop's keyboard settings:"));
  else if (!given || state != State::bound)
    m_text->setText(QStringLiteral("On this desktop: waiting for the desktop to bind it…"));
  else if (m_desktop.desktopGaveWhatWasAsked(m_action))
    m_text->setText(QStringLiteral("On this desktop: %1").arg(*given));
  else
    m_text->setText(QStringLiteral("On this desktop: %1. The desktop gave it other keys than these; its keys are "
                                   "the ones that work.")
                        .arg(*given));
  setVisible(true);
}
