#include "platform/testing/test_registry.h"
#include "platform/capture/screen_descriptions.h"

#include <QTest>

class ScreenDescriptionsTest : public QObject {
  Q_OBJECT
 private slots:
  void monitorNames_data() {
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("connector");
    QTest::addColumn<QString>("expected");
    QTest::newRow("maker and model") << "Samsung Electric Company" << "C27F390" << "HDMI-1"
                                     << "Samsung Electric Company C27F390";
    QTest::newRow("model names its maker") << "Dell Inc." << "DELL U2720Q" << "DP-1" << "DELL U2720Q";
    QTest::newRow("model only") << "" << "  LG  ULTRAFINE " << "DP-2" << "LG ULTRAFINE";
    QTest::newRow("maker only") << "Lenovo Group Limited" << "" << "eDP-1" << "Lenovo Group Limited";
    QTest::newRow("no EDID: the connector") << "" << "" << "VGA-0" << "VGA-0";
    QTest::newRow("blank EDID strings") << "  " << " " << "HDMI-2" << "HDMI-2";
  }
  void monitorNames() {
    QFETCH(QString, manufacturer);
    QFETCH(QString, model);
    QFETCH(QString, connector);
    QFETCH(QString, expected);
    QCOMPARE(ScreenDescriptions::monitorName(manufacturer, model, connector), expected);
  }
};

QUILLORA_TEST_MAIN(ScreenDescriptionsTest)
#include "test_screen_descriptions.moc"
