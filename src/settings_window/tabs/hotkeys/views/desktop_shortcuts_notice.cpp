#include "settings_window/tabs/hotkeys/views/desktop_shortcuts_notice.h"

#include "hotkeys/hotkey_manager.h"
#include "platform/desktop/portal_global_shortcuts.h"
#include "ui/controls/views/settings_text.h"

#include <QVBoxLayout>
#include <algorithm>

DesktopShortcutsNotice* DesktopShortcutsNotice::makeFor(HotkeyManager& manager, QWidget* parent) {
  auto* desktop = dynamic_cast<PortalGlobalShortcuts*>(manager.facility());
  return desktop ? new DesktopShortcutsNotice(*desktop, parent) : nullptr;
}

DesktopShortcutsNotice::DesktopShortcutsNotice(PortalGlobalShortcuts& desktop, QWidget* parent)
    : QWidget(parent), m_desktop(desktop) {
  setObjectName(QStringLiteral("desktopShortcutsNotice"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_text = new SettingsText(QString(), SettingsTextStyle::callout, QFont::Normal, SettingsText::Tone::primary);
  m_text->setObjectName(QStringLiteral("desktopShortcutsNoticeText"));
  column->addWidget(m_text);
  connect(&m_desktop, &PortalGlobalShortcuts::changed, this, &DesktopShortcutsNotice::refresh);
  refresh();
}

QString DesktopShortcutsNotice::text() const { return m_text->text(); }

void DesktopShortcutsNotice::refresh() {
  using State = PortalGlobalShortcuts::State;
  switch (m_desktop.state()) {
    case State::probing:
      m_text->setText(QStringLiteral("Your desktop binds these shortcuts. Waiting for its answer…"));
      break;
    case State::binding:
      m_text->setText(QStringLiteral("Your desktop binds these shortcuts. Waiting for its answer: it may be asking you to "
                                     "confirm them in a window of its own…"));
      break;
    case State::bound: {
      const QStringList without = m_desktop.shortcutsWithoutKeys();
      const qsizetype withoutKeys = without.size();
      const qsizetype held = std::count_if(without.cbegin(), without.cend(),
                                           [this](const QString& id) { return m_desktop.keysHeldByOthers(id); });
      if (withoutKeys == 0) {
        m_text->setText(QStringLiteral(
            "Your desktop binds these shortcuts. Each row says which keys it gave the action; where they differ from "
            "the row's, the desktop's keys are the ones that work. Change them in your desktop's keyboard settings."));
        break;
      }
      if (held == withoutKeys) {
        m_text->setText(QStringLiteral(
            "Your desktop binds these shortcuts, but other shortcuts of the desktop already use the keys of %1 of "
            "them, so it gave those none. Give them other keys in your desktop's keyboard settings; until then they "
            "work only while a Quillora window has the focus, and the command under each of those rows can be bound "
            "instead.")
                            .arg(withoutKeys));
        break;
      }
      m_text->setText(QStringLiteral(
          "Your desktop binds these shortcuts, but has given no keys yet to %1 of them: it may be waiting for you to "
          "confirm them in a window of its own or in its keyboard settings. Until it does, those work only while a "
          "Quillora window has the focus; the command under each of those rows can be bound instead.")
                          .arg(withoutKeys - held) +
                      (held == 0 ? QString()
                                 : QStringLiteral(" Other shortcuts of the desktop already use the keys of %1 more: "
                                                  "give those other keys in your desktop's keyboard settings.")
                                       .arg(held)));
      break;
    }
    case State::unavailable:
      m_text->setText(QStringLiteral(
          "These keys cannot be global on this desktop: it gives applications no global shortcuts, and a Wayland "
          "desktop shows keys only to the window that has the focus. They work only while a Quillora window has the "
          "focus. To run an action from anywhere, bind the command under its row in your desktop's keyboard "
          "settings."));
      break;
    case State::failed:
      m_text->setText(QStringLiteral("Your desktop did not bind these shortcuts (%1). They work only while a Quillora "
                                     "window has the focus. To run an action from anywhere, bind the command under "
                                     "its row in your desktop's keyboard settings.")
                          .arg(m_desktop.failureReason()));
      break;
  }
}
