// The Keyboard Shortcuts tab on GNOME with its own portal backends, which offer no global
// shortcuts: the tab says the keys cannot be global and gives each action's command.
#include "platform/testing/test_registry.h"
#include "fixtures/wayland_tab_rig.h"

#include "platform/testing/test_environment.h"
#include "settings_window/tabs/hotkeys/views/desktop_shortcuts_notice.h"

#include <QPushButton>
#include <QtTest>

class HotkeysTabGnomeSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_GNOME_SESSION(); }

  void gnomeOffersNoGlobalShortcuts() {
    WaylandTabRig s;
    HotkeysTabView* tab = s.open();
    QVERIFY(tab);
    QTRY_VERIFY_WITH_TIMEOUT(s.desktop.state() != PortalGlobalShortcuts::State::probing &&
                                 s.desktop.state() != PortalGlobalShortcuts::State::binding,
                             20000);
    QVERIFY2(s.desktop.state() == PortalGlobalShortcuts::State::unavailable, qPrintable(s.desktop.failureReason()));
    auto* notice = tab->findChild<DesktopShortcutsNotice*>();
    QVERIFY(notice && notice->isVisibleTo(tab));
    QVERIFY2(notice->text().startsWith(QStringLiteral("These keys cannot be global on this desktop")),
             qPrintable(notice->text()));
    DesktopShortcutCaption* caption = s.caption(*tab, QStringLiteral("screenshot_fullscreen"));
    QVERIFY(caption && caption->isVisibleTo(tab));
    QCOMPARE(caption->command(), QStringLiteral("quillora-action screenshot-fullscreen"));
    QVERIFY(caption->copyButton()->isVisibleTo(tab));
  }
};

QUILLORA_TEST_MAIN(HotkeysTabGnomeSessionTest)
#include "test_hotkeys_tab_gnome_session.moc"
