// guide-dump as a tester drives it: goldens for two settings trees, damaged input, and a real
// 4K screen.
#include "platform/testing/test_registry.h"

#include "guide_windows/model/guide_build_version.h"
#include "platform/testing/test_build_paths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct DumpRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
  QJsonArray sections() const { return QJsonDocument::fromJson(out).array(); }
};

DumpRun runGuideDump(const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(testBuildPath(GUIDE_DUMP_PATH), arguments);
  DumpRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished(5000);
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

QString goldenPath(const QString& name) { return testBuildPath(GUIDE_GOLDEN_DIR) + QLatin1Char('/') + name; }

QString itemText(const QJsonArray& sections, const QString& itemId) {
  for (const QJsonValue& section : sections)
    for (const QJsonValue& item : section.toObject().value("items").toArray())
      if (item.toObject().value("id").toString() == itemId) return item.toObject().value("howItWorks").toString();
  return {};
}

}  // namespace

class GuideDumpTest : public QObject {
  Q_OBJECT
 private slots:
  void matchesGoldens_data() {
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("golden");
    QTest::newRow("plain") << "plain-settings.json" << "plain.json";
    QTest::newRow("multi, web, manager, parked") << "wide-settings.json" << "wide.json";
  }
  void matchesGoldens() {
    QFETCH(QString, tree);
    QFETCH(QString, golden);
    const QStringList extra = golden == QLatin1String("wide.json") ? QStringList{"--parked"} : QStringList{};
    const DumpRun run = runGuideDump(extra + QStringList{goldenPath(tree)});
    QCOMPARE(run.exitCode, 0);
    QFile file(goldenPath(golden));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The guide names the build's version; the goldens hold a placeholder for it.
    const QJsonDocument expected =
        QJsonDocument::fromJson(file.readAll().replace("@VERSION@", guideBuildVersion().toUtf8()));
    QVERIFY(expected.isArray());
    QCOMPARE(run.sections().size(), 16);
    if (run.sections() != expected.array()) {
      // Leave the actual output beside the build for a look at the difference.
      QFile actual(QDir::temp().filePath(golden));
      if (actual.open(QIODevice::WriteOnly)) actual.write(run.out);
      QFAIL(qPrintable(QStringLiteral("differs from %1; actual output in %2").arg(golden, actual.fileName())));
    }
  }

  void wrongTypedValuesStillDumpEverySection() {
    QTemporaryDir dir;
    const QString path = dir.filePath("tree.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"DisplayMode": 5, "RecordingEngine": true, "WebCaptureNetworkEnabled": "yes",
                  "QuilloraUITheme": [1], "ShowFloatingToolkit": {"a": 1}, "CustomHotkeys": [1, 2],
                  "Quillora.AppCore.AudioCaptureMode": null})");
    file.close();
    const DumpRun run = runGuideDump({path});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.sections().size(), 16);
  }

  void unreadableInputIsAnErrorWithNothingPrinted_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("{\"DisplayMode\":");
    QTest::newRow("an array") << QByteArray("[1, 2]");
  }
  void unreadableInputIsAnErrorWithNothingPrinted() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QFile file(dir.filePath("tree.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    const DumpRun run = runGuideDump({file.fileName()});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("is not a JSON object"));
    QCOMPARE(runGuideDump({dir.filePath("missing.json")}).exitCode, 2);
  }

  void fourKScreenOffersUltra() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) QSKIP("Xvfb is not installed");
    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "3840x2160x24", "-nolisten", "tcp"});
    QVERIFY(server.waitForStarted(10000));
    QByteArray number;
    QTRY_VERIFY_WITH_TIMEOUT((number += server.readAllStandardOutput()).contains('\n'), 20000);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QStringLiteral(":") + QString::fromLatin1(number.trimmed()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    const DumpRun run = runGuideDump({goldenPath("plain-settings.json")}, environment);
    server.terminate();
    server.waitForFinished(5000);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(itemText(run.sections(), "recording-quality").contains("presets: Ultra, High, Medium, Low."), run.err.constData());
  }
};

QUILLORA_TEST_MAIN(GuideDumpTest)
#include "test_guide_dump.moc"
