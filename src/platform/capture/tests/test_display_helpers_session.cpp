#include "platform/testing/test_registry.h"
#include "platform/capture/screen_descriptions.h"
#include "platform/capture/display_helpers.h"

#include "platform/capture/randr_monitors.h"
#include "platform/testing/test_environment.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

// The test session's two monitors, side by side: M-1 at the origin, M-2 to its right.
class DisplayHelpersSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void primaryIsTheScreenAtTheOrigin() {
    QScreen* primary = primaryScreen();
    QVERIFY(primary);
    QCOMPARE(primary->geometry().topLeft(), QPoint(0, 0));
  }

  void eachScreenHasItsMonitorsIdentifier() {
    const auto monitors = RandrMonitors::current();
    QList<quint32> known;
    for (const auto& m : monitors) known.append(m.displayID);
    QList<quint32> seen;
    for (QScreen* screen : QGuiApplication::screens()) {
      const quint32 id = displayID(screen);
      QVERIFY2(known.contains(id), qPrintable(screen->name()));
      QVERIFY(!seen.contains(id));
      seen.append(id);
    }
    QCOMPARE(seen.size(), 2);
  }

  void screensAreNamedAfterTheirMonitors() {
    // The virtual monitors of the test session carry no EDID: their names are the connectors'.
    const QList<ScreenDescription> descriptions = ScreenDescriptions::current();
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(descriptions.size(), screens.size());
    for (int i = 0; i < screens.size(); ++i) {
      QCOMPARE(descriptions[i].connectorName, screens[i]->name());
      QCOMPARE(descriptions[i].name, ScreenDescriptions::monitorName(screens[i]->manufacturer(), screens[i]->model(),
                                                                      screens[i]->name()));
      QVERIFY(!descriptions[i].name.trimmed().isEmpty());
      QVERIFY(descriptions[i].displayID.has_value());
    }
  }

  void noScreenMeansTheMainDisplay() {
    quint32 main = 0;
    for (const auto& m : RandrMonitors::current())
      if (m.primary) main = m.displayID;
    if (main == 0) main = RandrMonitors::current().front().displayID;
    QCOMPARE(displayID(nullptr), main);
  }
};

QUILLORA_TEST_MAIN(DisplayHelpersSessionTest)
#include "test_display_helpers_session.moc"
