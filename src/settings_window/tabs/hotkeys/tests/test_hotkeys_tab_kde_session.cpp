// The Keyboard Shortcuts tab on KDE Plasma 5.27 (KWin, its shortcut service and KDE's own portal
// backend): KDE binds the shortcuts as the session is made, every row says the keys KDE's shortcut
// service holds for it, and KDE's keys run the action.
#include "platform/testing/test_registry.h"
#include "fixtures/wayland_tab_rig.h"

#include "hotkeys/hotkey_config.h"
#include "hotkeys/hotkey_manager.h"
#include "hotkeys/hotkey_recorder.h"
#include "hotkeys/tests/fixtures/desktop_held_keys.h"
#include "hotkeys/views/hotkey_recorder_view.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"
#include "settings_window/tabs/hotkeys/views/desktop_shortcuts_notice.h"

#include <QPushButton>
#include <QtTest>

class HotkeysTabKdeSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_KDE_SESSION(); }

  // KDE keeps the shortcuts under a component named after the session's token. A row says "On
  // this desktop" with keys only where KDE holds those keys for the action; KDE is never asked to
  // bind them again (its BindShortcuts would bind nothing and open its Shortcuts settings). Keys
  // another of KDE's components holds already (the Emoji Selector's Meta+. on every Plasma
  // desktop) are given to none of ours, and those rows say so.
  void everyRowSaysTheKeysKdeHolds() {
    PortalRequestWatch binds(QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("BindShortcuts"));
    WaylandTabRig s;
    HotkeysTabView* tab = s.open();
    QVERIFY(tab);
    QTRY_COMPARE_WITH_TIMEOUT(s.desktop.state(), PortalGlobalShortcuts::State::bound, 20000);
    const QString component = QLatin1String(PortalGlobalShortcuts::kSessionToken);
    QVERIFY(KdeDesktop::shortcutComponents().contains(component));
    const QMap<QString, QStringList> held = KdeDesktop::componentShortcuts(component);
    const QStringList others = KdeDesktop::keysOfOtherComponents(component);
    QStringList asked = s.desktop.shortcutIds();
    asked.sort();
    QCOMPARE(QStringList(held.keys()), asked);

    int rows = 0;
    QStringList taken;
    for (const QString& id : asked) {
      const QStringList keys = held.value(id);
      auto* row = tab->findChild<CustomHotkeyRow*>(CustomHotkeyRow::scrollIdentity(id));
      const bool shown = row && row->isVisibleTo(tab);  // else a companion, or a row this setup hides
      if (keysHeldByAnotherComponent(s.rig.manager->hotkeys(), id, others)) {
        taken << id;
        QVERIFY2(keys.isEmpty(), qPrintable(id + u' ' + keys.join(u',')));
        QVERIFY2(!s.desktop.desktopGaveKeys(id), qPrintable(id));
        if (shown)
          QTRY_VERIFY2(s.captionText(*tab, id).startsWith(QStringLiteral("On this desktop: no keys")),
                       qPrintable(s.captionText(*tab, id)));
        continue;
      }
      QVERIFY2(keys.size() == 1, qPrintable(id + u' ' + keys.join(u',')));
      QVERIFY2(s.desktop.desktopGaveKeys(id), qPrintable(id));
      QVERIFY2(s.desktop.desktopGaveWhatWasAsked(id), qPrintable(id + u' ' + keys.first()));
      if (!shown) continue;
      ++rows;
      QTRY_COMPARE(s.captionText(*tab, id), QStringLiteral("On this desktop: ") + keys.first());
      QVERIFY(!s.caption(*tab, id)->copyButton()->isVisibleTo(tab));
    }
    QVERIFY2(rows >= 15, qPrintable(QString::number(rows)));
    QCOMPARE(s.desktop.shortcutsWithoutKeys().size(), taken.size());
    auto* notice = tab->findChild<DesktopShortcutsNotice*>();
    QVERIFY(notice);
    if (taken.isEmpty())
      QVERIFY2(notice->text().startsWith(QStringLiteral("Your desktop binds these shortcuts. Each row")), qPrintable(notice->text()));
    else
      QVERIFY2(notice->text().startsWith(QStringLiteral("Your desktop binds these shortcuts, but")), qPrintable(notice->text()));

    QVERIFY(KdeDesktop::invokeShortcut(component, QStringLiteral("camera_toggle")));
    QTRY_VERIFY(s.ran(QStringLiteral("camera:on")));
    QCOMPARE(binds.count(), 0);
  }

  // KDE binds nothing through BindShortcuts: a shortcut that appears while we run (Web Capture
  // turned on) is bound by a new session under the same token, and KDE holds its keys at once.
  void aShortcutAddedWhileRunningIsHeldByKde() {
    WaylandTabRig s;
    HotkeysTabView* tab = s.open();
    QVERIFY(tab);
    QTRY_COMPARE_WITH_TIMEOUT(s.desktop.state(), PortalGlobalShortcuts::State::bound, 20000);
    const QString component = QLatin1String(PortalGlobalShortcuts::kSessionToken);
    const QString webCapture = QStringLiteral("web_capture");
    QVERIFY(!s.desktop.shortcutIds().contains(webCapture));
    const QStringList components = KdeDesktop::shortcutComponents();

    s.rig.settings->setWebCaptureNetworkEnabled(true);
    s.rig.scheduler.runPending();
    QTRY_COMPARE_WITH_TIMEOUT(KdeDesktop::componentShortcuts(component).value(webCapture), QStringList{QStringLiteral("Meta+Shift+8")},
                              20000);
    QTRY_VERIFY_WITH_TIMEOUT(s.desktop.desktopGaveKeys(webCapture), 20000);
    QTRY_COMPARE(s.captionText(*tab, webCapture), QStringLiteral("On this desktop: Meta+Shift+8"));
    QCOMPARE(KdeDesktop::componentShortcuts(component).value(QStringLiteral("screenshot_fullscreen")),
             QStringList{QStringLiteral("Meta+Shift+3")});
    QCOMPARE(KdeDesktop::shortcutComponents(), components);
    QVERIFY(KdeDesktop::invokeShortcut(component, QStringLiteral("camera_toggle")));
    QTRY_VERIFY(s.ran(QStringLiteral("camera:on")));
  }

  // A key cleared while we run is no question for KDE: its BindShortcuts would keep the key and
  // open its Shortcuts settings. A new session without it leaves the others running.
  void aKeyClearedWhileRunningDoesNotAskKde() {
    PortalRequestWatch binds(QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("BindShortcuts"));
    WaylandTabRig s;
    HotkeysTabView* tab = s.open();
    QVERIFY(tab);
    QTRY_COMPARE_WITH_TIMEOUT(s.desktop.state(), PortalGlobalShortcuts::State::bound, 20000);
    const QString cleared = QStringLiteral("screenshot_fullscreen");
    auto* row = tab->findChild<CustomHotkeyRow*>(CustomHotkeyRow::scrollIdentity(cleared));
    QVERIFY(row);
    row->recorderView()->recorder().clearTapped();
    s.rig.scheduler.runPending();
    QVERIFY(!s.desktop.shortcutIds().contains(cleared));
    QTRY_VERIFY_WITH_TIMEOUT(!s.desktop.desktopTrigger(cleared), 20000);
    QCOMPARE(s.desktop.state(), PortalGlobalShortcuts::State::bound);
    QVERIFY(KdeDesktop::invokeShortcut(QLatin1String(PortalGlobalShortcuts::kSessionToken), QStringLiteral("camera_toggle")));
    QTRY_VERIFY(s.ran(QStringLiteral("camera:on")));
    QCOMPARE(binds.count(), 0);
  }

  // Keys another component of the desktop holds (KWin's Show Desktop, Meta+D) are not ours: KDE's
  // answer names them all the same, its shortcut service holds none for us, and the row is the
  // no-keys case, with its command to bind instead. (A shortcut new to KDE: it keeps what it gave.)
  void keysAnotherComponentHoldsAreNotSaidToBeBound() {
    WaylandTabRig s;
    HotkeyTable table = HotkeyManager::defaultHotkeys();
    const QString action = QStringLiteral("web_capture_new_window");
    table[action].key = QStringLiteral("d");
    table[action].modifiers = {QStringLiteral("command")};
    s.rig.manager->setHotkeys(table);
    s.rig.manager->saveHotkeys();
    s.rig.settings->setWebCaptureNetworkEnabled(true);
    HotkeysTabView* tab = s.open();
    QVERIFY(tab);
    QTRY_COMPARE_WITH_TIMEOUT(s.desktop.state(), PortalGlobalShortcuts::State::bound, 20000);
    QVERIFY(s.desktop.shortcutIds().contains(action));
    const QString component = QLatin1String(PortalGlobalShortcuts::kSessionToken);
    QCOMPARE(KdeDesktop::componentShortcuts(QStringLiteral("kwin")).value(QStringLiteral("Show Desktop")),
             QStringList{QStringLiteral("Meta+D")});
    QCOMPARE(KdeDesktop::componentShortcuts(component).value(action), QStringList());

    QVERIFY(!s.desktop.desktopGaveKeys(action));
    // This one, and any other whose keys KDE's own components held before we came.
    const QStringList others = KdeDesktop::keysOfOtherComponents(component);
    QStringList without;
    for (const QString& id : s.desktop.shortcutIds())
      if (keysHeldByAnotherComponent(s.rig.manager->hotkeys(), id, others)) without << id;
    QVERIFY2(without.contains(action), qPrintable(without.join(u' ')));
    QCOMPARE(s.desktop.shortcutsWithoutKeys(), without);
    QVERIFY(s.desktop.desktopGaveKeys(QStringLiteral("screenshot_fullscreen")));
    auto* row = tab->findChild<CustomHotkeyRow*>(CustomHotkeyRow::scrollIdentity(action));
    QVERIFY(row && row->isVisibleTo(tab));
    // Nothing waits for the user: the row and the tab say who holds the keys.
    QVERIFY(s.desktop.keysHeldByOthers(action));
    QVERIFY(!s.desktop.keysHeldByOthers(QStringLiteral("screenshot_fullscreen")));
    QTRY_VERIFY2(s.captionText(*tab, action).startsWith(
                     QStringLiteral("On this desktop: no keys (another of the desktop's shortcuts already uses these)")),
                 qPrintable(s.captionText(*tab, action)));
    const auto* notice = tab->findChild<DesktopShortcutsNotice*>();
    QVERIFY(notice);
    QVERIFY2(notice->text().contains(QStringLiteral("other shortcuts of the desktop already use the keys of"),
                                     Qt::CaseInsensitive),
             qPrintable(notice->text()));
    QVERIFY(s.caption(*tab, action)->copyButton()->isVisibleTo(tab));
    QCOMPARE(s.caption(*tab, action)->command(), QStringLiteral("quillora-action web-capture-new-window"));
  }
};

QUILLORA_TEST_MAIN(HotkeysTabKdeSessionTest)
#include "test_hotkeys_tab_kde_session.moc"
