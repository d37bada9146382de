#pragma once

// What the screenshot tests of the real application on the desktops' own portals (GNOME's, KDE's)
// share: its settings, what it saved, and the checks that its full screen, selection and
// all-displays screenshots are the compositor's own pixels, with Pictures as the user left it.
#include "app/tests/app_bus_actions.h"
#include "app/tests/quillora_app_process.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_build_paths.h"
#include "platform/testing/tmpfs_mount.h"
#include "platform/testing/wayland_session.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <functional>

namespace DesktopScreenshots {

inline const QColor kWindowRed(230, 40, 20);
inline const QString kReady = QStringLiteral("✅ App Shortcuts parameters refreshed");

// What the application saved ("Screenshot <date>.png" and the like), anywhere in HOME.
inline QStringList savedScreenshots() {
  QStringList paths;
  QDirIterator it(QDir::homePath(), {QStringLiteral("*Screenshot *.png")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) paths << it.next();
  paths.sort();
  return paths;
}

inline void removeSavedScreenshots() {
  for (const QString& path : savedScreenshots()) QFile::remove(path);
}

inline bool seedSettings(const QString& displayMode = QStringLiteral("single"), bool informationNotes = false) {
  UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
  seed.set(QStringLiteral("DisplayMode"), displayMode);
  seed.set(QStringLiteral("ShowInformationNotes"), informationNotes);
  return seed.synchronize();
}

// The user's own picture in Pictures, under the name a desktop gives its screenshots.
inline bool saveOwnPicture(const QString& name) {
  QImage own(64, 48, QImage::Format_RGB32);
  own.fill(QColor(1, 2, 3));
  return own.save(QDir::home().filePath(QStringLiteral("Pictures/") + name));
}

// Full screen from the launcher (`quillora --action`), then a selection over the frozen still,
// asked on the session bus and dragged with the pointer: the compositor's pixels each time, and
// Pictures as it was.
inline void verifyFullScreenAndSelection() {
  const QMap<QString, QByteArray> pictures = WaylandSession::picturesFolderNow();
  WaylandColourWindow window(kWindowRed, QSize(400, 300), QStringLiteral("desktop screenshots"));
  const QRect where = window.waitUntilShown();
  QVERIFY2(!where.isEmpty() && where.right() < 1920, "the window is not on the first display");
  QVERIFY(seedSettings());
  removeSavedScreenshots();
  const QString first = WaylandSession::outputNames().value(0);
  QuilloraAppProcess app;
  QVERIFY2(app.waitForLine(kReady, 60000), qPrintable(app.log()));

  QProcess launcher;
  launcher.start(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), QStringLiteral("take-screenshot")});
  QVERIFY(launcher.waitForFinished(30000) && launcher.exitCode() == 0);
  QVERIFY2(app.waitForLine(QStringLiteral("✅ Full screenshot saved")), qPrintable(app.log().right(3000)));
  QTRY_COMPARE_WITH_TIMEOUT(savedScreenshots().size(), 1, 10000);
  const QImage full(savedScreenshots().first());
  const double fullDiffering = WaylandSession::differingFraction(full, WaylandSession::desktopFrame(first));
  QVERIFY2(fullDiffering <= 0.01, qPrintable(QStringLiteral("full screen: %1 % of pixels differ").arg(fullDiffering * 100)));
  // The window whole where the compositor shows it (KDE draws the pointer in, maybe over it).
  QCOMPARE(WaylandSession::boundsOfColour(full, kWindowRed), where);
  QCOMPARE(WaylandSession::picturesFolderNow(), pictures);
  removeSavedScreenshots();

  const QImage reference = WaylandSession::desktopFrame(first);
  QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("selection")}));
  QTRY_VERIFY_WITH_TIMEOUT(!SessionTools::visibleWindowsTitled(QStringLiteral("quillora-screencapture selection")).isEmpty(),
                           30000);
  const QRect drag(where.topLeft() - QPoint(50, 40), where.center());
  QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/xdotool"),
                             {QStringLiteral("mousemove"), QString::number(drag.left()), QString::number(drag.top()),
                              QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                              QString::number(drag.left() + 20), QString::number(drag.top() + 20),
                              QStringLiteral("mousemove"), QString::number(drag.right()), QString::number(drag.bottom()),
                              QStringLiteral("mouseup"), QStringLiteral("1")}),
           0);
  QVERIFY2(app.waitForLine(QStringLiteral("✅ Screenshot saved: ")), qPrintable(app.log().right(3000)));
  QTRY_COMPARE_WITH_TIMEOUT(savedScreenshots().size(), 1, 10000);
  const QImage shot(savedScreenshots().first());
  QVERIFY(qAbs(shot.width() - drag.width()) <= 2 && qAbs(shot.height() - drag.height()) <= 2);
  const double differing = WaylandSession::differingFraction(shot, reference.copy(QRect(drag.topLeft(), shot.size())));
  QVERIFY2(differing <= 0.01, qPrintable(QStringLiteral("selection: %1 % of pixels differ").arg(differing * 100)));
  QCOMPARE(WaylandSession::picturesFolderNow(), pictures);
  removeSavedScreenshots();
  app.stop();
}

// All displays with Multi-Display Mode on, asked on the session bus: one picture per display, each
// the compositor's own of one output, and Pictures as it was.
inline void verifyAllDisplays() {
  const QMap<QString, QByteArray> pictures = WaylandSession::picturesFolderNow();
  // Something on the first display alone, so that the two pictures tell their displays apart.
  WaylandColourWindow window(kWindowRed, QSize(400, 300), QStringLiteral("desktop screenshots"));
  const QRect where = window.waitUntilShown();
  QVERIFY2(!where.isEmpty() && where.right() < 1920, "the window is not on the first display");
  QVERIFY(seedSettings(QStringLiteral("multi")));
  removeSavedScreenshots();
  QuilloraAppProcess app;
  QVERIFY2(app.waitForLine(kReady, 60000), qPrintable(app.log()));
  QVERIFY(callAppAction(QStringLiteral("TakeScreenshot"), {QStringLiteral("allDisplays")}));
  QTRY_COMPARE_WITH_TIMEOUT(savedScreenshots().size(), 2, 30000);
  QStringList unmatched = WaylandSession::outputNames();
  QList<QImage> references;
  for (const QString& output : unmatched) references << WaylandSession::desktopFrame(output);
  for (const QString& path : savedScreenshots()) {
    const QImage picture(path);
    QString best;
    double least = 1;
    for (int i = 0; i < references.size(); ++i) {
      const double differing = WaylandSession::differingFraction(picture, references.at(i));
      if (differing < least) least = differing, best = WaylandSession::outputNames().at(i);
    }
    QVERIFY2(least <= 0.01, qPrintable(QStringLiteral("%1: %2 % of pixels differ from the closest output").arg(path).arg(least * 100)));
    QVERIFY2(unmatched.removeOne(best), qPrintable(QStringLiteral("two pictures of %1").arg(best)));
  }
  QCOMPARE(WaylandSession::picturesFolderNow(), pictures);
  removeSavedScreenshots();
  app.stop();
}

// Pictures on a full 3 MB volume, holding the user's files `seedUsersFiles` writes there: the
// desktop cannot write its screenshot, and whatever it began of it goes. The user's files keep
// their bytes, nothing hidden of ours is left, and the notice says that the Pictures folder is full.
inline void verifyAFullPicturesFolderIsSaid(const std::function<bool()>& seedUsersFiles) {
  QVERIFY(seedSettings());
  TmpfsMount volume(QDir::home().filePath(QStringLiteral("Pictures")), 3 * 1024 * 1024);
  if (!volume.isMounted()) QSKIP(qPrintable(volume.error()));
  QVERIFY(seedUsersFiles());
  QVERIFY(volume.fill());
  const QMap<QString, QByteArray> users = WaylandSession::picturesFolderNow();
  NotificationWatch notices;
  QuilloraAppProcess app;
  QVERIFY2(app.waitForLine(kReady, 60000), qPrintable(app.log()));
  QVERIFY(QProcess::startDetached(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), QStringLiteral("take-screenshot")}));
  QTRY_VERIFY_WITH_TIMEOUT(!notices.bodiesTitled(QStringLiteral("Screenshot Not Saved")).isEmpty(), 30000);
  QCOMPARE(notices.bodiesTitled(QStringLiteral("Screenshot Not Saved")),
           QStringList{QStringLiteral("Screenshot was not saved: your Pictures folder is full, so the desktop could not write "
                                      "its screenshot there.")});
  app.pump(1000);
  QCOMPARE(WaylandSession::picturesFolderNow(), users);
  app.stop();
  QCOMPARE(WaylandSession::picturesFolderNow(), users);
}

}  // namespace DesktopScreenshots
