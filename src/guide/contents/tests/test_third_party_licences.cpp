// The licences page against what the built programs really link: every shared library the
// installed programs need belongs to a listed component, so a new dependency cannot ship without
// its notice.

#include "platform/testing/test_registry.h"

#include "guide_windows/model/third_party_licences.h"
#include "platform/testing/test_build_paths.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// The NEEDED entries of an ELF file, as readelf prints them.
QStringList neededLibraries(const QString& program) {
  QProcess readelf;
  readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
  if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0) return {};
  static const QRegularExpression needed(QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"));
  QStringList libraries;
  for (auto it = needed.globalMatch(QString::fromLocal8Bit(readelf.readAllStandardOutput())); it.hasNext();)
    libraries << it.next().captured(1);
  return libraries;
}

}  // namespace

class ThirdPartyLicencesTest : public QObject {
  Q_OBJECT

 private slots:
  void everyLinkedLibraryIsListed_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("quillora") << testBuildPath(QUILLORA_PROGRAM_PATH);
    QTest::newRow("quillora-screencapture") << testBuildPath(QUILLORA_SCREENCAPTURE_PATH);
    QTest::newRow("quillora-screencapture-gui") << testBuildPath(QUILLORA_SCREENCAPTURE_GUI_PATH);
  }
  void everyLinkedLibraryIsListed() {
    QFETCH(QString, program);
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    const QStringList libraries = neededLibraries(program);
    QVERIFY2(!libraries.isEmpty(), qPrintable(program));
    QStringList unlisted;
    for (const QString& library : libraries)
      if (!ThirdPartyLicences::componentOfLibrary(library)) unlisted << library;
    QVERIFY2(unlisted.isEmpty(), qPrintable(QStringLiteral("not on the licences page: ") + unlisted.join(", ")));
  }

  // The encoders recordings go through are loaded by the codec library, not linked by our
  // programs, and still need their notice.
  void theEncodersTheCodecLibraryLoadsAreListed() {
    QProcess ldconfig;
    ldconfig.start(QStringLiteral("/sbin/ldconfig"), {QStringLiteral("-p")});
    QVERIFY(ldconfig.waitForFinished(30000));
    static const QRegularExpression codec(QStringLiteral(R"(libavcodec\.so\.\d+ \([^)]*x86-64[^)]*\) => (\S+))"));
    const QRegularExpressionMatch found = codec.match(QString::fromLocal8Bit(ldconfig.readAllStandardOutput()));
    QVERIFY2(found.hasMatch(), "libavcodec is not installed");
    QStringList encoders;
    for (const QString& library : neededLibraries(found.captured(1)))
      if (library.startsWith(QStringLiteral("libx264")) || library.startsWith(QStringLiteral("libx265"))) encoders << library;
    QCOMPARE(encoders.size(), 2);
    for (const QString& library : std::as_const(encoders)) {
      const ThirdPartyComponent* component = ThirdPartyLicences::componentOfLibrary(library);
      QVERIFY2(component, qPrintable(library));
      QCOMPARE(component->licence, QStringLiteral("GPL-2.0-or-later"));
    }
  }

  void librariesMatchByNameNotByAccident_data() {
    QTest::addColumn<QString>("soname");
    QTest::addColumn<QString>("component");  // empty: none
    QTest::newRow("qt") << "libQt6WebEngineCore.so.6" << "Qt 6 and Qt WebEngine";
    QTest::newRow("xcb extension") << "libxcb-randr.so.0" << "XCB and xkbcommon";
    QTest::newRow("loader") << "ld-linux-x86-64.so.2" << "GNU C Library";
    QTest::newRow("libcrypto is not libc") << "libcrypto.so.3" << "OpenSSL";
    QTest::newRow("zlib is not zstd") << "libzstd.so.1" << "";
  }
  void librariesMatchByNameNotByAccident() {
    QFETCH(QString, soname);
    QFETCH(QString, component);
    const ThirdPartyComponent* found = ThirdPartyLicences::componentOfLibrary(soname);
    QCOMPARE(found ? found->name : QString(), component);
  }
};

QUILLORA_TEST_MAIN(ThirdPartyLicencesTest)
#include "test_third_party_licences.moc"
