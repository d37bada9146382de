// The recorder widget: a click starts recording, the pressed combination is stored, typed keys
// reach no other control meanwhile.
#include "platform/testing/test_registry.h"
#include "fixtures/hotkey_test_fixture.h"

#include "hotkeys/hotkey_recorder.h"
#include "hotkeys/views/hotkey_recorder_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

class HotkeyRecorderViewTest : public QObject {
  Q_OBJECT

 private slots:
  void pressedCombinationIsStored() {
    HotkeyFixture f;
    auto& m = f.make();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QLineEdit(&window);
    auto* view = new HotkeyRecorderView(QStringLiteral("camera_toggle"), m, f.scheduler, &window);
    layout->addWidget(text);
    layout->addWidget(view);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto* field = view->findChildren<QPushButton*>().first();
    QCOMPARE(field->text(), QStringLiteral("Shift+Super+C"));
    QTest::mouseClick(field, Qt::LeftButton);
    QVERIFY(view->recorder().isRecording());
    QCOMPARE(field->text(), QStringLiteral("Press keys..."));
    text->setFocus();
    // Through the window, as the keyboard delivers them: the recorder holds the keyboard.
    QTest::keyClick(window.windowHandle(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window.windowHandle(), Qt::Key_X);
    QCOMPARE(text->text(), QString());
    f.scheduler.advance(100);
    QCOMPARE(m.hotkeys().value(QStringLiteral("camera_toggle")),
             (HotkeyConfig{QStringLiteral("k"), {QStringLiteral("control"), QStringLiteral("shift")},
                           QStringLiteral("camera_toggle"), QStringLiteral("Toggle Camera")}));
    QTRY_COMPARE(field->text(), QStringLiteral("Ctrl+Shift+K"));
  }

  // A refusal shows under the key field with room for the field's focus ring (it reaches 6 px out
  // of its control), which would otherwise cover the refusal's first line.
  void theRefusalKeepsClearOfTheFieldsFocusRing() {
    HotkeyFixture f;
    auto& m = f.make();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new HotkeyRecorderView(QStringLiteral("camera_toggle"), m, f.scheduler, &window);
    layout->addWidget(view);
    auto* refusal = view->findChild<QLabel*>(QStringLiteral("hotkeyRefusal"));
    QVERIFY(refusal);
    refusal->setText(QStringLiteral("In use by another application"));
    refusal->setVisible(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* field = view->findChildren<QPushButton*>().first();
    const int gap = refusal->mapTo(view, QPoint(0, 0)).y() - (field->mapTo(view, QPoint(0, 0)).y() + field->height());
    QVERIFY2(gap >= 6, qPrintable(QStringLiteral("%1 px between the field and the refusal").arg(gap)));
  }
};

QUILLORA_TEST_MAIN(HotkeyRecorderViewTest)
#include "test_hotkey_recorder_view.moc"
