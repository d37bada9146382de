// The shortcut recorder: what it stores for a combination, refusals, conflicts and clearing.
#include "platform/testing/test_registry.h"
#include "fixtures/hotkey_test_fixture.h"

#include "hotkeys/hotkey_recorder.h"
#include "platform/testing/log_capture.h"
#include "platform/desktop/widgets_alert_presenter.h"
#include "platform/testing/recording_alert_presenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

constexpr quint8 kCtrlShift = KeyModifier::Control | KeyModifier::Shift;

}  // namespace

class HotkeyRecorderTest : public QObject {
  Q_OBJECT

 private slots:
  void recordedCombinationIsStoredInTheMappingsNames_data() {
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<quint8>("modifiers");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("Ctrl+Shift+K") << quint32('k') << kCtrlShift << "k" << QStringList{"control", "shift"};
    QTest::newRow("all four with F5") << quint32(0xffc2) << quint8(KeyModifier::All) << "f5"
                                      << QStringList{"control", "option", "shift", "command"};
    QTest::newRow("Return") << quint32(0xff0d) << quint8(KeyModifier::Super) << "enter" << QStringList{"command"};
    QTest::newRow("Tab") << quint32(0xff09) << quint8(KeyModifier::Alt) << "tab" << QStringList{"option"};
    QTest::newRow("Backspace") << quint32(0xff08) << quint8(KeyModifier::Control) << "delete" << QStringList{"control"};
    QTest::newRow("Escape") << quint32(0xff1b) << quint8(KeyModifier::Shift) << "escape" << QStringList{"shift"};
    QTest::newRow("unknown key") << quint32(0xff51) << quint8(KeyModifier::Super) << "key113" << QStringList{"command"};
  }

  void recordedCombinationIsStoredInTheMappingsNames() {
    QFETCH(quint32, keysym);
    QFETCH(quint8, modifiers);
    QFETCH(QString, key);
    QFETCH(QStringList, names);
    HotkeyFixture f;
    auto& m = f.make();
    m.start();
    HotkeyRecorder recorder(QStringLiteral("camera_toggle"), m, f.scheduler);
    recorder.startRecording();
    QVERIFY(f.facility.suspended);  // our own shortcuts are given back while recording
    QCOMPARE(recorder.fieldText(), QStringLiteral("Press keys..."));
    recorder.handleModifiersChanged(modifiers);
    recorder.handleKeyDown(keysym, modifiers, 113);
    QVERIFY(m.hotkeys().value(QStringLiteral("camera_toggle")).key == QLatin1String("c"));  // 0.1 s later
    f.scheduler.advance(100);
    QVERIFY(!recorder.isRecording());
    QVERIFY(!f.facility.suspended);
    const HotkeyConfig stored = m.hotkeys().value(QStringLiteral("camera_toggle"));
    QCOMPARE(stored, (HotkeyConfig{key, names, QStringLiteral("camera_toggle"), QStringLiteral("Toggle Camera")}));
    QCOMPARE(m.registeredActions().contains(QStringLiteral("camera_toggle")), hotKeyKey(key).has_value());
    const QJsonObject saved = QJsonDocument::fromJson(f.storedJson()).object().value(QLatin1String("camera_toggle")).toObject();
    QCOMPARE(saved.value(QLatin1String("key")).toString(), key);
  }

  void aBareKeyIsRefusedAndRecordingGoesOn() {
    HotkeyFixture f;
    auto& m = f.make();
    HotkeyRecorder recorder(QStringLiteral("camera_toggle"), m, f.scheduler);
    LogCapture log;
    recorder.startRecording();
    recorder.handleKeyDown('k', 0, 45);
    f.scheduler.advance(500);
    QVERIFY(log.hasLine(QStringLiteral("⚠️ Key pressed without modifiers - requiring modifier keys")));
    QVERIFY(recorder.isRecording());
    recorder.handleModifiersChanged(KeyModifier::Shift);  // modifiers alone never commit
    f.scheduler.advance(500);
    QVERIFY(recorder.isRecording());
    recorder.handleKeyDown('k', KeyModifier::Shift, 45);
    // Letting go of Shift, or typing on, before the commit does not change what was taken.
    recorder.handleModifiersChanged(0);
    recorder.handleKeyDown('x', 0, 53);
    f.scheduler.advance(100);
    QCOMPARE(m.hotkeys().value(QStringLiteral("camera_toggle")).displayString(), QStringLiteral("Shift+K"));
  }

  void conflictAlertCancelOrReplace() {
    for (int answer : {0, 1}) {
      HotkeyFixture f;
      RecordingAlertPresenter alerts(answer);
      auto& m = f.make();
      m.start();
      HotkeyRecorder recorder(QStringLiteral("camera_toggle"), m, f.scheduler);
      recorder.startRecording();
      recorder.handleKeyDown('r', KeyModifier::Super | KeyModifier::Shift, 27);
      f.scheduler.advance(100);
      QCOMPARE(alerts.alerts.size(), 1);
      QCOMPARE(alerts.alerts.first().title, QStringLiteral("Hotkey Conflict"));
      QCOMPARE(alerts.alerts.first().message,
               QStringLiteral("This hotkey is already assigned to \"Toggle Screen Recording\". Do you want to replace it?"));
      QCOMPARE(alerts.alerts.first().buttons, (QStringList{"Cancel", "Replace"}));
      const QString camera = m.hotkeys().value(QStringLiteral("camera_toggle")).displayString();
      const QString recording = m.hotkeys().value(QStringLiteral("recording_toggle")).displayString();
      if (answer == 0) {
        QCOMPARE(camera, QStringLiteral("Shift+Super+C"));
        QCOMPARE(recording, QStringLiteral("Shift+Super+R"));
      } else {
        // The combination moves: the other action gives it up, and one action is registered on it.
        QCOMPARE(camera, QStringLiteral("Shift+Super+R"));
        QCOMPARE(recording, QString());
        QVERIFY(!m.registeredActions().contains(QStringLiteral("recording_toggle")));
        QVERIFY(m.registeredActions().contains(QStringLiteral("camera_toggle")));
      }
    }
  }

  // Through the real message box: Escape on "Hotkey Conflict" leaves both bindings as they were.
  void escapeOnTheConflictReplacesNothing() {
    HotkeyFixture f;
    WidgetsAlertPresenter presenter;
    AlertPresenter::install(&presenter);
    auto& m = f.make();
    m.start();
    HotkeyRecorder recorder(QStringLiteral("camera_toggle"), m, f.scheduler);
    recorder.startRecording();
    recorder.handleKeyDown('r', KeyModifier::Super | KeyModifier::Shift, 27);
    f.scheduler.advance(100);
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Hotkey Conflict"));
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("Cancel"));
    QPointer<QMessageBox> guard(box);
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_VERIFY(guard.isNull());
    AlertPresenter::install(nullptr);
    QCOMPARE(m.hotkeys().value(QStringLiteral("camera_toggle")).displayString(), QStringLiteral("Shift+Super+C"));
    QCOMPARE(m.hotkeys().value(QStringLiteral("recording_toggle")).displayString(), QStringLiteral("Shift+Super+R"));
    QVERIFY(m.registeredActions().contains(QStringLiteral("recording_toggle")));
  }

  void companionShortcutIsAConflictToo() {
    HotkeyFixture f;
    RecordingAlertPresenter alerts(0);
    auto& m = f.make();
    HotkeyRecorder recorder(QStringLiteral("camera_toggle"), m, f.scheduler);
    recorder.startRecording();
    recorder.handleKeyDown('5', KeyModifier::Super | KeyModifier::Shift | KeyModifier::Alt, 14);
    f.scheduler.advance(100);
    QCOMPARE(recorder.conflictingActionName(), QStringLiteral("Multi-Window Screenshot"));
  }

  void clearRemovesTheBindingAndTheWindowsCompanion() {
    HotkeyFixture f;
    auto& m = f.make();
    m.start();
    HotkeyRecorder recorder(QStringLiteral("screenshot_window"), m, f.scheduler);
    recorder.clearTapped();
    QCOMPARE(recorder.fieldText(), QStringLiteral("None"));
    QVERIFY(!m.registeredActions().contains(QStringLiteral("screenshot_window")));
    QVERIFY(!m.registeredActions().contains(QStringLiteral("screenshot_multi_window")));
    QCOMPARE(recorder.currentHotkey()->key, QString());
  }

  void recordingForAnActionWithoutBindingNamesItByIdentifier() {
    HotkeyFixture f;
    auto& m = f.make();
    HotkeyTable t = m.hotkeys();
    t.remove(QStringLiteral("show_parked_settings_cards"));
    m.setHotkeys(t);
    HotkeyRecorder recorder(QStringLiteral("show_parked_settings_cards"), m, f.scheduler);
    QCOMPARE(recorder.fieldText(), QStringLiteral("None"));
    std::optional<HotkeyConfig> received;
    recorder.onHotkeyChanged = [&](const HotkeyConfig& c) {
      received = c;
      return HotkeyAssignment::stored;
    };
    recorder.startRecording();
    recorder.handleKeyDown('j', KeyModifier::Control, 44);
    recorder.stopRecording();  // a tap on the field before the delayed commit
    f.scheduler.advance(100);
    QVERIFY(received);  // the commit reads the state then: key and modifiers are kept
    QCOMPARE(received->displayName, QStringLiteral("show_parked_settings_cards"));
  }
};

QUILLORA_TEST_MAIN(HotkeyRecorderTest)
#include "test_hotkey_recorder.moc"
