#pragma once

// What the stills tests on the desktops' own portals (GNOME's, KDE's) share: the session's
// displays matched to the compositor's outputs, and the check that each display, the whole desktop
// and a selection of it are the compositor's own pixels, with nothing of them left on disk.
#include "platform/capture/randr_monitors.h"
#include "platform/capture/still_source.h"
#include "platform/testing/wayland_session.h"

#include <QTest>

#include <algorithm>
#include <future>

namespace CompositorStills {

struct TestDisplay {
  quint32 id = 0;
  QRect geometry;
  QString output;  // the compositor's name for it
};

// XWayland's monitors and the compositor's outputs, matched by where they are: the first output
// at the origin.
inline QList<TestDisplay> testDisplays() {
  const QStringList outputs = WaylandSession::outputNames();
  QList<TestDisplay> result;
  for (const RandrMonitor& monitor : RandrMonitors::current())
    result.append({monitor.displayID, monitor.geometry, monitor.geometry.x() == 0 ? outputs.value(0) : outputs.value(1)});
  std::sort(result.begin(), result.end(), [](const TestDisplay& a, const TestDisplay& b) { return a.geometry.x() < b.geometry.x(); });
  return result;
}

inline QString failureOf(const StillPicture& still) {
  return still.failure ? still.failure->message : QStringLiteral("no picture");
}

// A still of one display, asked on a thread of its own as the application asks it.
inline StillPicture displayStill(const TestDisplay& display) {
  return std::async(std::launch::async, [&display] {
           StillSource& source = StillSource::forSession();
           return source.display(display.id, source.answerTimeoutMs());
         }).get();
}

// Each display, the whole desktop and a selection of it (a native window and some desktop around
// it) are what the compositor itself shows; after each, Pictures holds `pictures` alone.
inline void verifyStillsAreTheCompositorsOwn(const QMap<QString, QByteArray>& pictures) {
  const QColor red(230, 40, 20);
  WaylandColourWindow window(red, QSize(400, 300), QStringLiteral("desktop stills"));
  const QRect where = window.waitUntilShown();
  QVERIFY2(!where.isEmpty(), "the Wayland window never showed in the compositor's frames");
  const QList<TestDisplay> all = testDisplays();
  QCOMPARE(all.size(), 2);

  for (const TestDisplay& display : all) {
    const StillPicture still = displayStill(display);
    QVERIFY2(still.ok(), qPrintable(failureOf(still)));
    QCOMPARE(still.image.size(), display.geometry.size());
    const double differing = WaylandSession::differingFraction(still.image, WaylandSession::desktopFrame(display.output));
    QVERIFY2(differing <= 0.01, qPrintable(QStringLiteral("%1: %2 % of pixels differ").arg(display.output).arg(differing * 100)));
    QCOMPARE(WaylandSession::picturesFolderNow(), pictures);
  }

  const std::optional<StillPicture> desktop =
      std::async(std::launch::async, [] { return StillSource::forSession().desktop(60000); }).get();
  QVERIFY(desktop);
  QVERIFY2(desktop->ok(), qPrintable(failureOf(*desktop)));
  QCOMPARE(desktop->image.size(), QSize(3840, 1080));
  const QImage reference = WaylandSession::desktopFrame();
  const double differing = WaylandSession::differingFraction(desktop->image, reference);
  QVERIFY2(differing <= 0.01, qPrintable(QStringLiteral("all displays: %1 % of pixels differ").arg(differing * 100)));
  QCOMPARE(WaylandSession::picturesFolderNow(), pictures);
  const QRect selection = where.adjusted(-100, -50, 100, 50) & desktop->image.rect();
  QVERIFY(WaylandSession::differingFraction(desktop->image.copy(selection), reference.copy(selection)) <= 0.01);
  // The window whole where the compositor shows it (KDE draws the pointer into its stills, which
  // may be over it).
  QCOMPARE(WaylandSession::boundsOfColour(desktop->image, red), where);
}

}  // namespace CompositorStills
