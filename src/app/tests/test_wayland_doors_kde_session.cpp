// The hot keys of the real application on KDE Plasma 5.27 (KWin, its shortcut service and KDE's
// own portal backend), which binds an application's shortcuts as its shortcut session is made.
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"
#include "app/tests/wayland_doors_support.h"
#include "hotkeys/hotkey_config.h"
#include "hotkeys/hotkey_manager.h"
#include "hotkeys/tests/fixtures/desktop_held_keys.h"
#include "platform/desktop/portal_global_shortcuts.h"
#include "platform/desktop/portal_shortcut_triggers.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QImage>
#include <QRegularExpression>
#include <QtTest>

namespace wd = WaylandDoors;

class WaylandDoorsKdeSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_KDE_SESSION(); }

  // Two starts are one application to KDE: one component, named after the session's token, that
  // holds every hot key with the keys asked for, and whose keys run the action. KDE is never asked
  // to bind them again (there BindShortcuts binds nothing and opens KDE's Shortcuts settings).
  // Keys another of KDE's components holds already (the Emoji Selector's Meta+. on every Plasma
  // desktop) KDE gives none of ours, and the application says which.
  void twoStartsAreOneComponentHoldingEveryHotKey() {
    TestEnvironment::IsolatedHome home;
    // Nothing in the permission store: KDE never asks before a still, so neither may we.
    PortalRequestWatch binds(QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("BindShortcuts"));
    const QString component = QLatin1String(PortalGlobalShortcuts::kSessionToken);
    const QStringList before = KdeDesktop::shortcutComponents();
    QVERIFY2(!before.contains(component), qPrintable(before.join(u' ')));
    const QStringList expected = wd::defaultShortcutIds();
    const HotkeyTable defaults = HotkeyManager::defaultHotkeys();
    const QStringList others = KdeDesktop::keysOfOtherComponents(component);
    QStringList taken;
    for (const QString& id : expected)
      if (keysHeldByAnotherComponent(defaults, id, others)) taken << id;
    const QString bound = taken.isEmpty() ? QStringLiteral("⌨️ Global shortcuts: the desktop bound %1 shortcuts").arg(expected.size())
                                          : QStringLiteral("⌨️ Global shortcuts: the desktop bound %1 of %2 shortcuts; ")
                                                .arg(expected.size() - taken.size())
                                                .arg(expected.size());

    for (int start = 1; start <= 2; ++start) {
      std::unique_ptr<QuilloraAppProcess> quillora = wd::startSeededQuillora();
      QVERIFY2(quillora->waitForLine(bound, 60000),
               qPrintable(quillora->log().split(u'\n').filter(QStringLiteral("Global shortcuts")).join(u'\n')));
      if (!taken.isEmpty()) {
        // Which ones it names without keys: those, and no other.
        const QString line = quillora->log().split(u'\n').filter(bound).constFirst();
        static const QRegularExpression ids(QStringLiteral(R"((?:hold the keys of|gave no keys to) ([a-z_, ]+))"));
        QStringList said;
        for (QRegularExpressionMatchIterator it = ids.globalMatch(line); it.hasNext();)
          said += it.next().captured(1).trimmed().split(QStringLiteral(", "));
        said.sort();
        QCOMPARE(said, taken);
      }
      QCOMPARE(KdeDesktop::shortcutComponents(), before + QStringList{component});
      const QMap<QString, QStringList> held = KdeDesktop::componentShortcuts(component);
      QCOMPARE(QStringList(held.keys()), expected);
      for (const QString& id : expected) {
        const QStringList keys = held.value(id);
        if (taken.contains(id)) {
          QVERIFY2(keys.isEmpty(), qPrintable(id + u' ' + keys.join(u',')));
          continue;
        }
        QVERIFY2(keys.size() == 1, qPrintable(id + u' ' + keys.join(u',')));
        const HotkeyConfig config = defaults.value(id);
        if (config.key.isEmpty()) continue;  // a companion of another key
        const std::optional<quint32> keysym = hotKeyKey(config.key);
        QVERIFY(keysym);
        QVERIFY2(PortalShortcutTriggers::describes(keys.first(), *keysym, hotkeyModifierFlags(config.modifiers)),
                 qPrintable(id + u' ' + keys.first() + QStringLiteral(" for ") + config.displayString()));
      }

      QVERIFY(KdeDesktop::invokeShortcut(component, QStringLiteral("screenshot_fullscreen")));
      QVERIFY2(quillora->waitForLine(QStringLiteral("✅ Full screenshot saved"), 30000), qPrintable(quillora->log().right(3000)));
      QTRY_COMPARE_WITH_TIMEOUT(wd::savedScreenshots(home.path()).size(), start, 10000);
      QCOMPARE(QImage(wd::savedScreenshots(home.path()).constLast()).size(), QSize(1920, 1080));
    }
    QCOMPARE(binds.count(), 0);
  }
};

QUILLORA_TEST_MAIN(WaylandDoorsKdeSessionTest)
#include "test_wayland_doors_kde_session.moc"
