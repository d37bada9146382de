// The Keyboard Shortcuts tab on a Wayland desktop (mutter, the real portal front end and the
// session's test backend in place of the desktop): the desktop binds every shortcut, the rows say
// which keys it gave, a shortcut changed in the tab is bound again and the desktop's Activated runs
// it; where the desktop has no global-shortcuts portal, the tab says the keys cannot be global
// and gives each action's command to bind in the desktop's own settings.
#include "platform/testing/test_registry.h"
#include "fixtures/wayland_tab_rig.h"

#include "hotkeys/hotkey_recorder.h"
#include "hotkeys/views/hotkey_recorder_view.h"
#include "platform/desktop/portal_global_shortcuts.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"
#include "settings_window/cards/views/custom_hotkey_row.h"
#include "settings_window/cards/views/desktop_shortcut_caption.h"
#include "settings_window/tabs/hotkeys/views/desktop_shortcuts_notice.h"
#include "settings_window/tabs/hotkeys/views/hotkeys_tab_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

namespace {

// The ids a recorded call's options gave as "shortcuts", sorted.
QStringList shortcutIdsOf(const QJsonObject& call) {
  QStringList ids;
  for (const QJsonValue& shortcut : call.value(QStringLiteral("options")).toObject().value(QStringLiteral("shortcuts")).toArray())
    ids << shortcut.toArray().at(0).toString();
  ids.sort();
  return ids;
}

}  // namespace

class HotkeysTabWaylandSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_WAYLAND_SESSION(); }

  void init() {
    QVERIFY(TestPortalBackend::setBindAnswer(QStringLiteral("triggers")));
    QVERIFY(TestPortalBackend::setShortcutsDesktop(QStringLiteral("standard")));
  }
  void cleanup() { QVERIFY(TestPortalBackend::setShortcutsDesktop(QStringLiteral("standard"))); }

  // Every start names its session alike: the desktop sees one application, not a new one each
  // time (KDE names what it keeps of an application's shortcuts after the token). The session is
  // made with the shortcuts, and, since this desktop's answer names none, they are bound at every
  // start as well (later KDE releases make keys live only for a session that bound them).
  void everyStartUsesTheSameSessionToken() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("globalshortcuts"), QStringLiteral("approve")));
    QVERIFY(TestPortalBackend::clearCalls());
    QStringList registered;
    for (int start = 0; start < 2; ++start) {
      X11GlobalHotkeys x11;
      PortalGlobalShortcuts desktop(&x11);
      HotkeysTabTestRig rig(&desktop);
      rig.manager->start();
      QTRY_COMPARE_WITH_TIMEOUT(desktop.state(), PortalGlobalShortcuts::State::bound, 20000);
      QVERIFY(desktop.desktopGaveKeys(QStringLiteral("screenshot_fullscreen")));
      registered = desktop.shortcutIds();
    }
    registered.sort();
    QStringList methods, tokens;
    for (const QJsonValue& value : TestPortalBackend::calls()) {
      const QJsonObject call = value.toObject();
      if (call.value(QStringLiteral("portal")).toString() != QLatin1String("globalshortcuts")) continue;
      methods << call.value(QStringLiteral("method")).toString();
      if (methods.last() != QLatin1String("CreateSession")) continue;
      tokens << call.value(QStringLiteral("options")).toObject().value(QStringLiteral("session_handle_token")).toString();
      QCOMPARE(shortcutIdsOf(call), registered);
    }
    QCOMPARE(tokens, (QStringList{QStringLiteral("quillora"), QStringLiteral("quillora")}));
    QCOMPARE(methods.count(QStringLiteral("BindShortcuts")), 2);
  }

  // KDE Plasma 5.27 binds the shortcuts CreateSession is given and answers them there; its
  // BindShortcuts binds nothing and opens KDE's Shortcuts settings. At each start the rows say
  // the keys it gave and its Activated runs them, and its settings never open.
  void aDesktopThatBindsWithTheSessionIsNotAskedToBindAgain() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("globalshortcuts"), QStringLiteral("approve")));
    QVERIFY(TestPortalBackend::setShortcutsDesktop(QStringLiteral("kde-5.27")));
    QVERIFY(TestPortalBackend::setShortcutTrigger(QStringLiteral("show_settings"), QStringLiteral("Ctrl+Alt+K")));
    QVERIFY(TestPortalBackend::clearCalls());
    for (int start = 0; start < 2; ++start) {
      WaylandTabRig s;
      HotkeysTabView* tab = s.open();
      QVERIFY(tab);
      QTRY_COMPARE_WITH_TIMEOUT(s.desktop.state(), PortalGlobalShortcuts::State::bound, 20000);
      QVERIFY2(s.desktop.shortcutsWithoutKeys().isEmpty(), qPrintable(s.desktop.shortcutsWithoutKeys().join(u',')));
      QTRY_COMPARE(s.captionText(*tab, QStringLiteral("screenshot_fullscreen")), QStringLiteral("On this desktop: SHIFT+LOGO+3"));
      QVERIFY(s.captionText(*tab, QStringLiteral("show_settings")).contains(QStringLiteral("Ctrl+Alt+K")));
      QVERIFY(!s.caption(*tab, QStringLiteral("screenshot_fullscreen"))->copyButton()->isVisibleTo(tab));
      auto* notice = tab->findChild<DesktopShortcutsNotice*>();
      QVERIFY(notice);
      QTRY_VERIFY2(notice->text().startsWith(QStringLiteral("Your desktop binds these shortcuts. Each row")),
                   qPrintable(notice->text()));
      QVERIFY(TestPortalBackend::activateShortcut(QStringLiteral("camera_toggle")));
      QTRY_VERIFY(s.ran(QStringLiteral("camera:on")));
    }
    QStringList methods;
    for (const QJsonValue& value : TestPortalBackend::calls())
      if (value.toObject().value(QStringLiteral("portal")).toString() == QLatin1String("globalshortcuts"))
        methods << value.toObject().value(QStringLiteral("method")).toString() +
                       value.toObject().value(QStringLiteral("options")).toObject().value(QStringLiteral("opened")).toString();
    QCOMPARE(methods.filter(QStringLiteral("CreateSession")).size(), 2);
    QVERIFY2(methods.filter(QStringLiteral("BindShortcuts")).isEmpty(), qPrintable(methods.join(u' ')));
  }

  // On that desktop a shortcut that appears while we run (Web Capture turned on) is bound by a new
  // session made with the whole set, and the others keep their keys; a key changed in the tab alone
  // is left to KDE's Shortcuts settings, which keep the keys KDE gave (the row says they differ).
  void onADesktopThatBindsWithTheSessionAShortcutAddedLaterGetsANewSession() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("globalshortcuts"), QStringLiteral("approve")));
    QVERIFY(TestPortalBackend::setShortcutsDesktop(QStringLiteral("kde-5.27")));
    WaylandTabRig s;
    HotkeysTabView* tab = s.open();
    QVERIFY(tab);
    QTRY_COMPARE_WITH_TIMEOUT(s.desktop.state(), PortalGlobalShortcuts::State::bound, 20000);
    const QString webCapture = QStringLiteral("web_capture");
    QVERIFY(!s.desktop.shortcutIds().contains(webCapture));
    QVERIFY(TestPortalBackend::clearCalls());

    s.rig.settings->setWebCaptureNetworkEnabled(true);
    s.rig.scheduler.runPending();
    QTRY_VERIFY_WITH_TIMEOUT(s.desktop.desktopGaveKeys(webCapture), 20000);
    QTRY_COMPARE(s.captionText(*tab, webCapture), QStringLiteral("On this desktop: SHIFT+LOGO+8"));
    QVERIFY2(s.desktop.shortcutsWithoutKeys().isEmpty(), qPrintable(s.desktop.shortcutsWithoutKeys().join(u',')));
    QVERIFY(TestPortalBackend::activateShortcut(QStringLiteral("camera_toggle")));
    QTRY_VERIFY(s.ran(QStringLiteral("camera:on")));

    auto* row = tab->findChild<CustomHotkeyRow*>(CustomHotkeyRow::scrollIdentity(QStringLiteral("camera_toggle")));
    QVERIFY(row);
    HotkeyConfig recorded = s.rig.manager->hotkeys().value(QStringLiteral("camera_toggle"));
    recorded.key = QStringLiteral("k");
    recorded.modifiers = {QStringLiteral("control"), QStringLiteral("shift")};
    row->recorderView()->recorder().onHotkeyChanged(recorded);
    QTRY_COMPARE_WITH_TIMEOUT(TestPortalBackend::lastBoundShortcuts().value(QStringLiteral("camera_toggle")),
                              QStringLiteral("CTRL+SHIFT+k"), 20000);
    QTRY_COMPARE(s.desktop.state(), PortalGlobalShortcuts::State::bound);
    QVERIFY2(s.captionText(*tab, QStringLiteral("camera_toggle")).startsWith(QStringLiteral("On this desktop: SHIFT+LOGO+c.")),
             qPrintable(s.captionText(*tab, QStringLiteral("camera_toggle"))));

    QStringList methods;
    for (const QJsonValue& value : TestPortalBackend::calls())
      if (value.toObject().value(QStringLiteral("portal")).toString() == QLatin1String("globalshortcuts"))
        methods << value.toObject().value(QStringLiteral("method")).toString() + u' ' +
                       value.toObject().value(QStringLiteral("options")).toObject().value(QStringLiteral("opened")).toString();
    QVERIFY2(methods == (QStringList{QStringLiteral("CreateSession "),
                                   QStringLiteral("BindShortcuts systemsettings://kcm_keys/quillora")}),
             qPrintable(methods.join(u',')));
  }

  // On that desktop a shortcut that goes while we run is a new session without it too: asking the
  // desktop to bind the smaller set would open its Shortcuts settings for nothing the user changed.
  void onADesktopThatBindsWithTheSessionAShortcutRemovedLaterGetsANewSession_data() {
    QTest::addColumn<QString>("door");
    QTest::addColumn<QString>("gone");
    QTest::newRow("a key cleared") << QStringLiteral("clear") << QStringLiteral("camera_toggle");
    QTest::newRow("Web Capture turned off") << QStringLiteral("web off") << QStringLiteral("web_capture");
  }
  void onADesktopThatBindsWithTheSessionAShortcutRemovedLaterGetsANewSession() {
    QFETCH(QString, door);
    QFETCH(QString, gone);
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("globalshortcuts"), QStringLiteral("approve")));
    QVERIFY(TestPortalBackend::setShortcutsDesktop(QStringLiteral("kde-5.27")));
    WaylandTabRig s;
    s.rig.settings->setWebCaptureNetworkEnabled(true);
    HotkeysTabView* tab = s.open();
    QVERIFY(tab);
    QTRY_COMPARE_WITH_TIMEOUT(s.desktop.state(), PortalGlobalShortcuts::State::bound, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(s.desktop.desktopGaveKeys(gone), 20000);
    QVERIFY(TestPortalBackend::clearCalls());

    if (door == QLatin1String("clear")) {
      auto* row = tab->findChild<CustomHotkeyRow*>(CustomHotkeyRow::scrollIdentity(gone));
      QVERIFY(row);
      row->recorderView()->recorder().clearTapped();
    } else {
      s.rig.settings->setWebCaptureNetworkEnabled(false);
    }
    s.rig.scheduler.runPending();
    QVERIFY(!s.desktop.shortcutIds().contains(gone));
    // The desktop's answer about the smaller set: it names no keys for the one gone.
    QTRY_VERIFY_WITH_TIMEOUT(!s.desktop.desktopTrigger(gone), 20000);
    QCOMPARE(s.desktop.state(), PortalGlobalShortcuts::State::bound);

    QStringList methods;
    QStringList made;
    for (const QJsonValue& value : TestPortalBackend::calls()) {
      const QJsonObject call = value.toObject();
      if (call.value(QStringLiteral("portal")).toString() != QLatin1String("globalshortcuts")) continue;
      methods << call.value(QStringLiteral("method")).toString() + u' ' +
                     call.value(QStringLiteral("options")).toObject().value(QStringLiteral("opened")).toString();
      if (call.value(QStringLiteral("method")).toString() == QLatin1String("CreateSession")) made = shortcutIdsOf(call);
    }
    QVERIFY2(methods == QStringList{QStringLiteral("CreateSession ")}, qPrintable(methods.join(u',')));
    QStringList expected = s.desktop.shortcutIds();
    expected.sort();
    QCOMPARE(made, expected);
    QVERIFY(s.desktop.desktopGaveKeys(QStringLiteral("screenshot_fullscreen")));
  }

  // The desktop answers without keys (KDE's does while its own window asks the user to confirm
  // them): nothing is said to be bound, each row gives its command as where no keys are global,
  // and the tab says the desktop may be waiting for the user; once the user confirms, the rows
  // say which keys it gave.
  void anAnswerWithoutKeysBindsNothingUntilTheUserConfirms_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("shortcuts without triggers") << QStringLiteral("without-triggers");
    QTest::newRow("no shortcuts named") << QStringLiteral("empty");
  }

  void anAnswerWithoutKeysBindsNothingUntilTheUserConfirms() {
    QFETCH(QString, answer);
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("globalshortcuts"), QStringLiteral("approve")));
    QVERIFY(TestPortalBackend::setBindAnswer(answer));
    WaylandTabRig s;
    HotkeysTabView* tab = s.open();
    QVERIFY(tab);
    QTRY_COMPARE_WITH_TIMEOUT(s.desktop.state(), PortalGlobalShortcuts::State::bound, 20000);
    const QString action = QStringLiteral("screenshot_fullscreen");
    QVERIFY(!s.desktop.desktopGaveKeys(action));
    QCOMPARE(s.desktop.shortcutsWithoutKeys().size(), s.desktop.shortcutIds().size());
    auto* notice = tab->findChild<DesktopShortcutsNotice*>();
    QVERIFY(notice);
    QTRY_VERIFY2(notice->text().contains(QStringLiteral("it may be waiting for you to confirm them")), qPrintable(notice->text()));
    DesktopShortcutCaption* caption = s.caption(*tab, action);
    QVERIFY(caption && caption->isVisibleTo(tab));
    QVERIFY2(caption->text().startsWith(QStringLiteral("On this desktop: no keys yet")), qPrintable(caption->text()));
    QVERIFY(!caption->text().contains(QStringLiteral("waiting for the desktop to bind it")));
    QVERIFY(caption->copyButton()->isVisibleTo(tab));
    QCOMPARE(caption->command(), QStringLiteral("quillora-action screenshot-fullscreen"));

    QVERIFY(TestPortalBackend::confirmShortcuts());
    QTRY_COMPARE_WITH_TIMEOUT(s.captionText(*tab, action), QStringLiteral("On this desktop: SHIFT+LOGO+3"), 10000);
    QVERIFY(s.desktop.desktopGaveKeys(action));
    QVERIFY(!caption->copyButton()->isVisibleTo(tab));
    QTRY_VERIFY2(notice->text().startsWith(QStringLiteral("Your desktop binds these shortcuts. Each row")), qPrintable(notice->text()));
  }

  void theDesktopBindsTheShortcutsAndTheRowsSayWhatItGave() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("globalshortcuts"), QStringLiteral("approve")));
    // The desktop gives Settings keys of its own choosing.
    QVERIFY(TestPortalBackend::setShortcutTrigger(QStringLiteral("show_settings"), QStringLiteral("Ctrl+Alt+K")));
    WaylandTabRig s;
    HotkeysTabView* tab = s.open();
    QVERIFY(tab);
    QTRY_COMPARE_WITH_TIMEOUT(s.desktop.state(), PortalGlobalShortcuts::State::bound, 20000);

    // Every shortcut with a key, with our description and the keys we would like.
    const QMap<QString, QString> bound = TestPortalBackend::lastBoundShortcuts();
    QCOMPARE(QStringList(bound.keys()), [&] {
      QStringList ids = s.rig.manager->registeredActions();
      ids.sort();
      return ids;
    }());
    QCOMPARE(bound.value(QStringLiteral("screenshot_fullscreen")), QStringLiteral("SHIFT+LOGO+3"));
    QCOMPARE(bound.value(QStringLiteral("show_magnifier_controls")), QStringLiteral("CTRL+ALT+LOGO+p"));

    auto* notice = tab->findChild<DesktopShortcutsNotice*>();
    QVERIFY(notice && notice->isVisibleTo(tab));
    QVERIFY2(notice->text().startsWith(QStringLiteral("Your desktop binds these shortcuts.")), qPrintable(notice->text()));
    QTRY_COMPARE(s.captionText(*tab, QStringLiteral("screenshot_fullscreen")), QStringLiteral("On this desktop: SHIFT+LOGO+3"));
    const QString settings = s.captionText(*tab, QStringLiteral("show_settings"));
    QVERIFY2(settings.contains(QStringLiteral("Ctrl+Alt+K")) && settings.contains(QStringLiteral("other keys")),
             qPrintable(settings));
    QVERIFY(!s.caption(*tab, QStringLiteral("screenshot_fullscreen"))->copyButton()->isVisibleTo(tab));

    // A shortcut changed in the tab is bound again, and the desktop's Activated runs it.
    QVERIFY(TestPortalBackend::clearCalls());
    auto* row = tab->findChild<CustomHotkeyRow*>(CustomHotkeyRow::scrollIdentity(QStringLiteral("camera_toggle")));
    QVERIFY(row);
    HotkeyConfig recorded = s.rig.manager->hotkeys().value(QStringLiteral("camera_toggle"));
    recorded.key = QStringLiteral("k");
    recorded.modifiers = {QStringLiteral("control"), QStringLiteral("shift")};
    row->recorderView()->recorder().onHotkeyChanged(recorded);
    QTRY_COMPARE_WITH_TIMEOUT(TestPortalBackend::lastBoundShortcuts().value(QStringLiteral("camera_toggle")),
                              QStringLiteral("CTRL+SHIFT+k"), 20000);
    QTRY_COMPARE(s.captionText(*tab, QStringLiteral("camera_toggle")), QStringLiteral("On this desktop: CTRL+SHIFT+k"));
    QVERIFY(TestPortalBackend::activateShortcut(QStringLiteral("camera_toggle")));
    QTRY_VERIFY(s.ran(QStringLiteral("camera:on")));
  }

  // The desktop says no: the tab says so, and the keys still work over our own windows.
  void aRefusedBindSaysSoAndOffersTheCommands() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("globalshortcuts"), QStringLiteral("refuse")));
    WaylandTabRig s;
    HotkeysTabView* tab = s.open();
    QVERIFY(tab);
    QTRY_COMPARE_WITH_TIMEOUT(s.desktop.state(), PortalGlobalShortcuts::State::failed, 20000);
    QVERIFY(!s.desktop.keysAreGlobal());
    auto* notice = tab->findChild<DesktopShortcutsNotice*>();
    QVERIFY(notice);
    QTRY_VERIFY2(notice->text().startsWith(QStringLiteral("Your desktop did not bind these shortcuts (the desktop refused")),
                 qPrintable(notice->text()));
    DesktopShortcutCaption* caption = s.caption(*tab, QStringLiteral("screenshot_fullscreen"));
    QVERIFY(caption && caption->isVisibleTo(tab));
    QCOMPARE(caption->command(), QStringLiteral("quillora-action screenshot-fullscreen"));
    QVERIFY(!caption->text().contains(QStringLiteral("On this desktop")));
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("globalshortcuts"), QStringLiteral("approve")));
  }

  // Last: the front end is started again without the portal for the rest of this process.
  void withoutThePortalTheTabGivesTheCommandsToBind() {
    PortalFrontEndWithout frontEnd({QStringLiteral("org.freedesktop.impl.portal.GlobalShortcuts")});
    QVERIFY(frontEnd.isReady());
    WaylandTabRig s;
    HotkeysTabView* tab = s.open();
    QVERIFY(tab);
    QTRY_COMPARE_WITH_TIMEOUT(s.desktop.state(), PortalGlobalShortcuts::State::unavailable, 20000);
    // The keys are XWayland's grabs: they reach our own windows, and the tab says no more.
    QVERIFY(s.rig.manager->registeredActions().contains(QStringLiteral("screenshot_fullscreen")));
    auto* notice = tab->findChild<DesktopShortcutsNotice*>();
    QVERIFY(notice && notice->isVisibleTo(tab));
    QVERIFY2(notice->text().startsWith(QStringLiteral("These keys cannot be global on this desktop")),
             qPrintable(notice->text()));

    const QList<CustomHotkeyRow*> rows = tab->findChildren<CustomHotkeyRow*>();
    QVERIFY(rows.size() >= 20);
    for (CustomHotkeyRow* row : rows) {
      if (!row->isVisibleTo(tab)) continue;
      DesktopShortcutCaption* caption = row->findChild<DesktopShortcutCaption*>();
      QVERIFY2(caption && caption->isVisibleTo(tab), qPrintable(row->action()));
      QVERIFY2(caption->text().startsWith(QStringLiteral("Works only while a Quillora window has the focus.")),
               qPrintable(caption->text()));
      QCOMPARE(caption->command(), QStringLiteral("quillora-action ") + QString(row->action()).replace(QLatin1Char('_'), QLatin1Char('-')));
      QVERIFY(caption->copyButton()->isVisibleTo(tab));
    }
    // No row claims keys the desktop would have given.
    for (QLabel* label : tab->findChildren<QLabel*>())
      QVERIFY2(!label->isVisibleTo(tab) || !label->text().contains(QStringLiteral("On this desktop")), qPrintable(label->text()));

    DesktopShortcutCaption* fullScreen = s.caption(*tab, QStringLiteral("screenshot_fullscreen"));
    tab->scrollArea()->ensureWidgetVisible(fullScreen);
    QTest::mouseClick(fullScreen->copyButton(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("quillora-action screenshot-fullscreen"));
  }
};

QUILLORA_TEST_MAIN(HotkeysTabWaylandSessionTest)
#include "test_hotkeys_tab_wayland_session.moc"
