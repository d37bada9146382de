#include "platform/testing/test_registry.h"
#include "platform/capture/composite_window_reader.h"
#include "platform/testing/colour_window_process.h"
#include "platform/testing/test_build_paths.h"

#include <QProcess>
#include <QTest>

namespace {

// The share of the image's pixels that are exactly `colour`.
double shareOf(const QImage& image, const QColor& colour) {
  qint64 same = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) same += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
  return image.isNull() ? 0.0 : double(same) / (double(image.width()) * image.height());
}

}  // namespace

class CompositeWindowReaderSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  // A window's rectangle as the window itself drew it, under another window on screen; an
  // earlier image keeps its pixels when the reader moves on to another window.
  void readsAWindowsOwnPixelsUnderACover() {
    const QColor green(30, 200, 60);
    const QColor red(220, 30, 30);
    ColourWindowProcess window(testBuildPath(QUILLORA_COLOUR_WINDOW), green, QRect(600, 200, 400, 300),
                               QStringLiteral("QuilloraReaderWindow"));
    QVERIFY(window.waitUntilShown());
    ColourWindowProcess cover(testBuildPath(QUILLORA_COLOUR_WINDOW), red, QRect(500, 150, 600, 500),
                              QStringLiteral("QuilloraReaderCover"));
    QVERIFY(cover.waitUntilShown());

    CompositeWindowReader reader;
    QVERIFY(reader.isSupported());
    QString error;
    const QImage part = reader.read(window.windowID(), QRect(50, 40, 200, 120), &error);
    QVERIFY2(!part.isNull(), qPrintable(error));
    QCOMPARE(part.size(), QSize(200, 120));
    QCOMPARE(shareOf(part, green), 1.0);

    // Clipped to the window.
    const QImage clipped = reader.read(window.windowID(), QRect(300, 200, 500, 500), &error);
    QCOMPARE(clipped.size(), QSize(100, 100));
    QCOMPARE(shareOf(clipped, green), 1.0);

    const QImage coverPixels = reader.read(cover.windowID(), QRect(0, 0, 100, 100), &error);
    QCOMPARE(shareOf(coverPixels, red), 1.0);
    QCOMPARE(shareOf(part, green), 1.0);

    // Followed through a resize.
    QProcess::execute(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("windowsize"), QString::number(window.windowID()),
                                                             QStringLiteral("500"), QStringLiteral("360")});
    QTRY_COMPARE(reader.read(window.windowID(), QRect(0, 0, 1000, 1000)).size(), QSize(500, 360));
    QTRY_COMPARE(shareOf(reader.read(window.windowID(), QRect(420, 300, 80, 60)), green), 1.0);
  }

  void aMissingOrClosedWindowReadsNothing() {
    CompositeWindowReader reader;
    QString error;
    QVERIFY(reader.read(0x7ffffff0u, QRect(0, 0, 10, 10), &error).isNull());
    QCOMPARE(error, QStringLiteral("window 2147483632 does not exist"));

    quint32 id = 0;
    {
      ColourWindowProcess window(testBuildPath(QUILLORA_COLOUR_WINDOW), QColor(10, 20, 200), QRect(100, 100, 200, 100),
                                 QStringLiteral("QuilloraReaderGone"));
      QVERIFY(window.waitUntilShown());
      id = window.windowID();
      QVERIFY(!reader.read(id, QRect(0, 0, 20, 20), &error).isNull());
      QVERIFY(reader.read(id, QRect(300, 0, 20, 20), &error).isNull());
      QCOMPARE(error, QStringLiteral("the area lies outside window %1").arg(id));
    }
    QTRY_VERIFY(reader.read(id, QRect(0, 0, 20, 20), &error).isNull());
    QVERIFY2(error.contains(QString::number(id)), qPrintable(error));
  }
};

QUILLORA_TEST_MAIN(CompositeWindowReaderSessionTest)
#include "test_composite_window_reader_session.moc"
