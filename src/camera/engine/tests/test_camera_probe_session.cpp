#include "platform/testing/test_registry.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_build_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The engine and the catalogue as a user of the application meets them, through the camera-probe
// tool over two synthetic cameras: A (1280x720@30) and B (1920x1080@30).
class CameraProbeSessionTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_root;

  QString camerasFolder() const { return m_root.filePath(QStringLiteral("cameras")); }
  QString configFolder() const { return m_root.filePath(QStringLiteral("config")); }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLORA_TEST_SESSION"), QStringLiteral("1"));
    env.insert(QStringLiteral("QUILLORA_SYNTHETIC_CAMERAS"), camerasFolder());
    env.insert(QStringLiteral("HOME"), m_root.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root.filePath(QStringLiteral("cache")));
    return env;
  }

  struct Result {
    int status = -1;
    QString out;
    QString err;
  };

  Result probe(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(testBuildPath(QUILLORA_CAMERA_PROBE), arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000)) {
      process.kill();
      process.waitForFinished(2000);
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
  }

  void writeCamera(const QString& name, const QByteArray& format) {
    QFile file(QDir(camerasFolder()).filePath(name + QStringLiteral(".camera")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(format + '\n');
  }

  void store(const QString& key, const QVariant& value) {
    UserDefaults defaults(UserDefaults::defaultDomain(), configFolder() + QStringLiteral("/quillora"));
    defaults.set(key, value);
    QVERIFY(defaults.synchronize());
  }

  static int framesOf(const QString& out, QString* size) {
    for (const QString& line : out.split(QLatin1Char('\n'))) {
      if (!line.startsWith(QStringLiteral("frames "))) continue;
      const QStringList parts = line.split(QLatin1Char(' '));
      *size = parts.value(2);
      return parts.value(1).toInt();
    }
    return -1;
  }

 private slots:
  void init() {
    QUILLORA_REQUIRE_SESSION();
    QVERIFY(m_root.isValid());
    QDir(camerasFolder()).removeRecursively();
    QDir(configFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(camerasFolder()));
    writeCamera(QStringLiteral("A"), "1280x720@30");
    writeCamera(QStringLiteral("B"), "1920x1080@30");
  }

  void listsTheCamerasAndMicrophones() {
    const Result result = probe({QStringLiteral("list")});
    QCOMPARE(result.status, 0);
    QVERIFY2(result.out.contains(QStringLiteral("video\tsynthetic:A\tA\nvideo\tsynthetic:B\tB\n")), qPrintable(result.out));
    // The test session's sine source is a microphone; the null sink's monitor is not.
    QVERIFY2(result.out.contains(QStringLiteral("audio\tquillora_sine\t")), qPrintable(result.out));
    QVERIFY(!result.out.contains(QStringLiteral(".monitor")));
  }

  void runsCameraOneFromTheSettings() {
    Result result = probe({QStringLiteral("run"), QStringLiteral("2")});
    QCOMPARE(result.status, 0);
    QVERIFY2(result.err.contains(QStringLiteral("📹 CameraCore: Using Camera 1: A\n")), qPrintable(result.err));
    QVERIFY(result.err.contains(QStringLiteral("Camera 1 session startRunning()\n")));
    QString size;
    const int frames = framesOf(result.out, &size);
    // Frames flow from the chosen camera; their rate under load is the benchmark's business.
    QVERIFY2(frames > 0, qPrintable(result.out));
    QCOMPARE(size, QStringLiteral("1280x720"));

    store(QStringLiteral("CameraCoreCameraID"), QStringLiteral("synthetic:B"));
    result = probe({QStringLiteral("run"), QStringLiteral("0.5")});
    QCOMPARE(result.status, 0);
    QVERIFY2(result.err.contains(QStringLiteral("📹 CameraCore: Using Camera 1: B\n")), qPrintable(result.err));
    framesOf(result.out, &size);
    QCOMPARE(size, QStringLiteral("1920x1080"));

    store(QStringLiteral("CameraCoreSecondaryCameraID"), QStringLiteral("synthetic:B"));
    result = probe({QStringLiteral("run"), QStringLiteral("0.5")});
    QVERIFY2(result.out.contains(QStringLiteral("dual false\n")), qPrintable(result.out));
    store(QStringLiteral("CameraCoreSecondaryCameraID"), QStringLiteral("synthetic:A"));
    result = probe({QStringLiteral("run"), QStringLiteral("0.5")});
    QVERIFY2(result.out.contains(QStringLiteral("dual true\n")), qPrintable(result.out));
  }

  void withoutCamerasTheErrorSaysSo() {
    QVERIFY(QFile::remove(QDir(camerasFolder()).filePath(QStringLiteral("A.camera"))));
    QVERIFY(QFile::remove(QDir(camerasFolder()).filePath(QStringLiteral("B.camera"))));
    Result result = probe({QStringLiteral("run"), QStringLiteral("0.5")});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.out, QStringLiteral("error: No camera available. Connect a camera or choose one in the camera settings.\n"));
    store(QStringLiteral("CameraCoreCameraID"), QStringLiteral("synthetic:B"));
    result = probe({QStringLiteral("run"), QStringLiteral("0.5")});
    QCOMPARE(result.out,
             QStringLiteral("error: Selected camera is unavailable. Connect a camera or choose one in the camera settings.\n"));
  }

  void unpluggingRebuildsTheListsWithinASecond() {
    QProcess watcher;
    watcher.setProcessEnvironment(environment());
    watcher.start(testBuildPath(QUILLORA_CAMERA_PROBE), {QStringLiteral("watch"), QStringLiteral("10")});
    QTRY_VERIFY_WITH_TIMEOUT(watcher.canReadLine(), 10000);
    QCOMPARE(QString::fromUtf8(watcher.readLine()), QStringLiteral("cameras: synthetic:A,synthetic:B\n"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(QFile::remove(QDir(camerasFolder()).filePath(QStringLiteral("B.camera"))));
    QTRY_VERIFY_WITH_TIMEOUT(watcher.canReadLine(), 1000);
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(QString::fromUtf8(watcher.readLine()), QStringLiteral("cameras: synthetic:A\n"));
    watcher.kill();
    watcher.waitForFinished(2000);
  }
};

QUILLORA_TEST_MAIN(CameraProbeSessionTest)
#include "test_camera_probe_session.moc"
