// The parts of the portal's stills that need no desktop: cutting a display out of the desktop's
// picture, and reading only what an answer may name.
#include "platform/testing/test_registry.h"
#include "platform/capture/portal/portal_screenshot.h"
#include "platform/capture/portal/portal_still_source.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestPortalStills : public QObject {
  Q_OBJECT

 private slots:
  // Two displays side by side, each a colour of its own; a picture at twice the layout's size is
  // what a desktop with scaled displays gives.
  void cutsEachDisplayOutOfTheDesktop_data() {
    QTest::addColumn<int>("scale");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QRect>("display");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("left") << 1 << QRect(0, 0, 300, 100) << QRect(0, 0, 200, 100) << QSize(200, 100) << QColor(Qt::red);
    QTest::newRow("right") << 1 << QRect(0, 0, 300, 100) << QRect(200, 0, 100, 100) << QSize(100, 100)
                           << QColor(Qt::green);
    QTest::newRow("scaled") << 2 << QRect(0, 0, 300, 100) << QRect(200, 0, 100, 100) << QSize(200, 200)
                            << QColor(Qt::green);
    QTest::newRow("layout not at the origin")
        << 1 << QRect(-200, 0, 300, 100) << QRect(-200, 0, 200, 100) << QSize(200, 100) << QColor(Qt::red);
    QTest::newRow("outside") << 1 << QRect(0, 0, 300, 100) << QRect(400, 0, 100, 100) << QSize(0, 0) << QColor();
  }

  void cutsEachDisplayOutOfTheDesktop() {
    QFETCH(int, scale);
    QFETCH(QRect, bounds);
    QFETCH(QRect, display);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);
    QImage desktop(300 * scale, 100 * scale, QImage::Format_RGB32);
    QPainter painter(&desktop);
    painter.fillRect(0, 0, 200 * scale, 100 * scale, Qt::red);
    painter.fillRect(200 * scale, 0, 100 * scale, 100 * scale, Qt::green);
    painter.end();
    const QImage cut = PortalStillSource::cutDisplay(desktop, bounds, display);
    QCOMPARE(cut.size(), size);
    if (size.isEmpty()) return;
    // Nothing of the neighbour at the edges.
    QCOMPARE(cut.pixelColor(0, 0), colour);
    QCOMPARE(cut.pixelColor(cut.width() - 1, cut.height() - 1), colour);
  }

  // The answer's file is read only when it is a local picture; anything else is a failure that
  // says why, and the file itself is never touched.
  void readsOnlyALocalPicture() {
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("shot.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    QVERIFY(image.save(picture));
    const QString text = folder.filePath(QStringLiteral("notes.png"));
    QFile notes(text);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();

    QString error;
    const QImage read = PortalScreenshot::readAnswer(QUrl::fromLocalFile(picture).toString(), &error);
    QCOMPARE(read.size(), QSize(40, 30));
    QCOMPARE(read.pixelColor(5, 5), QColor(10, 20, 30));
    QVERIFY(QFile::exists(picture));

    for (const QString& uri : {QStringLiteral("https://localhost/shot.png"), QUrl::fromLocalFile(text).toString(),
                               QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.png"))).toString(),
                               QUrl::fromLocalFile(folder.path()).toString(), QString()}) {
      error.clear();
      QVERIFY2(PortalScreenshot::readAnswer(uri, &error).isNull(), qPrintable(uri));
      QVERIFY2(!error.isEmpty(), qPrintable(uri));
    }
    QVERIFY(QFile::exists(text));
  }
};

QUILLORA_TEST_MAIN(TestPortalStills)
#include "test_portal_stills.moc"
