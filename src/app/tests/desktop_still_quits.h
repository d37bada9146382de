#pragma once

// A quit a moment after a full-screen still, on the desktops' own portals (GNOME's, KDE's): by the
// tray's Quit, a logout's SIGTERM or a closed terminal's SIGHUP, at a table of delays. Whatever the
// desktop writes for the still, however late, is gone once the application has left and again
// after its next start; the user's own pictures keep their bytes; and a still the quit stopped is
// never said as saved.
#include "app/tests/app_bus_actions.h"
#include "app/tests/desktop_screenshot_checks.h"
#include "app/tests/quillora_app_process.h"
#include "platform/testing/status_notifier_menu.h"
#include "platform/testing/status_notifier_watcher.h"
#include "platform/testing/wayland_session.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QScreen>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <functional>

namespace DesktopStillQuits {

inline QDir pictures() { return QDir(QDir::home().filePath(QStringLiteral("Pictures"))); }

// A picture of the user's, about `kilobytes` long, that no other one equals.
inline QByteArray ownPictureBytes(int kilobytes) {
  QImage own(256, std::max(1, kilobytes * 1024 / (256 * 3)), QImage::Format_RGB888);
  QRandomGenerator* random = QRandomGenerator::global();
  for (int y = 0; y < own.height(); ++y)
    for (int x = 0; x < own.width(); ++x) own.setPixel(x, y, random->generate() | 0xff000000);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  own.save(&buffer, "PNG");
  return bytes;
}

// The user's own pictures under the names KDE gives its screenshots, one for each of `count`
// seconds from `from` (the past's, as a user's screenshots are, or the coming ones, which KDE may
// give its next), each of about `kilobytes`. False when one could not be written.
inline bool saveOwnPicturesNamedForSeconds(const QDateTime& from, int count, int kilobytes = 24) {
  for (int second = 0; second < count; ++second) {
    QFile file(pictures().filePath(from.addSecs(second).toString(QStringLiteral("'Screenshot_'yyyyMMdd_HHmmss'.png'"))));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(ownPictureBytes(kilobytes)) <= 0) return false;
  }
  return true;
}

// Pictures emptied, then filled with what a user of either desktop has there: seventy screenshots
// of KDE's names from the last minutes, and GNOME's first two names.
inline bool seedUsersPictures() {
  for (const QString& name : pictures().entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (!pictures().remove(name)) return false;
  return saveOwnPicturesNamedForSeconds(QDateTime::currentDateTime().addSecs(-300), 70) &&
         DesktopScreenshots::saveOwnPicture(QStringLiteral("Screenshot.png")) &&
         DesktopScreenshots::saveOwnPicture(QStringLiteral("Screenshot-1.png"));
}

// The names in Pictures that are not as `expected` has them (added, gone or with other bytes).
inline QStringList differencesFrom(const QMap<QString, QByteArray>& expected) {
  const QMap<QString, QByteArray> now = WaylandSession::picturesFolderNow();
  QStringList differing;
  for (auto it = expected.cbegin(); it != expected.cend(); ++it)
    if (now.value(it.key()) != it.value()) differing << it.key();
  for (auto it = now.cbegin(); it != now.cend(); ++it)
    if (!expected.contains(it.key())) differing << it.key();
  return differing;
}

// The application started with the tray's item on the panel (`tray`) and its doors ready.
inline bool startWithTray(QuilloraAppProcess& app, StatusNotifierWatcher& watcher, QString& tray, const QString& ready) {
  if (!app.waitForLine(ready, 60000)) {
    app.printTail();
    return false;
  }
  for (QDeadlineTimer deadline(20000); watcher.items().isEmpty() && !deadline.hasExpired();) app.pump(50);
  if (watcher.items().isEmpty()) return false;
  tray = watcher.items().constLast();
  return true;
}

inline void doorRows() {
  QTest::addColumn<QString>("door");
  QTest::addColumn<int>("delayMs");
  for (const char* door : {"tray Quit", "SIGTERM", "SIGHUP"})
    for (const int delay : {0, 50, 300, 700, 1200})
      QTest::addRow("%s at %d ms", door, delay) << QString::fromLatin1(door) << delay;
}

// Doors that take the desktop's still for a window of ours rather than for a saved screenshot: the
// display picker's thumbnails (one display, which needs several displays in the settings) and the
// magnifier's picture; the quit by a SIGTERM that comes while that still is asked for.
inline void pickerDoorRows() {
  QTest::addColumn<QString>("stillDoor");
  QTest::addColumn<int>("delayMs");
  for (const char* door : {"display picker", "magnifier"})
    for (const int delay : {150, 400}) QTest::addRow("%s, SIGTERM at %d ms", door, delay) << QString::fromLatin1(door) << delay;
}

// The quits during which another program saves a screenshot of its own.
inline void anotherProgramRows() {
  QTest::addColumn<QString>("door");
  QTest::addColumn<int>("delayMs");
  QTest::newRow("SIGTERM at 300 ms") << QStringLiteral("SIGTERM") << 300;
  QTest::newRow("tray Quit at 700 ms") << QStringLiteral("tray Quit") << 700;
}

inline bool openPickerDoor(const QString& stillDoor) {
  if (stillDoor == QLatin1String("display picker"))
    return bool(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("currentDisplay")}));
  return bool(callAppAction(QStringLiteral("ToggleMagnifier")));
}

// Another program's screenshot of the whole desktop (KDE's own tool names it as KDE's backend names
// the one it writes for us), saved under `name` while the desktop takes ours: the user's.
inline bool anotherProgramSaves(QMap<QString, QByteArray>& users, const QString& name) {
  QRect desktop;
  for (const QScreen* screen : QGuiApplication::screens()) desktop |= screen->geometry();
  QImage picture(desktop.size(), QImage::Format_RGB32);
  picture.fill(Qt::darkMagenta);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  QFile file(pictures().filePath(name));
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size()) return false;
  users.insert(name, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  return true;
}

// One row: the still by `pressFullScreen` (the desktop's own door to it, or another door that
// takes one: a picker's, the magnifier's), the quit by `door` `delayMs` later. `ready` is the line
// the application logs once that door is open.
// `meanwhile`, given, runs once the still is asked, and adds what it saves to the user's pictures.
inline void quitJustAfterAStill(const QString& door, int delayMs, const QString& ready,
                                const std::function<bool()>& pressFullScreen,
                                const QString& displayMode = QStringLiteral("single"),
                                const std::function<bool(QMap<QString, QByteArray>&)>& meanwhile = {}) {
  QVERIFY(seedUsersPictures());
  QVERIFY(DesktopScreenshots::seedSettings(displayMode));
  DesktopScreenshots::removeSavedScreenshots();
  StatusNotifierWatcher watcher;
  QVERIFY(watcher.waitUntilReady());
  NotificationWatch notices;
  QString tray;
  QuilloraAppProcess app;
  // A check that fails past the exit names only its own values: what the application said of its
  // quit is the rest of the story.
  const auto told = qScopeGuard([&app] {
    if (QTest::currentTestFailed()) app.printTail(80);
  });
  QVERIFY(startWithTray(app, watcher, tray, ready));
  // And the user's pictures at the names of the coming seconds, which KDE gives the still it
  // writes: one written over, or left aside, differs from what the user had.
  QVERIFY(saveOwnPicturesNamedForSeconds(QDateTime::currentDateTime(), 15, 4));
  QMap<QString, QByteArray> users = WaylandSession::picturesFolderNow();

  QElapsedTimer pressed;
  pressed.start();
  QVERIFY(pressFullScreen());
  if (meanwhile) QVERIFY(meanwhile(users));
  while (pressed.elapsed() < delayMs) QThread::usleep(500);
  if (door == QLatin1String("tray Quit"))
    QVERIFY(StatusNotifierMenu::clickEntry(tray, StatusNotifierMenu::menuPath(tray), QStringLiteral("Quit Quillora")));
  else
    QCOMPARE(::kill(pid_t(app.processId()), door == QLatin1String("SIGTERM") ? SIGTERM : SIGHUP), 0);
  QVERIFY2(app.waitForExit(30000), qPrintable(app.log().right(3000)));
  const qint64 exited = pressed.elapsed();
  QTest::qWait(2000);
  const QStringList afterExit = differencesFrom(users);
  QVERIFY2(afterExit.isEmpty(), qPrintable(QStringLiteral("2 s after the exit (%1 ms after the still): ").arg(exited) +
                                           afterExit.join(QLatin1Char(' '))));

  // A still the desktop gave before the quit is saved, and said so; one the quit stopped is said
  // as not saved, in the log and in a notice, and nothing says it was saved.
  QStringList said = notices.notices();
  said.removeIf([](const QString& notice) { return notice.startsWith(QLatin1String("Quillora Is Running")); });
  const QString all = said.join(QLatin1String(" | "));
  qInfo("%s at %d ms: %s; left %lld ms after the still", qPrintable(door), delayMs,
        app.contains(QStringLiteral("✅ Full screenshot saved"))                ? "saved before the quit"
        : app.contains(QStringLiteral("written by the desktop for a request withdrawn")) ? "stopped, the desktop's late file removed"
        : app.contains(QStringLiteral("⏳ Quit: waiting for 1 screenshot(s)"))          ? "stopped before the desktop wrote"
                                                                                      : "not begun before the quit",
        exited);
  if (app.contains(QStringLiteral("✅ Full screenshot saved"))) {
    QTRY_COMPARE_WITH_TIMEOUT(DesktopScreenshots::savedScreenshots().size(), 1, 5000);
    QVERIFY2(said.contains(QStringLiteral("Screenshot Captured\nSaved to Videos")), qPrintable(all));
  } else {
    QVERIFY2(DesktopScreenshots::savedScreenshots().isEmpty(), qPrintable(DesktopScreenshots::savedScreenshots().join(u' ')));
    QVERIFY2(!app.contains(QStringLiteral("✅ Quit: screenshots saved")), qPrintable(app.log().right(3000)));
    for (const QString& notice : std::as_const(said))
      QVERIFY2(!notice.contains(QLatin1String("saved"), Qt::CaseInsensitive) ||
                   notice.contains(QLatin1String("not saved"), Qt::CaseInsensitive),
               qPrintable(all));
    // The still had begun when the quit came: the quit and the user's notice say it was not saved.
    // On a busy machine the still may not have settled within the quit's wait: it is left, and
    // said so, in other words.
    if (app.contains(QStringLiteral("⏳ Quit: waiting for 1 screenshot(s)"))) {
      const bool overdue = app.contains(QStringLiteral("⚠️ Quit: a screenshot was still being saved after the wait"));
      QVERIFY2(overdue || app.contains(QStringLiteral("⚠️ Quit: 1 screenshot(s) not saved")), qPrintable(app.log().right(3000)));
      QCOMPARE(notices.bodiesTitled(QStringLiteral("Screenshot Not Saved")),
               QStringList{overdue ? QStringLiteral("Quillora quit before the screenshot was finished, so it was not saved.")
                                   : QStringLiteral("Quillora quit before the desktop gave the screenshot, so it was not saved.")});
    }
  }

  // The next start leaves Pictures as the user had it, whatever came after the exit.
  QuilloraAppProcess next;
  QVERIFY2(next.waitForLine(ready, 60000), qPrintable(next.log()));
  next.pump(2000);
  const QStringList afterNextStart = differencesFrom(users);
  QVERIFY2(afterNextStart.isEmpty(), qPrintable(QStringLiteral("after the next start: ") + afterNextStart.join(u' ') +
                                                 u'\n' + next.log().right(3000)));
  next.stop();
  DesktopScreenshots::removeSavedScreenshots();
}

}  // namespace DesktopStillQuits
