// The triggers we ask a desktop for, and reading back what it says it gave.
#include "platform/testing/test_registry.h"

#include "platform/desktop/global_hotkey_facility.h"
#include "platform/desktop/portal_shortcut_triggers.h"

#include <QtTest>

#include <xkbcommon/xkbcommon-keysyms.h>

class PortalShortcutTriggersTest : public QObject {
  Q_OBJECT

 private slots:
  void preferredTriggers_data() {
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("digit") << quint32(XKB_KEY_3) << int(KeyModifier::Shift | KeyModifier::Super) << "SHIFT+LOGO+3";
    QTest::newRow("all four, in order") << quint32(XKB_KEY_a) << int(KeyModifier::All) << "CTRL+ALT+SHIFT+LOGO+a";
    QTest::newRow("punctuation by name") << quint32(XKB_KEY_comma) << int(KeyModifier::Super) << "LOGO+comma";
    QTest::newRow("no name") << quint32(0) << int(KeyModifier::Super) << "";
  }
  void preferredTriggers() {
    QFETCH(quint32, keysym);
    QFETCH(int, modifiers);
    QFETCH(QString, trigger);
    QCOMPARE(PortalShortcutTriggers::preferredTrigger(keysym, quint8(modifiers)), trigger);
  }

  void readingBackWhatTheDesktopGave_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("same");
    // What we asked for: Shift+Super+3.
    QTest::newRow("our own form") << "SHIFT+LOGO+3" << true;
    QTest::newRow("KDE's words") << "Meta+Shift+3" << true;
    QTest::newRow("GTK accelerator") << "<Shift><Super>3" << true;
    QTest::newRow("lower case, spaces") << "shift + super + 3" << true;
    QTest::newRow("another key") << "Shift+Meta+4" << false;
    QTest::newRow("a modifier less") << "Meta+3" << false;
    QTest::newRow("a modifier more") << "Ctrl+Shift+Meta+3" << false;
    QTest::newRow("unreadable") << "⇧❖3" << false;
    QTest::newRow("none") << "" << false;
  }
  void readingBackWhatTheDesktopGave() {
    QFETCH(QString, description);
    QFETCH(bool, same);
    QCOMPARE(PortalShortcutTriggers::describes(description, XKB_KEY_3, KeyModifier::Shift | KeyModifier::Super), same);
  }
};

QUILLORA_TEST_MAIN(PortalShortcutTriggersTest)
#include "test_portal_shortcut_triggers.moc"
