#include "platform/testing/test_registry.h"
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
