// The README's "How to use" as a new user follows it: on a fresh home (or with only the setting
// the README names for it turned on), each hot key it names and each tray item it lists does
// something a user sees: a window of Quillora's shows, or a capture is saved. One that does
// nothing fails here, so the README and the application cannot part ways unnoticed.
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tray_host.h"

#include <QDirIterator>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QWidget>
#include <QtTest>

namespace ReadmeDoors {

bool run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(program, arguments);
  if (!p.waitForFinished(10000)) return false;
  if (output) *output = QString::fromLocal8Bit(p.readAllStandardOutput());
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void xdotool(const QStringList& arguments) { QVERIFY(run(QStringLiteral("/usr/bin/xdotool"), arguments)); }

// What a user sees of the application: the titles of its windows on screen, the captures in the
// home folder, and its stored settings (a switch in the menu shows its new state there).
struct Seen {
  QStringList windows;
  QStringList captures;
  QByteArray settings;
  // Whether `later` shows a change from this; the stored settings count only for a switch.
  bool differs(const Seen& later, bool aSwitch) const {
    return windows != later.windows || captures != later.captures || (aSwitch && settings != later.settings);
  }
};

// The process and the helper programs it started (the selection tool runs as one).
QList<qint64> processFamily(qint64 pid) {
  QList<qint64> family{pid};
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QString line = QString::fromLatin1(stat.readAll());
    const QStringList fields = line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    if (fields.size() > 1 && fields.at(1).toLongLong() == pid) family << entry.toLongLong();
  }
  return family;
}

Seen seen(qint64 pid, const QString& home) {
  Seen s;
  for (qint64 member : processFamily(pid)) {
    QString ids;
    run(QStringLiteral("/usr/bin/xdotool"),
        {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
         QString::number(member), QString()},
        &ids);
    for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      QString name;
      run(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("getwindowname"), id}, &name);
      s.windows << id + QLatin1Char(' ') + name.trimmed();
    }
  }
  s.windows.sort();
  QDirIterator it(home, {QStringLiteral("*.png"), QStringLiteral("*.mp4"), QStringLiteral("*.mov")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (!path.contains(QLatin1String("/."))) s.captures << path.mid(home.size());
  }
  s.captures.sort();
  QDirIterator stored(home + QStringLiteral("/.config/quillora"), QDir::Files, QDirIterator::Subdirectories);
  QStringList files;
  while (stored.hasNext()) files << stored.next();
  files.sort();
  for (const QString& path : std::as_const(files)) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) s.settings += path.toUtf8() + '\n' + file.readAll();
  }
  return s;
}

QString describe(const Seen& s) {
  return QStringLiteral("windows: [%1]; captures: [%2]").arg(s.windows.join(QStringLiteral(", ")), s.captures.join(QStringLiteral(", ")));
}

// Something to capture: a blank screen gives an image the screenshot service rightly refuses.
class BusyWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QRandomGenerator random(5);
    for (int y = 0; y < height(); y += 8)
      for (int x = 0; x < width(); x += 8) painter.fillRect(x, y, 8, 8, QColor::fromRgb(random.generate() | 0xff000000u));
  }
};

// A stored setting the README names for a door ("with Multi-Display Mode").
using Seed = QList<std::pair<const char*, QVariant>>;

// One README door on its own fresh home: the application started, `before` pressed (what the
// README says comes first), then the door, then what the user sees must change within a few
// seconds.
struct Door {
  QString name;
  Seed seed;
  QStringList before;  // xdotool key presses made (and let settle) before the door
  QStringList keys;    // the door's xdotool key presses, or empty for a tray item
  int trayItem = -1;   // the tray item, counted from the top of the menu (separators not counted)
  bool aSwitch = false;  // a menu switch: what it changes is the setting the menu then shows
};

}  // namespace ReadmeDoors

using ReadmeDoors::Door;
using ReadmeDoors::Seed;
using ReadmeDoors::Seen;
Q_DECLARE_METATYPE(Door)

class ReadmeDoorsSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    if (TrayHost::executable().isEmpty()) QSKIP("trayer is not installed (scripts/bootstrap)");
    m_busy.setGeometry(120, 120, 640, 480);
    m_busy.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_busy));
  }

  void eachDoorTheReadmeNamesDoesSomething_data() {
    QTest::addColumn<Door>("door");
    const Seed multiDisplay{{"DisplayMode", QStringLiteral("multi")}};
    const Seed internet{{"WebCaptureNetworkEnabled", true}};
    const QString s = QStringLiteral("shift+super+");
    auto key = [](const QString& name, const QString& keys, Seed seed = {}, QStringList before = {}) {
      return Door{name, std::move(seed), std::move(before), {keys}, -1};
    };
    // Hot keys, in the README's order.
    const QList<Door> hotKeys{
        key(QStringLiteral("Shift+Super+4 selection screenshot"), s + QStringLiteral("4")),
        key(QStringLiteral("Shift+Super+3 full screen"), s + QStringLiteral("3")),
        key(QStringLiteral("Shift+Super+5 window"), s + QStringLiteral("5")),
        key(QStringLiteral("Shift+Super+7 all displays"), s + QStringLiteral("7")),
        key(QStringLiteral("Shift+Super+R start a recording"), s + QStringLiteral("r")),
        key(QStringLiteral("Shift+Super+R stop it"), s + QStringLiteral("r"), {}, {s + QStringLiteral("r")}),
        key(QStringLiteral("Shift+Super+P pause it"), s + QStringLiteral("p"), {}, {s + QStringLiteral("r")}),
        key(QStringLiteral("Shift+Super+M the microphone banner"), s + QStringLiteral("m")),
        key(QStringLiteral("Shift+Super+C the camera"), s + QStringLiteral("c")),
        key(QStringLiteral("Shift+Super+, Settings"), s + QStringLiteral("comma")),
        key(QStringLiteral("Super+. closes the window picker"), QStringLiteral("super+period"), {}, {s + QStringLiteral("5")}),
        key(QStringLiteral("Ctrl+Alt+Super+A the archiver"), QStringLiteral("ctrl+alt+super+a")),
        key(QStringLiteral("Ctrl+Alt+Super+M the magnifier"), QStringLiteral("ctrl+alt+super+m")),
        key(QStringLiteral("Shift+Super+6 one display, in Multi-Display Mode"), s + QStringLiteral("6"), multiDisplay),
        key(QStringLiteral("Shift+Super+8 Web Capture, with internet access"), s + QStringLiteral("8"), internet),
    };
    for (const Door& door : hotKeys) QTest::newRow(qPrintable(door.name)) << door;
    // The tray menu of a fresh home, top to bottom, as the README lists it.
    const QStringList trayItems{QStringLiteral("Screenshot Full Screen"), QStringLiteral("Screenshot Selection"),
                                QStringLiteral("Screenshot Window"),      QStringLiteral("Screenshot Multiple Windows"),
                                QStringLiteral("Camera"),                 QStringLiteral("Microphone"),
                                QStringLiteral("Start Recording"),        QStringLiteral("Quit Protection"),
                                QStringLiteral("Appearance"),             QStringLiteral("Settings"),
                                QStringLiteral("Check for Updates")};
    for (int i = 0; i < trayItems.size(); ++i)
      QTest::newRow(qPrintable(QStringLiteral("tray: ") + trayItems.at(i)))
          << Door{trayItems.at(i), {}, {}, {}, i, trayItems.at(i) == QLatin1String("Microphone")};
  }
  void eachDoorTheReadmeNamesDoesSomething() {
    QFETCH(Door, door);
    TestEnvironment::IsolatedHome home;
    QDir().mkpath(home.filePath(QStringLiteral("Videos")));
    if (!door.seed.isEmpty()) {
      UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
      for (const auto& [key, value] : door.seed) seed.set(QString::fromLatin1(key), value);
      QVERIFY(seed.synchronize());
    }
    std::unique_ptr<TrayHost> tray;
    if (door.trayItem >= 0) {
      tray = std::make_unique<TrayHost>();
      QVERIFY(tray->start());
    }
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    std::optional<QPoint> icon;
    if (tray) QTRY_VERIFY2_WITH_TIMEOUT((icon = TrayHost::iconCentre(QStringLiteral("Quillora"))).has_value(),
                                        qPrintable(TrayHost::windowTree()), 10000);
    app.pump(1500);  // the start-up's delayed steps
    const QString root = home.filePath(QString());
    for (const QString& keys : std::as_const(door.before)) {
      const Seen was = ReadmeDoors::seen(app.processId(), root);
      ReadmeDoors::xdotool({QStringLiteral("key"), keys});
      for (int i = 0; i < 50 && !was.differs(ReadmeDoors::seen(app.processId(), root), false); ++i) app.pump(100);
      app.pump(1500);
    }
    const Seen before = ReadmeDoors::seen(app.processId(), root);
    if (door.trayItem >= 0) {
      QVERIFY2(TrayHost::openMenu(*icon, QStringLiteral("Quillora")), "the tray menu never showed");
      QStringList walk{QStringLiteral("key")};
      for (int i = 0; i <= door.trayItem; ++i) walk << QStringLiteral("Down");
      walk << QStringLiteral("Return");
      ReadmeDoors::xdotool(walk);
    } else {
      ReadmeDoors::xdotool(QStringList{QStringLiteral("key")} + door.keys);
    }
    Seen after = before;
    for (int i = 0; i < 80 && !before.differs(after, door.aSwitch); ++i) {
      app.pump(100);
      after = ReadmeDoors::seen(app.processId(), root);
    }
    QVERIFY2(before.differs(after, door.aSwitch), qPrintable(door.name + QStringLiteral(" did nothing; ") + ReadmeDoors::describe(before) + QLatin1Char('\n') +
                                         app.log().right(3000)));
    qInfo().noquote() << door.name << "→" << ReadmeDoors::describe(after);
    ReadmeDoors::xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
  }

 private:
  ReadmeDoors::BusyWindow m_busy;
};

QUILLORA_TEST_MAIN(ReadmeDoorsSessionTest)
#include "test_readme_doors_session.moc"
