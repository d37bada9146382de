#include "platform/testing/test_registry.h"
#include "platform/capture/screen_descriptions.h"

#include <QPoint>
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

  // Names as given, frames as (x, y); what each is called afterwards, in the same order.
  void sameNamesAreNumberedFromLeftToRight_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QPoint>>("corners");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two alike, listed right first")
        << QStringList{"MetaVendor", "MetaVendor"} << QList<QPoint>{{1920, 0}, {0, 0}}
        << QStringList{"MetaVendor (2)", "MetaVendor (1)"};
    QTest::newRow("a pair among others")
        << QStringList{"DELL U2720Q", "LG ULTRAFINE", "DELL U2720Q"} << QList<QPoint>{{-2560, 0}, {0, 0}, {1920, 0}}
        << QStringList{"DELL U2720Q (1)", "LG ULTRAFINE", "DELL U2720Q (2)"};
    QTest::newRow("stacked: top first") << QStringList{"Same", "Same"} << QList<QPoint>{{0, 1080}, {0, 0}}
                                        << QStringList{"Same (2)", "Same (1)"};
    QTest::newRow("all different") << QStringList{"HDMI-1", "DP-1"} << QList<QPoint>{{0, 0}, {1920, 0}}
                                   << QStringList{"HDMI-1", "DP-1"};
    QTest::newRow("no name stays none") << QStringList{"", ""} << QList<QPoint>{{0, 0}, {1920, 0}}
                                        << QStringList{"", ""};
  }
  void sameNamesAreNumberedFromLeftToRight() {
    QFETCH(QStringList, names);
    QFETCH(QList<QPoint>, corners);
    QFETCH(QStringList, expected);
    QList<ScreenDescription> screens;
    for (qsizetype i = 0; i < names.size(); ++i) {
      ScreenDescription screen;
      screen.name = names[i];
      screen.displayID = quint32(i + 1);
      screen.frame = QRectF(corners[i], QSizeF(1920, 1080));
      screens << screen;
    }
    ScreenDescriptions::distinguishSameNames(screens);
    QStringList named;
    for (qsizetype i = 0; i < screens.size(); ++i) {
      named << screens[i].name;
      QCOMPARE(screens[i].displayID, std::optional<quint32>(quint32(i + 1)));
    }
    QCOMPARE(named, expected);
  }
};

QUILLORA_TEST_MAIN(ScreenDescriptionsTest)
#include "test_screen_descriptions.moc"
