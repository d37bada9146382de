#include "platform/testing/test_registry.h"
#include "platform/testing/test_environment.h"
#include "fixtures/appcore_audio_probe.h"
#include "platform/testing/test_build_paths.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <cmath>

namespace {

struct ChainToolRun {
  int exitCode = -1;
  QString out;
  QString err;
};

ChainToolRun runChainTool(const QStringList& args) {
  QProcess tool;
  tool.setStandardInputFile(QProcess::nullDevice());
  tool.start(testBuildPath(QUILLORA_APPCORE_AUDIO_CHAIN), args);
  ChainToolRun run;
  if (!tool.waitForFinished(60000)) {
    tool.kill();
    tool.waitForFinished();
    return run;
  }
  run.exitCode = tool.exitCode();
  run.out = QString::fromUtf8(tool.readAllStandardOutput());
  run.err = QString::fromUtf8(tool.readAllStandardError());
  return run;
}

}  // namespace

class AppCoreAudioChainToolTest : public QObject {
  Q_OBJECT

 private slots:
  // A 1 kHz tone on the left of a 44.1 kHz stream reaches the writer at 48 kHz with every frame
  // accounted for, nothing on the right and nothing of the resampling above 5 kHz.
  void a441StreamReachesTheWriterClean() {
    TestEnvironment::IsolatedHome home;
    const QString wav = QDir(home.path()).filePath(QStringLiteral("chain.wav"));
    const ChainToolRun run = runChainTool({QStringLiteral("--output"), wav, QStringLiteral("--rate"), QStringLiteral("44100"),
                                           QStringLiteral("--frames"), QStringLiteral("1024"), QStringLiteral("--seconds"),
                                           QStringLiteral("2"), QStringLiteral("--left-only")});
    QCOMPARE(run.exitCode, 0);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("in=(\\d+) out=(\\d+) outRate=(\\d+)")).match(run.out);
    QVERIFY2(m.hasMatch(), qPrintable(run.out));
    QCOMPARE(m.captured(3), QStringLiteral("48000"));
    const double expected = m.captured(1).toDouble() * 48000.0 / 44100.0;
    QVERIFY2(std::fabs(m.captured(2).toDouble() - expected) <= 1.0, qPrintable(run.out));
    const double right = AppCoreAudioProbe::rmsLevelDb(wav, QStringLiteral("pan=mono|c0=c1"));
    QVERIFY2(right < -90.0, qPrintable(QString::number(right)));
    const QString left = QStringLiteral("pan=mono|c0=c0,atrim=start=0.05:end=1.95");
    const double tone = AppCoreAudioProbe::rmsLevelDb(wav, left);
    const double high = AppCoreAudioProbe::rmsLevelDb(
        wav, left + QStringLiteral(",highpass=f=5000,highpass=f=5000,highpass=f=5000,highpass=f=5000"));
    QVERIFY2(tone > -10.0 && high - tone < -60.0, qPrintable(QStringLiteral("%1 %2").arg(tone).arg(high)));
    const std::vector<float> decoded = AppCoreAudioProbe::decodeStereo(wav);
    QVERIFY(std::fabs(AppCoreAudioProbe::toneFrequency(decoded, 0, 48000) - 1000.0) < 2.0);
  }

  void anUnsupportedRateIsPassedOnAsItCame() {
    TestEnvironment::IsolatedHome home;
    const QString wav = QDir(home.path()).filePath(QStringLiteral("chain.wav"));
    const ChainToolRun run = runChainTool({QStringLiteral("--output"), wav, QStringLiteral("--rate"), QStringLiteral("22050"),
                                           QStringLiteral("--seconds"), QStringLiteral("1")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.err.contains(QStringLiteral("⚠️ MCAudioSampleRateConverter: Unsupported input rate 22050Hz")));
    QCOMPARE(run.err.count(QStringLiteral("Falling back to passthrough.")), 1);
    QVERIFY2(run.out.contains(QStringLiteral("in=22050 out=22050 outRate=22050")), qPrintable(run.out));
  }
};

QUILLORA_TEST_MAIN(AppCoreAudioChainToolTest)
#include "test_app_core_audio_chain_tool.moc"
