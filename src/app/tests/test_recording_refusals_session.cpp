// What a running or starting recording refuses, asked through the application's own doors: the
// refusal is shown in the look of the interface theme, and the recording goes on as it started.
#include "platform/testing/test_registry.h"

#include "app/tests/app_bus_actions.h"
#include "app/tests/camera_app_seed.h"
#include "app/tests/quillora_app_process.h"
#include "markup/tests/markup_test_support.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/theme_context.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/themed_control_styles.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonObject>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QtTest>

namespace {

// The shown windows of the copy titled exactly `title`.
QStringList refusalWindows(qint64 pid, const QString& title) {
  return SessionTools::output(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                               QString::number(pid), QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')})
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// What the X server shows of a window.
QImage refusalWindowPicture(const QString& windowID) {
  QProcess import;
  import.start(QStringLiteral("import"), {QStringLiteral("-window"), windowID, QStringLiteral("png:-")});
  if (!import.waitForFinished(20000)) return {};
  return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// The colour most pixels of `area` have.
QColor refusalDominant(const QImage& picture, const QRect& area) {
  QHash<QRgb, int> counts;
  const QRect clipped = area & picture.rect();
  for (int y = clipped.top(); y <= clipped.bottom(); ++y)
    for (int x = clipped.left(); x <= clipped.right(); ++x) ++counts[picture.pixel(x, y)];
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) most = it.value(), best = it.key();
  return QColor(best);
}

// The colour of `area` that stands out most from `surface`.
QColor refusalStrongest(const QImage& picture, const QRect& area, const QColor& surface) {
  QColor best = surface;
  double most = 1;
  const QRect clipped = area & picture.rect();
  for (int y = clipped.top(); y <= clipped.bottom(); ++y)
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      const QColor colour(picture.pixel(x, y));
      const double ratio = ThemePaint::contrastRatio(colour, surface);
      if (ratio > most) most = ratio, best = colour;
    }
  return best;
}

bool refusalNear(const QColor& a, const QColor& b, int by = 6) {
  return std::abs(a.red() - b.red()) <= by && std::abs(a.green() - b.green()) <= by && std::abs(a.blue() - b.blue()) <= by;
}

// The face of the theme's prominent button: the colour most of its body is drawn in.
QColor refusalProminentFace(const ThemeContext& ctx) {
  GlassyButtonArgs args{ctx.k.accent, true, false, QStringLiteral("OK"), QApplication::font(), {}};
  const QSizeF size = GlassyButtonStyle::size(ctx, args);
  QImage body(size.toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
  body.fill(ctx.d.colors.windowBackground);
  {
    QPainter p(&body);
    p.setRenderHint(QPainter::Antialiasing);
    GlassyButtonStyle::paint(p, QRectF(body.rect()).adjusted(1, 1, -1, -1), ctx, args, ControlState{});
  }
  // Away from the edge and the label: the band along the body's top third.
  return refusalDominant(body.convertToFormat(QImage::Format_RGB32),
                         QRect(body.width() / 6, body.height() / 4, body.width() * 2 / 3, body.height() / 8 + 1));
}

int refusalPixelsNear(const QImage& picture, const QRect& area, const QColor& colour) {
  int count = 0;
  const QRect clipped = area & picture.rect();
  for (int y = clipped.top(); y <= clipped.bottom(); ++y)
    for (int x = clipped.left(); x <= clipped.right(); ++x)
      if (refusalNear(QColor(picture.pixel(x, y)), colour, 8)) ++count;
  return count;
}

struct RefusalAlert {
  QImage picture;
  QString windowID;
  AppBusCall call;  // what the bus answered the change
};

// A screen recording of the main display in `theme`, and the engine asked to change on the bus
// while it runs: the alert that refuses it, as the X server shows it.
RefusalAlert refusedEngineChangeIn(QuilloraAppProcess& app, QString* failure) {
  RefusalAlert alert;
  if (!app.waitForLine(QStringLiteral("✅ Hotkey verification complete"))) {
    *failure = app.log();
    return alert;
  }
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
  if (!app.waitForLine(QStringLiteral("✅ MobilityCore recording started successfully"))) {
    *failure = app.log();
    return alert;
  }
  // The control bar is titled as the alert is: the alert is the window that was not there.
  const QStringList before = refusalWindows(app.processId(), QStringLiteral("Quillora"));
  alert.call = callAppAction(QStringLiteral("SetRecordingEngine"), {QStringLiteral("appcore")});
  QStringList ids;
  const auto appeared = [&] {
    ids = refusalWindows(app.processId(), QStringLiteral("Quillora"));
    for (const QString& id : before) ids.removeAll(id);
    return ids.size() == 1;
  };
  if (!QTest::qWaitFor(appeared, 15000)) {
    *failure = QStringLiteral("%1 alert windows\n").arg(ids.size()) + app.log();
    return alert;
  }
  alert.windowID = ids.first();
  // Drawn: two grabs a moment apart alike (a loaded machine may take a while to paint it).
  QImage last;
  const bool settled = QTest::qWaitFor([&] {
    app.pump(200);
    const QImage now = refusalWindowPicture(alert.windowID);
    const bool alike = !now.isNull() && now == last;
    last = now;
    return alike;
  }, 10000);
  alert.picture = last;
  if (!settled) qInfo() << "the alert's picture was still changing";
  if (alert.picture.isNull()) *failure = QStringLiteral("the alert could not be grabbed");
  return alert;
}

// A screen recording of the main display without the microphone, in `theme`; `more` on top.
bool seedRefusalScreenRecording(const QString& theme, const QVariantMap& more = {}) {
  UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                    qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
  seed.set(QStringLiteral("RecordingEngine"), QStringLiteral("sc"));
  seed.set(QStringLiteral("RecordingTarget"), QStringLiteral("main"));
  seed.set(QStringLiteral("RecordMicrophone"), false);
  seed.set(QStringLiteral("QuilloraUITheme"), theme);
  for (auto it = more.cbegin(); it != more.cend(); ++it) seed.set(it.key(), it.value());
  return seed.synchronize();
}

// What a window of the copy says, as tesseract reads it (letters and digits only).
QString refusalWindowWords(const QString& windowID) {
  const QImage picture = refusalWindowPicture(windowID);
  // Twice the size: the bar's and the alert's small type reads reliably then.
  return MarkupTestSupport::ocrText(picture.scaled(picture.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The window of the copy titled `title` that was not among `before`, once there is exactly one.
QString refusalNewWindow(QuilloraAppProcess& app, const QString& title, const QStringList& before) {
  QStringList ids;
  const bool one = QTest::qWaitFor([&] {
    app.pump(100);
    ids = refusalWindows(app.processId(), title);
    for (const QString& id : before) ids.removeAll(id);
    return ids.size() == 1;
  }, 15000);
  return one ? ids.first() : QString();
}

// The shown windows of the copy titled exactly `title`, the two conditions both met.
QStringList refusalWindowsTitled(qint64 pid, const QString& title) {
  return SessionTools::output(QStringLiteral("xdotool"),
                              {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                               QLatin1Char('^') + title + QLatin1Char('$')})
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void refusalClick(const QString& window, int x, int y, const QStringList& click = {QStringLiteral("1")}) {
  SessionTools::output(QStringLiteral("xdotool"), QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                                              QString::number(x), QString::number(y), QStringLiteral("click")} +
                                                      click);
}

// The Settings window, opened on the bus as its hot key opens it; none when it did not come.
QString refusalSettingsWindow(QuilloraAppProcess& app) {
  callAppAction(QStringLiteral("RunHotkeyAction"), {QStringLiteral("show_settings")});
  QString window;
  const bool opened = QTest::qWaitFor([&] {
    app.pump(250);
    for (const QString& id : refusalWindows(app.processId(), QStringLiteral("Quillora Settings")))
      if (SessionTools::windowGeometry(id).value("HEIGHT") > 600) window = id;
    return !window.isEmpty();
  }, 15000);
  if (opened) app.pump(1000);  // placed and laid out
  return opened ? window : QString();
}

// The Settings window on the tab whose button is at `tabX`, scrolled down `steps` wheel steps;
// none when it did not come.
QString refusalSettingsPage(QuilloraAppProcess& app, int tabX, int steps) {
  const QString window = refusalSettingsWindow(app);
  if (window.isEmpty()) return window;
  refusalClick(window, tabX, 57);
  app.pump(1000);
  refusalClick(window, 440, 400, {QStringLiteral("--repeat"), QString::number(steps), QStringLiteral("5")});
  app.pump(1000);
  return window;
}

// How a quick start and stop ends: with nothing recorded, saved, or too short to keep.
const QStringList kQuickStopEndings{QStringLiteral("📢 Notification sent: Nothing Recorded"),
                                    QStringLiteral("📢 Notification sent: Recording Saved"),
                                    QStringLiteral("📢 Notification sent: Recording Too Short")};

int quickStopsEnded(const QuilloraAppProcess& app) {
  int n = 0;
  for (const QString& ending : kQuickStopEndings) n += app.count(ending);
  return n;
}

}  // namespace

class RecordingRefusalsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  // The engine change refused during a recording is asked in each theme's own look: the box is
  // the theme's window colour, its texts read on it as the theme requires (7:1 under High
  // Contrast), its answer is the theme's prominent button (its face under the question) and
  // Escape answers it.
  void aRefusalWearsTheThemeOfTheInterface() {
    QStringList problems;
    for (const char* name : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"}) {
      const QString theme = QString::fromLatin1(name);
      TestEnvironment::IsolatedHome home;
      QVERIFY(seedRefusalScreenRecording(theme));
      QuilloraAppProcess app;
      QString failure;
      const RefusalAlert alert = refusedEngineChangeIn(app, &failure);
      QVERIFY2(!alert.picture.isNull(), qPrintable(theme + QLatin1Char(' ') + failure));
      if (const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS"); !dir.isEmpty())
        alert.picture.save(QStringLiteral("%1/%2-refusal.png").arg(dir, theme));
      // The caller hears the refusal as the user does, not a change made.
      if (alert.call.exitCode == 0 || !alert.call.output.contains(QStringLiteral("cannot change while a recording")))
        problems << QStringLiteral("%1: the bus answered %2 (%3)").arg(theme).arg(alert.call.exitCode).arg(alert.call.output.trimmed());
      const QImage& picture = alert.picture;
      const std::optional<QuilloraUITheme> kind = QuilloraUIThemes::fromRawValue(theme);
      QVERIFY(kind);
      const ColorScheme scheme = *kind == QuilloraUITheme::highContrast ? ColorScheme::dark : ColorScheme::light;
      const QColor expected = QuilloraUIThemes::definition(*kind, scheme).colors.windowBackground;
      const QColor surface = refusalDominant(picture, picture.rect());
      if (!refusalNear(surface, expected))
        problems << QStringLiteral("%1: the box is %2, the theme's window %3").arg(theme, surface.name(), expected.name());
      const double required = *kind == QuilloraUITheme::highContrast ? 7.0 : 4.5;
      const QColor text = refusalStrongest(picture, QRect(0, 0, picture.width(), picture.height() * 2 / 3), surface);
      if (ThemePaint::contrastRatio(text, surface) < required)
        problems << QStringLiteral("%1: the text reads at %2:1").arg(theme).arg(ThemePaint::contrastRatio(text, surface), 0, 'f', 2);
      const QColor face = refusalProminentFace(ThemeContext::make(*kind, scheme));
      const QRect answers(0, picture.height() * 2 / 3, picture.width(), picture.height() - picture.height() * 2 / 3);
      if (const int pixels = refusalPixelsNear(picture, answers, face); pixels < 150)
        problems << QStringLiteral("%1: %2 pixels of the theme's button face %3 under the question").arg(theme).arg(pixels).arg(face.name());
      // Escape is Cancel: the box goes, the engine stays and the recording goes on.
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), alert.windowID});
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
      if (!QTest::qWaitFor([&] { return !refusalWindows(app.processId(), QStringLiteral("Quillora")).contains(alert.windowID); }, 10000))
        problems << QStringLiteral("%1: Escape left the box up").arg(theme);
      if (app.contains(QStringLiteral("🔧 AppSettings: Recording engine changed to 'appcore'")))
        problems << QStringLiteral("%1: the engine changed").arg(theme);
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
      QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log()));
    }
    for (const QString& problem : problems) qInfo().noquote() << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // The target asked to change on the bus while a screen recording with the camera runs, and 50 ms
  // after an AppCore one with the camera was asked for (its start awaits the engine): the caller
  // and the user hear why it is refused, and the recording goes on with its camera and its
  // control bar, neither hidden as for a region nor switched off as for a picked window.
  void aTargetChangeWhileARecordingRunsOrStartsIsRefused_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("started");
    QTest::newRow("screen recording running, region") << QStringLiteral("sc") << QStringLiteral("region") << true;
    QTest::newRow("AppCore start pending, window") << QStringLiteral("appcore") << QStringLiteral("window") << false;
  }
  void aTargetChangeWhileARecordingRunsOrStartsIsRefused() {
    QFETCH(QString, engine);
    QFETCH(QString, target);
    QFETCH(bool, started);
    TestEnvironment::IsolatedHome home;
    CameraAppSeed seed;
    QVERIFY(seed.seed(QVariantMap{{QStringLiteral("RecordingEngine"), engine},
                                  {QStringLiteral("RecordingTarget"), QStringLiteral("main")},
                                  {QStringLiteral("RecordMicrophone"), false},
                                  {QStringLiteral("AppCoreMicrophoneEnabled"), false},
                                  {QStringLiteral("Quillora.AppCore.AudioCaptureMode"), QStringLiteral("perAppAudio")},
                                  {QStringLiteral("Quillora.AppCore.PerAppAudio.InputDeviceUID"), QStringLiteral("quillora_sine")}}));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    const QString engineName = engine == QLatin1String("sc") ? QStringLiteral("MobilityCore") : QStringLiteral("AppCore");
    const QString cameraSetting = engine == QLatin1String("sc") ? QStringLiteral("MobilityCore cameraEnabled")
                                                                : QStringLiteral("AppCore appCoreCameraEnabled");
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+c")});
    QVERIFY2(app.waitForLine(QStringLiteral("Setting %1 -> true").arg(cameraSetting)), qPrintable(app.log()));
    QTRY_COMPARE_WITH_TIMEOUT(refusalWindows(app.processId(), QStringLiteral("Camera")).size(), 1, 10000);
    const QString bubble = refusalWindows(app.processId(), QStringLiteral("Camera")).first();
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    if (started) QVERIFY2(app.waitForLine(QStringLiteral("✅ %1 recording started successfully").arg(engineName)), qPrintable(app.log()));
    else app.pump(50);
    const AppBusCall call = callAppAction(QStringLiteral("SetRecordingTarget"), {target});
    const bool recorded = app.waitForLine(QStringLiteral("✅ %1 recording started successfully").arg(engineName), 30000);
    QVERIFY2(recorded, qPrintable(app.log()));
    app.pump(1500);
    QVERIFY2(call.exitCode != 0 && call.output.contains(QStringLiteral("cannot change while a recording")), qPrintable(call.output));
    QVERIFY2(app.contains(QStringLiteral("🚫 AppSettings: Recording target change to '%1' blocked").arg(target)), qPrintable(app.log()));
    QVERIFY2(!app.contains(QStringLiteral("Setting %1 -> false").arg(cameraSetting)), qPrintable(app.log()));
    QVERIFY2(!app.contains(QStringLiteral("Suppressed for region capture")), qPrintable(app.log()));
    // The camera's bubble and the control bar still show; the refusal was said.
    QVERIFY(refusalWindows(app.processId(), QStringLiteral("Camera")).contains(bubble));
    QVERIFY2(app.contains(QStringLiteral("🎬 MobilityCoreRecordingOverlay: Showing overlay for %1 recording (target=main)").arg(engineName)),
             qPrintable(app.log()));
    QVERIFY2(!app.contains(QStringLiteral("🎬 MobilityCoreRecordingOverlay: Overlay hidden")), qPrintable(app.log()));
    QTRY_VERIFY_WITH_TIMEOUT(refusalWindows(app.processId(), QStringLiteral("Quillora")).size() >= 2, 10000);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log()));
  }

  // Single Display Mode chosen while all displays are recorded, in the Settings window's Display
  // Setup, then one display asked for on the bus: each is refused in words, the bar still names
  // all displays, the target stays "all" after the stop, and each display's movie is whole.
  void singleDisplayModeIsRefusedWhileAllDisplaysAreRecorded() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seedRefusalScreenRecording(QStringLiteral("modern"), {{QStringLiteral("DisplayMode"), QStringLiteral("multi")},
                                                                  {QStringLiteral("RecordingTarget"), QStringLiteral("all")},
                                                                  {QStringLiteral("LastMobilityCoreRecordingTarget"),
                                                                   QStringLiteral("all")}}));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    const QStringList beforeBar = refusalWindows(app.processId(), QStringLiteral("Quillora"));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("✅ MobilityCore recording started successfully")), qPrintable(app.log()));
    const QString bar = refusalNewWindow(app, QStringLiteral("Quillora"), beforeBar);
    QVERIFY2(!bar.isEmpty(), qPrintable(app.log().right(3000)));
    app.pump(1000);
    QVERIFY2(refusalWindowWords(bar).contains(QStringLiteral("AllDisplays")), qPrintable(refusalWindowWords(bar)));

    // The Settings window: the Recording tab, down to Display Setup, Single Display Mode.
    const QString settingsWindow = refusalSettingsPage(app, 200, 5);
    QVERIFY2(!settingsWindow.isEmpty(), qPrintable(app.log().right(3000)));
    const QStringList beforeAlert = refusalWindows(app.processId(), QStringLiteral("Quillora"));
    refusalClick(settingsWindow, 261, 484);  // Single Display Mode
    const QString alert = refusalNewWindow(app, QStringLiteral("Quillora"), beforeAlert);
    QString said;
    if (!alert.isEmpty()) {
      app.pump(500);
      said = refusalWindowWords(alert);
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), alert});
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
      app.pump(1000);
    }
    const QString barSays = refusalWindowWords(bar);
    qInfo().noquote() << "the bar reads" << barSays << "and the refusal" << said;
    QVERIFY2(barSays.contains(QStringLiteral("AllDisplays")), qPrintable(barSays));
    QVERIFY2(said.contains(QStringLiteral("CannotChangeDisplayMode")), qPrintable(said));
    QVERIFY(app.contains(QStringLiteral("🚫 AppSettings: Display mode change to 'single' blocked")));

    // The bus: one display asked for.
    const AppBusCall call = callAppAction(QStringLiteral("SetRecordingTarget"), {QStringLiteral("main")});
    QVERIFY2(call.exitCode != 0 && call.output.contains(QStringLiteral("cannot change while a recording")), qPrintable(call.output));
    app.pump(1500);
    QVERIFY2(refusalWindowWords(bar).contains(QStringLiteral("AllDisplays")), qPrintable(refusalWindowWords(bar)));
    QVERIFY(!app.contains(QStringLiteral("Adjusted recording target to 'main'")));

    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 60000), qPrintable(app.log().right(3000)));
    app.pump(1000);
    const UserDefaults stored(QStringLiteral("com.orbitalquarry.Quillora"),
                              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
    QCOMPARE(stored.stringValue(QStringLiteral("RecordingTarget")).value_or(QString()), QStringLiteral("all"));
    QCOMPARE(stored.stringValue(QStringLiteral("DisplayMode")).value_or(QString()), QStringLiteral("multi"));
    QStringList movies;
    for (const QFileInfo& movie : QDir(home.filePath(QStringLiteral("Videos"))).entryInfoList(QDir::Files))
      if (!movie.fileName().startsWith(QLatin1Char('.'))) movies << movie.absoluteFilePath();
    QVERIFY2(movies.size() == 2, qPrintable(movies.join(QLatin1Char('\n'))));
    for (const QString& movie : movies) {
      const MediaTools::FrameCount counted = MediaTools::countFrames(movie);
      QVERIFY2(counted.ok && !counted.frames.isEmpty() && counted.frames.first() > 0 && counted.errors.isEmpty(),
               qPrintable(movie + QLatin1Char(' ') + counted.errors));
    }
  }

  // An AppCore start with Per-App Audio and no input chosen asks whether to use Full System Audio
  // instead: that answer is the start's own, not a change made under it. It is taken, the
  // recording starts with it, and no refusal is said.
  void theStartsOwnFullSystemAudioAnswerIsTaken() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seedRefusalScreenRecording(QStringLiteral("modern"),
                                       {{QStringLiteral("RecordingEngine"), QStringLiteral("appcore")},
                                        {QStringLiteral("AppCoreMicrophoneEnabled"), false},
                                        {QStringLiteral("Quillora.AppCore.AudioCaptureMode"), QStringLiteral("perAppAudio")}}));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    const QStringList before = refusalWindows(app.processId(), QStringLiteral("Quillora"));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("❌ AppCore Per-App Audio validation failed")), qPrintable(app.log()));
    QString question;
    QVERIFY2(QTest::qWaitFor([&] {
               app.pump(250);
               for (const QString& id : refusalWindows(app.processId(), QStringLiteral("Quillora")))
                 if (!before.contains(id) && refusalWindowWords(id).contains(QStringLiteral("UseFullSystemAudioInstead")))
                   question = id;
               return !question.isEmpty();
             }, 15000),
             qPrintable(app.log().right(3000)));
    const QStringList asked = refusalWindows(app.processId(), QStringLiteral("Quillora"));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), question});
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(app.waitForLine(QStringLiteral("✅ AppCore recording started successfully"), 30000), qPrintable(app.log().right(3000)));
    app.pump(1500);
    QVERIFY2(!app.contains(QStringLiteral("AppCore audio mode change to 'fullSystemAudio' blocked")), qPrintable(app.log().right(3000)));
    for (const QString& id : refusalWindows(app.processId(), QStringLiteral("Quillora")))
      if (!asked.contains(id)) QVERIFY2(!refusalWindowWords(id).contains(QStringLiteral("CannotChange")), qPrintable(refusalWindowWords(id)));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log().right(3000)));
    app.pump(1000);
    const UserDefaults stored(QStringLiteral("com.orbitalquarry.Quillora"),
                              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
    QCOMPARE(stored.stringValue(QStringLiteral("Quillora.AppCore.AudioCaptureMode")).value_or(QString()),
             QStringLiteral("fullSystemAudio"));
  }

  // Preferences imported while the camera records, from a backup naming another engine: one
  // alert refuses the engine, the recording goes on with CameraCore, and neither the settings file
  // nor a restart has the imported engine.
  void anImportDuringACameraRecordingKeepsTheEngineThatRuns() {
    TestEnvironment::IsolatedHome home;
    CameraAppSeed seed;
    QVERIFY(seed.seed(QVariantMap{{QStringLiteral("RecordingEngine"), QStringLiteral("cameracore")}}));
    const QString backup = home.filePath(QStringLiteral("Documents/Screen engine.json"));
    QDir().mkpath(QFileInfo(backup).absolutePath());
    {
      QFile file(backup);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(R"({"schema": "quillora.preferences", "version": 1, "preferences": {)"
                 R"("RecordingEngine": {"kind": "string", "string": "sc"}, "ShowMenuTooltips": {"kind": "bool", "bool": true}}})");
    }
    {
      QuilloraAppProcess app;
      QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
      QVERIFY2(app.waitForLine(QStringLiteral("📢 CameraCore: Window confirmed visible")), qPrintable(app.log()));
      QString camera;
      const bool shown = QTest::qWaitFor([&] {
        app.pump(100);
        for (const QString& id : refusalWindows(app.processId(), QStringLiteral(".*")))
          if (SessionTools::windowGeometry(id).value("WIDTH") == 640 && SessionTools::windowGeometry(id).value("HEIGHT") == 520)
            camera = id;
        return !camera.isEmpty();
      }, 10000);
      QVERIFY2(shown, qPrintable(app.log().right(3000)));
      app.pump(1000);
      refusalClick(camera, 320, 520 - 4 - 16 - 24);  // Start
      QVERIFY2(app.waitForLine(QStringLiteral("✅ CameraCore: Recording started via beginCameraCoreCaptureSession")),
               qPrintable(app.log().right(3000)));

      // Settings › Support, down to Preferences: Import Preferences…, the backup typed into the panel.
      const QString settingsWindow = refusalSettingsPage(app, 826, 20);
      QVERIFY2(!settingsWindow.isEmpty(), qPrintable(app.log().right(3000)));
      const QStringList beforeAlerts = refusalWindows(app.processId(), QStringLiteral("Quillora"));
      refusalClick(settingsWindow, 442, 663);  // Import Preferences…
      QStringList panels;
      QVERIFY2(QTest::qWaitFor([&] {
                 app.pump(100);
                 return !(panels = refusalWindowsTitled(app.processId(), QStringLiteral("Import Preferences"))).isEmpty();
               }, 10000),
               qPrintable(app.log().right(3000)));
      const QString panel = panels.first();
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), panel,
                                                       QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), backup});
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
      app.pump(1500);
      // Where the import asks (the engine taken for a change, as it was once), it is answered Restore.
      if (const QStringList asked = refusalWindowsTitled(app.processId(), QStringLiteral("Restore Preferences")); !asked.isEmpty())
        refusalClick(asked.first(), 127, 103);
      app.pump(3000);
      QStringList alerts = refusalWindows(app.processId(), QStringLiteral("Quillora"));
      for (const QString& id : beforeAlerts) alerts.removeAll(id);
      QStringList said;  // what the refusals say (a panel closing may still be listed, saying nothing)
      for (const QString& id : alerts)
        if (const QString words = refusalWindowWords(id); words.contains(QStringLiteral("CannotChange"))) said << words;
      qInfo().noquote() << "the import's alerts:" << said;
      QVERIFY2(said.size() == 1 && said.first().contains(QStringLiteral("CannotChangeEngine")),
               qPrintable(said.join(QLatin1Char('|'))));
      QVERIFY2(!app.contains(QStringLiteral("🔧 AppSettings: Recording engine changed to 'sc'")), qPrintable(app.log().right(3000)));
      for (const QString& id : alerts) {
        SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
      }
      app.pump(500);
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), camera});
      app.pump(500);
      refusalClick(camera, 480, 520 - 4 - 16 - 24);  // Stop
      QVERIFY2(app.waitForLine(QStringLiteral("✅ CameraCore: Recording stopped via stopCameraCoreRecording"), 30000),
               qPrintable(app.log().right(3000)));
      const UserDefaults stored(QStringLiteral("com.orbitalquarry.Quillora"),
                                qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
      QCOMPARE(stored.stringValue(QStringLiteral("RecordingEngine")).value_or(QString()), QStringLiteral("cameracore"));
    }
    QuilloraAppProcess again;
    QVERIFY2(again.waitForLine(QStringLiteral("📥 AppSettings: Loaded recording engine preference: ")), qPrintable(again.log()));
    QVERIFY2(again.contains(QStringLiteral("📥 AppSettings: Loaded recording engine preference: 'cameracore'")),
             qPrintable(again.log().right(3000)));
  }

  // The recording key pressed three times quickly: a start, its stop before the engine answered,
  // and the next recording, which is neither refused nor taken as that stop again: it waits for
  // the stopped start to end, then records.
  void aPressAfterAStopBeforeItBeganStartsTheNextRecording() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seedRefusalScreenRecording(QStringLiteral("modern")));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("15"),
                                                     QStringLiteral("super+shift+r"), QStringLiteral("super+shift+r"),
                                                     QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("🎬 Stopping")), qPrintable(app.log()));
    if (!app.contains(QStringLiteral("recording before it began"))) QSKIP("the engine answered before the second press");
    QVERIFY2(app.waitForLine(QStringLiteral("✅ MobilityCore recording started successfully"), 30000), qPrintable(app.log()));
    QVERIFY2(app.contains(QStringLiteral("📢 Notification sent: Stopping the last recording…")), qPrintable(app.log()));
    QVERIFY2(!app.contains(QStringLiteral("Already recording")), qPrintable(app.log()));
    QVERIFY2(!app.contains(QStringLiteral("New Recording Not Started")), qPrintable(app.log()));
    QCOMPARE(app.log().count(QStringLiteral("recording before it began: it stops as soon as its engine answers")), 1);
    app.pump(1000);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log()));
  }

  // The recording key pressed twice quickly: the start is stopped before its engine answered, and
  // from that stop on the control bar never shows, not even for a moment when the engine's
  // answer comes in. A few tries, since the engine may answer before the second press; then the
  // stop may come within the first picture, and that recording ends "Recording Too Short".
  void aStartStoppedBeforeItBeganNeverShowsTheBar() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seedRefusalScreenRecording(QStringLiteral("modern")));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    const QString stopPressed = QStringLiteral("recording before it began: it stops as soon as its engine answers");
    const QStringList& endings = kQuickStopEndings;
    const auto ended = [&app] { return quickStopsEnded(app); };
    for (int attempt = 1; attempt <= 4 && app.count(stopPressed) < 2; ++attempt) {
      const int before = ended();
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("15"),
                                                       QStringLiteral("super+shift+r"), QStringLiteral("super+shift+r")});
      for (QDeadlineTimer deadline(30000); ended() == before && !deadline.hasExpired();) app.pump(100);
      if (ended() == before) app.printTail();
      QVERIFY2(ended() > before, qPrintable(QStringLiteral("try %1 did not end (its last 40 lines above)").arg(attempt)));
      app.pump(1500);  // the run closed, the bar's last word said
    }
    if (app.count(stopPressed) == 0) QSKIP("the engine answered before the second press every time");
    QStringList shown;
    bool stopping = false;
    for (const QString& line : app.log().split(QLatin1Char('\n'))) {
      if (line.contains(stopPressed)) stopping = true;
      else if (std::any_of(endings.begin(), endings.end(), [&line](const QString& ending) { return line.contains(ending); }))
        stopping = false;
      else if (stopping && line.contains(QStringLiteral("MobilityCoreRecordingOverlay: Overlay window displayed")))
        shown << line.trimmed();
    }
    qInfo("%d starts stopped before they began, %d ended with \"Nothing Recorded\"; the bar shown %lld times after such a stop",
          app.count(stopPressed), app.count(QStringLiteral("📢 Notification sent: Nothing Recorded")), qlonglong(shown.size()));
    QVERIFY2(shown.isEmpty(), qPrintable(QStringLiteral("the bar came back after the stop:\n") + shown.join(QLatin1Char('\n'))));
  }

  // The recording key pressed twice a moment apart, by the hot key and by the bus: whether the
  // start was stopped before its engine answered or the engine had begun, no movie of no more
  // than a moment of picture is kept and told "Recording Saved"; it ends "Recording Too Short"
  // (or "Nothing Recorded") and leaves no file behind. A few tries at each gap.
  void aSecondPressAMomentAfterTheFirstKeepsNoMomentaryMovie_data() {
    QTest::addColumn<bool>("hotKey");
    QTest::addColumn<int>("gapMs");
    for (const bool hotKey : {true, false})
      for (const int gap : {70, 150, 300})
        QTest::addRow("%s, %d ms apart", hotKey ? "hot key" : "bus", gap) << hotKey << gap;
  }
  void aSecondPressAMomentAfterTheFirstKeepsNoMomentaryMovie() {
    QFETCH(bool, hotKey);
    QFETCH(int, gapMs);
    TestEnvironment::IsolatedHome home;
    QVERIFY(seedRefusalScreenRecording(QStringLiteral("modern")));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    const QStringList& endings = kQuickStopEndings;
    const auto ended = [&app] { return quickStopsEnded(app); };
    const auto press = [hotKey] {
      if (hotKey) SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
      else callAppAction(QStringLiteral("ToggleRecording"));
    };
    for (int attempt = 1; attempt <= 3; ++attempt) {
      const int before = ended();
      press();
      QTest::qWait(gapMs);
      press();
      for (QDeadlineTimer deadline(30000); ended() == before && !deadline.hasExpired();) app.pump(100);
      if (ended() == before) app.printTail();
      QVERIFY2(ended() == before + 1, qPrintable(QStringLiteral("try %1 ended %2 times").arg(attempt).arg(ended() - before)));
      app.pump(1500);
    }
    QStringList lengths;
    const QStringList movies = QDir(QDir::home().filePath(QStringLiteral("Videos")))
                                   .entryList({QStringLiteral("*.mov"), QStringLiteral("*.mp4")}, QDir::Files);
    for (const QString& movie : movies) {
      const double seconds = MediaTools::ffprobe(QDir::home().filePath(QStringLiteral("Videos/") + movie))
                                 .value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
      lengths << QString::number(seconds, 'f', 2);
    }
    qInfo("%d saved (movies of %s s), %d too short, %d nothing recorded", app.count(endings[1]),
          qPrintable(lengths.join(QStringLiteral(", "))), app.count(endings[2]), app.count(endings[0]));
    QCOMPARE(qlonglong(movies.size()), qlonglong(app.count(endings[1])));
    for (const QString& length : lengths)
      QVERIFY2(length.toDouble() >= 0.45, qPrintable(QStringLiteral("a movie of %1 s told \"Recording Saved\"").arg(length)));
  }
};

QUILLORA_TEST_MAIN(RecordingRefusalsSessionTest)
#include "test_recording_refusals_session.moc"
