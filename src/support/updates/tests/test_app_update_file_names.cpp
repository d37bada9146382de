// The name an update archive is saved under: from the address the update feed gave, never from the
// server, never a hidden file or a path.

#include "platform/testing/test_registry.h"

#include "support/updates/app_update_download.h"

#include <QtTest>

class AppUpdateFileNamesTest : public QObject {
  Q_OBJECT

 private slots:
  void names_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "https://example.org/files/Update-2.1.zip" << "Update-2.1.zip";
    QTest::newRow("encoded") << "https://example.org/Update%202.1.zip" << "Update 2.1.zip";
    QTest::newRow("query ignored") << "https://example.org/Update.tar.gz?token=1" << "Update.tar.gz";
    QTest::newRow("redirector without a file name") << "https://example.org/r" << "Quillora-update.zip";
    QTest::newRow("query only") << "https://example.org/get/download?id=7" << "Quillora-update.zip";
    QTest::newRow("dot file") << "https://example.org/.bashrc" << "Quillora-update.zip";
    QTest::newRow("encoded dot dot") << "https://example.org/a/%2E%2E" << "Quillora-update.zip";
    QTest::newRow("encoded slash") << "https://example.org/a%2Fb.zip" << "Quillora-update.zip";
    QTest::newRow("encoded backslash") << "https://example.org/..%5Cb.zip" << "Quillora-update.zip";
    QTest::newRow("colon") << "https://example.org/C%3Aevil.zip" << "Quillora-update.zip";
    QTest::newRow("nul") << "https://example.org/evil%00.zip" << "Quillora-update.zip";
    QTest::newRow("too long") << "https://example.org/" + QString(252, QLatin1Char('x')) + ".zip" << "Quillora-update.zip";
    QTest::newRow("empty path") << "https://example.org" << "Quillora-update.zip";
    QTest::newRow("root") << "https://example.org/" << "Quillora-update.zip";
  }
  void names() {
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(updateFileName(QUrl(url)), name);
  }
};

QUILLORA_TEST_MAIN(AppUpdateFileNamesTest)
#include "test_app_update_file_names.moc"
