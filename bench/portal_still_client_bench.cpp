// The floor of a full-screen still on Wayland: a minimal client of the desktop portal that makes
// the same request the application makes (org.freedesktop.portal.Screenshot, non-interactive),
// waits for the answer, reads the desktop's picture, cuts the first display out of it and writes
// the same PNG with the same writer, and nothing else.
//
//   quillora_bench_portal_still_client measure RUNS DIR WIDTH HEIGHT
//       prints one line: "ms <median> <min> <max>"
//
// Driven by bench/screenshot-wayland-still, inside the Wayland test session.
#include "capture/screenshot/screenshot_image_helpers.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class Answer : public QObject {
  Q_OBJECT
 public:
  QString uri;
  bool answered = false;
 signals:
  void done();
 public slots:
  void onResponse(uint code, const QVariantMap& results) {
    answered = true;
    if (code == 0) uri = results.value(QStringLiteral("uri")).toString();
    emit done();
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 6 || args[1] != QLatin1String("measure")) {
    std::fprintf(stderr, "usage: quillora_bench_portal_still_client measure RUNS DIR WIDTH HEIGHT\n");
    return 2;
  }
  const int runs = std::max(1, args[2].toInt());
  const QString folder = args[3];
  const QRect display(0, 0, args[4].toInt(), args[5].toInt());
  QDBusConnection bus = QDBusConnection::sessionBus();
  QString sender = bus.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));

  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    const QString token = QStringLiteral("bench%1").arg(i);
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    Answer answer;
    bus.connect(QStringLiteral("org.freedesktop.portal.Desktop"), path, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"), &answer, SLOT(onResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                       QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.Screenshot"),
                                                       QStringLiteral("Screenshot"));
    call.setArguments({QString(), QVariantMap{{QStringLiteral("handle_token"), token},
                                              {QStringLiteral("interactive"), false},
                                              {QStringLiteral("modal"), false}}});
    bus.asyncCall(call);
    QEventLoop loop;
    QObject::connect(&answer, &Answer::done, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (!answer.answered) loop.exec();
    const QImage desktop(QUrl(answer.uri).toLocalFile());
    if (desktop.isNull()) {
      std::fprintf(stderr, "run %d: no picture from the portal\n", i + 1);
      return 1;
    }
    const QString out = QDir(folder).filePath(QStringLiteral("client %1.png").arg(i));
    QString written;
    if (!ScreenshotImageHelpers::writeScreenshotImage(desktop.copy(display), out, QStringLiteral("png"), &written)) {
      std::fprintf(stderr, "run %d: could not write\n", i + 1);
      return 1;
    }
    times.push_back(timer.nsecsElapsed() / 1e6);
    QFile::remove(written.isEmpty() ? out : written);
  }
  std::sort(times.begin(), times.end());
  std::printf("ms %.1f %.1f %.1f\n", times[times.size() / 2], times.front(), times.back());
  return 0;
}

#include "portal_still_client_bench.moc"
