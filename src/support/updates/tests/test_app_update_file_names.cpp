// The name an update archive is saved under: from the reply's Content-Disposition, else from the
// address, never a path.

#include "platform/testing/test_registry.h"

#include "support/updates/app_update_download.h"

#include <QtTest>

class AppUpdateFileNamesTest : public QObject {
  Q_OBJECT

 private slots:
  void names_data() {
    QTest::addColumn<QString>("disposition");  // a null string: no header
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    const QString url = QStringLiteral("https://example.org/files/from-url.zip");
    QTest::newRow("quoted") << "attachment; filename=\"Update 2.1.zip\"" << url << "Update 2.1.zip";
    QTest::newRow("extended") << "attachment; filename*=UTF-8''Update%202.1.zip" << url << "Update 2.1.zip";
    QTest::newRow("extended first") << "attachment; filename=\"plain.zip\"; FILENAME*=utf-8''%C3%9Cber.zip" << url
                                    << QStringLiteral("\u00dcber.zip");
    QTest::newRow("extended unusable: the address, not filename=")
        << "attachment; filename*=UTF-8''a%3Ab.zip; filename=\"plain.zip\"" << url << "from-url.zip";
    QTest::newRow("path climbing") << "attachment; filename=\"../../evil.zip\"" << url << "evil.zip";
    QTest::newRow("colon") << "attachment; filename=\"C:evil.zip\"" << url << "from-url.zip";
    QTest::newRow("dot dot") << "attachment; filename=\"..\"" << url << "from-url.zip";
    QTest::newRow("nul") << "attachment; filename*=UTF-8''evil%00.zip" << url << "from-url.zip";
    QTest::newRow("too long") << "attachment; filename=\"" + QString(256, QLatin1Char('x')) + "\"" << url
                              << "from-url.zip";
    QTest::newRow("bad escape kept") << "attachment; filename*=UTF-8''100%.zip" << url << "100%.zip";
    QTest::newRow("no name") << "inline" << url << "from-url.zip";
    QTest::newRow("blanks") << " attachment ;\tfilename = x.zip;" << url << "from-url.zip";
    QTest::newRow("no header, query") << QString() << "https://example.org/get/download?id=7" << "download";
    QTest::newRow("encoded address") << QString() << "https://example.org/Update%202.1.zip" << "Update 2.1.zip";
    QTest::newRow("encoded slash") << QString() << "https://example.org/a%2Fb.zip" << "Quillora-update.zip";
    QTest::newRow("empty path") << QString() << "https://example.org" << "Quillora-update.zip";
    QTest::newRow("root") << QString() << "https://example.org/" << "Quillora-update.zip";
  }
  void names() {
    QFETCH(QString, disposition);
    QFETCH(QString, url);
    QFETCH(QString, name);
    const std::optional<QString> header = disposition.isNull() ? std::nullopt : std::optional<QString>(disposition);
    QCOMPARE(updateFileName(header, QUrl(url)), name);
  }
};

QUILLORA_TEST_MAIN(AppUpdateFileNamesTest)
#include "test_app_update_file_names.moc"
