// The features guide as the application drives it, offscreen: its opening on the catalogue, then six
// recording-engine switches with it open, each until the page is up to date. For each, the longest
// pause of the interface thread (the longest it spent on one event before it was back in its event
// loop: a slice of the page's work, a layout pass, a paint) and the longest wait of a D-Bus call
// answered on the interface thread, sent every 5 ms from a thread of its own over a connection of
// its own (none without a session bus). Then five theme changes with it open, themed as the guide's
// window is, each until every section is in the new look. Then a synchronous rebuild of the whole
// page and a 100,000-character paste into the search field. Prints the milliseconds.
//
//   quillora_bench_features_guide
#include "guide/catalog/quillora_feature_catalog.h"
#include "guide/views/feature_guide_search_views.h"
#include "guide/views/quillora_features_guide_view.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/views/themed_root.h"

#include "bus_ping_watch.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

namespace {

const QString kPingPath = QStringLiteral("/bench/FeaturesGuidePing");
const QString kPingInterface = QStringLiteral("com.orbitalquarry.Quillora.Bench");

double msOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return double(timer.nsecsElapsed()) / 1e6;
}

// Everything the event loop has to do now, posted events and deferred deletions included.
void settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Times every event the interface thread handles from its event loop (not those sent from inside
// another one): the longest is the longest the loop was away.
class TimingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (m_depth > 0 || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    ++m_depth;
    QElapsedTimer timer;
    timer.start();
    const bool handled = QApplication::notify(receiver, event);
    longestNs = std::max(longestNs, timer.nsecsElapsed());
    if (event->type() == QEvent::UpdateRequest && firstFrame) {
      firstFrame();
      firstFrame = nullptr;
    }
    --m_depth;
    return handled;
  }
  qint64 longestNs = 0;
  std::function<void()> firstFrame;  // once, after the next window update has been drawn

 private:
  int m_depth = 0;
};

// Answers Ping on the interface thread.
class PingObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.orbitalquarry.Quillora.Bench")
 public slots:
  Q_SCRIPTABLE void Ping() {}
};

// Processor time of the calling thread.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Phase {
  double firstFrameWallMs = 0;
  double firstFrameCpuMs = 0;
  double wallMs = 0;
  double cpuMs = 0;  // the interface thread's processor time until up to date
  double longestPauseMs = 0;
  double longestPingMs = 0;
  int pings = 0;
};

// Runs `start` as an event of the event loop, then the loop until `done` (and a little longer, for
// the last layout and paint), keeping the longest event.
Phase runPhase(TimingApplication& app, const std::function<void()>& start, const std::function<bool()>& done,
               BusPingWatch* pinger) {
  Phase phase;
  QEventLoop loop;
  QElapsedTimer wall;
  QElapsedTimer upToDate;
  bool wasDone = false;
  double cpuAtStart = 0;
  // Timers wait while events are posted: the check sees the page once the loop is idle.
  QTimer check;
  check.setInterval(5);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (!done()) return;
    if (!wasDone) {
      phase.wallMs = double(wall.nsecsElapsed()) / 1e6;
      phase.cpuMs = threadCpuMs() - cpuAtStart;
    }
    wasDone = true;
    if (upToDate.isValid() && upToDate.elapsed() >= 50) loop.quit();
    if (!upToDate.isValid()) upToDate.start();
  });
  QTimer::singleShot(0, &loop, [&] {
    if (pinger) pinger->reset();
    app.longestNs = 0;
    cpuAtStart = threadCpuMs();
    wall.start();
    app.firstFrame = [&] {
      phase.firstFrameWallMs = double(wall.nsecsElapsed()) / 1e6;
      phase.firstFrameCpuMs = threadCpuMs() - cpuAtStart;
    };
    check.start();
    start();
  });
  loop.exec();
  app.firstFrame = nullptr;
  phase.longestPauseMs = double(app.longestNs) / 1e6;
  if (pinger) {
    // A call already on its way when the phase ended is part of it.
    QThread::msleep(20);
    phase.longestPingMs = pinger->longestMs();
    phase.pings = pinger->count();
  }
  return phase;
}

void print(const char* what, const Phase& phase, bool pings) {
  std::printf("%-26s longest interface-thread pause %6.1f ms (up to date after %.0f ms, %.0f ms of its processor time)",
              what, phase.longestPauseMs, phase.wallMs, phase.cpuMs);
  if (pings) std::printf("; longest D-Bus ping wait %6.1f ms (%d pings)", phase.longestPingMs, phase.pings);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  TimingApplication app(argc, argv);
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  AppSettings settings(*defaults, center, Scheduler::main());
  QuilloraFeaturesGuideView::Services services;
  services.settings = &settings;

  PingObject pingObject;
  std::unique_ptr<BusPingWatch> pinger;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected() && bus.registerObject(kPingPath, &pingObject, QDBusConnection::ExportScriptableSlots))
    pinger = std::make_unique<BusPingWatch>(bus.baseService(), kPingPath, kPingInterface);
  else
    std::printf("(no session bus: no D-Bus pings)\n");

  // Fonts and the catalogue's first run, as a running application has them when the guide opens.
  {
    QuilloraFeaturesGuideView warm(services);
    warm.resize(900, 700);
    warm.show();
    warm.cataloguePage()->completeNow();
    settle();
  }
  settle();

  std::optional<QuilloraFeaturesGuideView> view;
  const Phase open = runPhase(app,
      [&] {
        view.emplace(services);
        // Themed as the guide's window is.
        ThemedRoot::install(&*view, settings);
        view->resize(900, 700);
        view->show();
      },
      [&] { return view && view->cataloguePage()->isUpToDate(); }, pinger.get());
  print("open", open, bool(pinger));
  std::printf("%-26s (first frame drawn after %.0f ms, %.0f ms of its processor time)\n", "", open.firstFrameWallMs,
              open.firstFrameCpuMs);

  double longestPause = open.longestPauseMs;
  double longestPing = open.longestPingMs;
  const char* engines[] = {"appcore", "cameracore", "sc", "appcore", "sc", "cameracore"};
  for (const char* engine : engines) {
    const Phase change = runPhase(app, [&] { settings.setRecordingEngine(QString::fromLatin1(engine)); },
                                  [&] { return view->cataloguePage()->isUpToDate(); }, pinger.get());
    const QString what = QStringLiteral("engine switch to %1").arg(QString::fromLatin1(engine));
    print(qPrintable(what), change, bool(pinger));
    std::printf("%-26s (%d headers and rows built again)\n", "", view->cataloguePage()->widgetsReplacedLastUpdate());
    longestPause = std::max(longestPause, change.longestPauseMs);
    longestPing = std::max(longestPing, change.longestPingMs);
  }
  const QuilloraUITheme themes[] = {QuilloraUITheme::classic, QuilloraUITheme::folio, QuilloraUITheme::highContrast,
                                    QuilloraUITheme::terrace, QuilloraUITheme::modern};
  for (const QuilloraUITheme theme : themes) {
    const int builds = view->cataloguePage()->buildCount();
    const int restyles = view->cataloguePage()->restyleCount();
    const Phase change = runPhase(app, [&] { settings.setUiTheme(theme); },
                                  [&] {
                                    return view->cataloguePage()->isUpToDate() &&
                                           view->cataloguePage()->buildCount() + view->cataloguePage()->restyleCount() >
                                               builds + restyles;
                                  },
                                  pinger.get());
    const QString what = QStringLiteral("theme change to %1").arg(QuilloraUIThemes::rawValue(theme));
    print(qPrintable(what), change, bool(pinger));
    longestPause = std::max(longestPause, change.longestPauseMs);
    longestPing = std::max(longestPing, change.longestPingMs);
  }
  std::printf("longest interface-thread pause of the open, 6 engine switches and 5 theme changes: %.1f ms", longestPause);
  if (pinger) std::printf("; longest D-Bus ping wait: %.1f ms", longestPing);
  std::printf("\n");

  const double catalogue = msOf([&] { (void)QuilloraFeatureCatalog::sections(settings); });
  const double fullRebuild = msOf([&] {
    view->cataloguePage()->rebuildNow();
    view->cataloguePage()->completeNow();
    settle();
  });
  std::printf("(the catalogue itself: %.1f ms; the whole page rebuilt at once: %.1f ms)\n", catalogue, fullRebuild);

  QLineEdit* field = view->searchBar()->field();
  field->setFocus();
  const double paste = msOf([&] {
    field->insert(QString(100000, QLatin1Char('q')));
    settle();
  });
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < QuilloraFeaturesGuideView::kDebounceMs + 20) settle();
  const double search = msOf([&] {
    while (!view->searchResponse()) settle();
  });
  std::printf("100,000-character paste: %.1f ms, then its search: %.1f ms (query kept: %lld characters)\n", paste,
              search, qlonglong(field->text().size()));
  pinger.reset();
  view.reset();
  return 0;
}

#include "features_guide_bench.moc"
