// Theme changes in the application's own windows, on a real display: the services and the themed
// roots installed as at start-up, the Settings window open on Appearance and the features guide
// open in its guide window (as a user who clicks through the themes with the guide beside them),
// then seven theme changes, each made from the event loop as a click would make it. For each, the
// longest pause of the interface thread (the longest one event took, from the event loop) and the
// longest wait of a D-Bus call answered on the interface thread, sent every 5 ms from a thread of
// its own. The same with the guide closed. Prints the milliseconds.
//
//   quillora_bench_theme_change_windows [rounds]
#include "app/menu_bar/menu_bar_manager.h"
#include "app/startup_wiring.h"
#include "guide/views/quillora_features_guide_view.h"
#include "guide_windows/views/guide_window_controller.h"
#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "ui/theme/quillora_ui_theme.h"

#include "bus_ping_watch.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <typeinfo>
#include <cstdio>
#include <memory>

namespace {

const QString kPingPath = QStringLiteral("/bench/ThemeChangePing");
const QString kPingInterface = QStringLiteral("com.orbitalquarry.Quillora.ThemeBench");

// Times every event the interface thread handles from its event loop (not those sent from inside
// another one), naming the receiver of the longest.
class TimingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (m_depth > 0 || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    ++m_depth;
    const int type = event->type();
    // The C++ class: a widget class without Q_OBJECT names only its Qt base.
    const QByteArray kind = typeid(*receiver).name();
    QElapsedTimer timer;
    timer.start();
    const bool handled = QApplication::notify(receiver, event);
    const qint64 took = timer.nsecsElapsed();
    if (took > longestNs) {
      longestNs = took;
      longest = kind + " event " + QByteArray::number(type);
    }
    if (listing && took > 3000000) {
      QString where = receiver->objectName();
      for (QObject* up = receiver->parent(); up && where.isEmpty(); up = up->parent())
        if (!up->objectName().isEmpty()) where = QStringLiteral("in ") + up->objectName();
      std::printf("    %6.1f ms  %s event %d (%s)\n", double(took) / 1e6, kind.constData(), type, qPrintable(where));
    }
    --m_depth;
    return handled;
  }
  qint64 longestNs = 0;
  QByteArray longest;
  // QUILLORA_BENCH_EVENTS set: every event over 3 ms is listed as it ends.
  bool listing = qEnvironmentVariableIsSet("QUILLORA_BENCH_EVENTS");

 private:
  int m_depth = 0;
};

class PingObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.orbitalquarry.Quillora.ThemeBench")
 public slots:
  Q_SCRIPTABLE void Ping() {}
};

void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Round {
  double pauseMs = 0;
  double pingMs = 0;
  QByteArray longest;
};

// One theme change made from the event loop, then 400 ms of the loop for what it left to do.
Round change(TimingApplication& app, BusPingWatch* pinger, QuilloraUITheme theme) {
  runFor(150);
  if (pinger) pinger->reset();
  app.longestNs = 0;
  app.longest.clear();
  QTimer::singleShot(0, qApp, [theme] { AppSettings::shared().setUiTheme(theme); });
  runFor(400);
  Round round;
  round.pauseMs = double(app.longestNs) / 1e6;
  round.longest = app.longest;
  if (pinger) round.pingMs = pinger->longestMs();
  return round;
}

void series(TimingApplication& app, BusPingWatch* pinger, const char* what, int rounds) {
  const QuilloraUITheme themes[] = {QuilloraUITheme::classic,   QuilloraUITheme::folio,   QuilloraUITheme::performance,
                                    QuilloraUITheme::essential, QuilloraUITheme::terrace, QuilloraUITheme::highContrast,
                                    QuilloraUITheme::modern};
  double worstPause = 0, worstPing = 0;
  QList<double> pauses;
  for (int r = 0; r < rounds; ++r)
    for (const QuilloraUITheme theme : themes) {
      const Round round = change(app, pinger, theme);
      std::printf("%-12s %-13s longest interface-thread pause %6.1f ms (%s)", what,
                  qPrintable(QuilloraUIThemes::rawValue(theme)), round.pauseMs, round.longest.constData());
      if (pinger) std::printf("; longest D-Bus ping wait %6.1f ms", round.pingMs);
      std::printf("\n");
      worstPause = std::max(worstPause, round.pauseMs);
      worstPing = std::max(worstPing, round.pingMs);
      pauses << round.pauseMs;
    }
  std::sort(pauses.begin(), pauses.end());
  std::printf("%s: %lld theme changes, median pause %.1f ms, worst pause %.1f ms", what, qlonglong(pauses.size()),
              pauses.at(pauses.size() / 2), worstPause);
  if (pinger) std::printf(", worst D-Bus ping wait %.1f ms", worstPing);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  TimingApplication app(argc, argv);
  const int rounds = std::max(1, app.arguments().value(1, QStringLiteral("2")).toInt());
  StartupHooks hooks = makeStartupHooks();
  hooks.installServices();
  installInterfaceTheme();

  PingObject pingObject;
  std::unique_ptr<BusPingWatch> pinger;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected() && bus.registerObject(kPingPath, &pingObject, QDBusConnection::ExportScriptableSlots))
    pinger = std::make_unique<BusPingWatch>(bus.baseService(), kPingPath, kPingInterface);
  else
    std::printf("(no session bus: no D-Bus pings)\n");

  MenuBarManager::shared().openSettingsWindow(SettingsTab::appearance);
  runFor(1500);
  series(app, pinger.get(), "guide closed", rounds);
  if (qEnvironmentVariableIsSet("QUILLORA_BENCH_GUIDE_CLOSED_ONLY")) return 0;

  GuideWindowController* guide = GuideWindowController::show(GuideWindowID::quilloraFeatures);
  if (!guide) {
    std::printf("the features guide did not open\n");
    return 1;
  }
  // Until its catalogue page is complete.
  QElapsedTimer opening;
  opening.start();
  for (;;) {
    runFor(100);
    auto* view = guide->window()->findChild<QuilloraFeaturesGuideView*>();
    if (view && view->cataloguePage()->isUpToDate()) break;
    if (opening.elapsed() > 30000) {
      std::printf("the features guide's page did not complete\n");
      return 1;
    }
  }
  series(app, pinger.get(), "guide open", rounds);
  pinger.reset();
  guide->close();
  if (QWidget* settings = MenuBarManager::shared().settingsWindow()) settings->close();
  runFor(200);
  return 0;
}

#include "theme_change_windows_bench.moc"
