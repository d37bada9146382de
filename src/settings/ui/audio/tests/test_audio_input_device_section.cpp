#include "platform/testing/test_registry.h"
#include "settings/ui/audio/audio_input_device_search.h"
#include "settings/ui/audio/views/audio_input_device_section.h"
#include "ui/theme/views/themed_buttons.h"

#include <QListWidget>
#include <QtTest>

class AudioInputDeviceSectionTest : public QObject {
  Q_OBJECT

 private slots:
  void searchIgnoresCaseAndAccents_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matches");
    QTest::newRow("capitals") << "Monitor of Null Output" << "NULL OUTPUT" << true;
    QTest::newRow("accent in the query") << "Monitor of Null Output" << "null óutput" << true;
    QTest::newRow("accent in the name") << "Café Mic" << "cafe" << true;
    QTest::newRow("blank query") << "Anything" << "   " << true;
    QTest::newRow("trimmed query") << "USB Mic" << "  usb " << true;
    QTest::newRow("no match") << "Monitor of Null Output" << "webcam" << false;
  }
  void searchIgnoresCaseAndAccents() {
    QFETCH(QString, name);
    QFETCH(QString, query);
    QFETCH(bool, matches);
    QCOMPARE(deviceNameMatchesQuery(name, query), matches);
  }

  void namesSortCaseInsensitivelyAndStably() {
    std::vector<std::pair<QString, int>> names{{"beta", 0}, {"Alpha", 1}, {"alpha", 2}, {"Gamma", 3}};
    sortByDeviceName(names, [](const auto& n) { return n.first; });
    QCOMPARE(names[0].first.toLower(), QStringLiteral("alpha"));
    QCOMPARE(names[1].first.toLower(), QStringLiteral("alpha"));
    QCOMPARE(names[2].first, QStringLiteral("beta"));
    QCOMPARE(names[3].first, QStringLiteral("Gamma"));
  }

  // Picks and refreshes reach the host, except while disabled; no rows show the empty message.
  void reportsPicksAndRefreshesToItsHost() {
    QStringList picked;
    int refreshes = 0;
    const QList<AudioInputDevicePickerRowModel> fresh{{"a", "A mic", QStringLiteral("Microphone")},
                                                      {"b", "B monitor", QStringLiteral("External audio")}};
    AudioInputDeviceSection section({[&](const QString& id) { picked << id; }, [&] { ++refreshes; },
                                     [&] { return fresh; }, {}},
                                    false);
    section.setEmptyMessage(QStringLiteral("No audio inputs found. Press Refresh Devices."));
    QVERIFY(section.isEmptyMessageShown());
    section.refreshButton()->click();
    QCOMPARE(refreshes, 1);
    QCOMPARE(section.devices(), fresh);
    QVERIFY(!section.isEmptyMessageShown());
    QCOMPARE(section.list()->count(), 2);
    section.pickRow(1);
    QCOMPARE(picked, QStringList{"b"});
    section.setInteractionDisabled(true);
    section.pickRow(0);
    section.refresh();
    QCOMPARE(picked, QStringList{"b"});
    QCOMPARE(refreshes, 1);
    section.setHealthState(AudioInputDeviceHealthState::unavailable);
    QCOMPARE(audioInputDeviceHealthStateName(section.healthState()), QStringLiteral("unavailable"));
  }
};

QUILLORA_TEST_MAIN(AudioInputDeviceSectionTest)
#include "test_audio_input_device_section.moc"
