#include "platform/testing/scaled_test_child.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace ScaledTestChild {

namespace {
constexpr char kAskedVariable[] = "QUILLORA_TEST_SCALED_CHILD";
}

QString askedScale() { return qEnvironmentVariable(kAskedVariable); }

bool run(const QString& testFile, const QString& scale, QByteArray* output) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
  environment.insert(QString::fromLatin1(kAskedVariable), scale);
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.setStandardInputFile(QProcess::nullDevice());
  QString function = QString::fromLatin1(QTest::currentTestFunction());
  if (const char* tag = QTest::currentDataTag(); tag && *tag) function += QLatin1Char(':') + QString::fromUtf8(tag);
  child.start(QCoreApplication::applicationFilePath(), {testFile, function});
  const bool finished = child.waitForFinished(120000);
  if (!finished) child.kill(), child.waitForFinished(5000);
  *output = child.readAll();
  if (!finished) output->prepend("the scaled child did not finish within 120 s\n");
  return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

}  // namespace ScaledTestChild
