// Quillora started in High Contrast, as a user who chose it meets it: the Settings window's red
// "Clear All" texts (Keyboard Shortcuts' "Clear All Shortcuts", the exclusions' "Clear All...")
// read at 7:1 on what the X server shows under them.
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"

#include <QHash>
#include <QImage>
#include <QProcess>
#include <QtTest>

namespace settings_reds {

QImage windowPicture(const QString& windowID) {
  QProcess import;
  import.start(QStringLiteral("import"), {QStringLiteral("-window"), windowID, QStringLiteral("png:-")});
  if (!import.waitForFinished(20000)) return {};
  return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// The red text within `band` (its pixels clearly redder than green and blue), with a few pixels
// of its face around it; empty when there is none.
QRect redTextIn(const QImage& picture, const QRect& band) {
  QRect found;
  const QRect inside = band.intersected(picture.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor c(picture.pixel(x, y));
      if (c.red() > c.green() + 60 && c.red() > c.blue() + 60) found |= QRect(x, y, 1, 1);
    }
  return found.isEmpty() ? found : found.adjusted(-4, -4, 4, 4);
}

// The face the text sits on: its area's most common colour, to the bit (a face a shade lighter
// than a rounded one is what the eye meets).
QColor exactFace(const QImage& picture, const QRect& area) {
  QHash<QRgb, int> counts;
  const QRect inside = area.intersected(picture.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[picture.pixel(x, y)];
  QRgb best = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) most = it.value(), best = it.key();
  return QColor(best);
}

void click(const QString& window, int x, int y, const QStringList& button = {QStringLiteral("1")}) {
  SessionTools::output(QStringLiteral("xdotool"), QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                                              QString::number(x), QString::number(y), QStringLiteral("click")} +
                                                      button);
}

}  // namespace settings_reds

using namespace settings_reds;

class SettingsWindowRedsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void theRedClearAllTextsReadAtSevenToOne() {
    TestEnvironment::IsolatedHome home;
    {
      UserDefaults seed(UserDefaults::defaultDomain(), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
      seed.set(QStringLiteral("QuilloraUITheme"), QStringLiteral("highContrast"));
      seed.set(QStringLiteral("AllAddedApps"), QStringList{QStringLiteral("org.example.Editor")});
      seed.set(QStringLiteral("ExcludedAppsFromWindowCapture"), QStringList{QStringLiteral("org.example.Editor")});
      QVERIFY(seed.synchronize());
    }
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+comma")});
    QString window;
    QVERIFY(QTest::qWaitFor([&] {
      app.pump(250);
      window = SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"),
                                                                QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                                QString::number(app.processId()), QStringLiteral("--name"),
                                                                QStringLiteral("^Quillora Settings$")})
                   .trimmed();
      return !window.isEmpty();
    }, 15000));
    app.pump(1500);
    // The pointer away from the buttons: their faces at rest.
    const auto pointerAway = [&app] {
      SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("10"), QStringLiteral("1000")});
      app.pump(600);
    };
    struct Place {
      QString name;
      int tabX;
      int scrollSteps;
      QRect band;  // where on the window its text lies
    };
    const QList<Place> places{{QStringLiteral("Clear All Shortcuts"), 466, 0, QRect(600, 125, 260, 45)},
                              {QStringLiteral("Clear All..."), 96, 6, QRect(600, 600, 220, 80)}};
    QStringList problems;
    for (const Place& place : places) {
      click(window, place.tabX, 57);
      app.pump(1000);
      if (place.scrollSteps)
        click(window, 440, 400, {QStringLiteral("--repeat"), QString::number(place.scrollSteps), QStringLiteral("5")});
      pointerAway();
      const QImage picture = windowPicture(window);
      const QRect text = redTextIn(picture, place.band);
      if (text.isEmpty()) {
        problems << QStringLiteral("%1: no red text where it belongs").arg(place.name);
        continue;
      }
      const QColor face = exactFace(picture, text);
      const double ratio = PixelContrast::strongestContrast(picture, text, face);
      qInfo().noquote() << QStringLiteral("%1 at %2:1 on %3").arg(place.name).arg(ratio, 0, 'f', 2).arg(face.name());
      if (ratio < 7.0) problems << QStringLiteral("%1 at %2:1 on %3").arg(place.name).arg(ratio, 0, 'f', 2).arg(face.name());
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }
};

QUILLORA_TEST_MAIN(SettingsWindowRedsSessionTest)
#include "test_settings_window_reds_session.moc"
