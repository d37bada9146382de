#include "platform/testing/test_registry.h"
#include "capture/screencapture-tool/screencapture_options.h"

#include <QTest>

namespace {

std::vector<std::string> toArguments(const QStringList& list) {
  std::vector<std::string> arguments;
  for (const QString& item : list) arguments.push_back(item.toStdString());
  return arguments;
}

}  // namespace

class ScreencaptureOptionsTest : public QObject {
  Q_OBJECT
 private slots:
  void acceptedCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("path");
    using M = ScreencaptureOptions::Mode;
    QTest::newRow("interactive png") << QStringList{"-i", "-x", "-t", "png", "/a/b.png"} << int(M::interactive) << "png" << "/a/b.png";
    QTest::newRow("interactive tiff") << QStringList{"-i", "-x", "-t", "TIFF", "/a/b.tiff"} << int(M::interactive) << "tiff" << "/a/b.tiff";
    QTest::newRow("whole desktop") << QStringList{"out.png"} << int(M::wholeDesktop) << "png" << "out.png";
    QTest::newRow("window decimal") << QStringList{"-l", "4194310", "w.png"} << int(M::window) << "png" << "w.png";
    QTest::newRow("window hex") << QStringList{"-l", "0x400006", "w.png"} << int(M::window) << "png" << "w.png";
    QTest::newRow("rectangle") << QStringList{"-R", "-10,20,300,200", "r.png"} << int(M::rectangle) << "png" << "r.png";
    QTest::newRow("display") << QStringList{"-D", "2", "-t", "tif", "d.tiff"} << int(M::display) << "tiff" << "d.tiff";
  }
  void acceptedCommandLines() {
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QFETCH(QString, format);
    QFETCH(QString, path);
    std::string error;
    const auto options = ScreencaptureOptions::parse(toArguments(arguments), &error);
    QVERIFY2(options, error.c_str());
    QCOMPARE(int(options->mode), mode);
    QCOMPARE(QString::fromStdString(options->format), format);
    QCOMPARE(QString::fromStdString(options->outputPath), path);
  }

  void parsedValues() {
    auto options = ScreencaptureOptions::parse({"-l", "0x400006", "w.png"}, nullptr);
    QCOMPARE(options->windowId, 0x400006u);
    options = ScreencaptureOptions::parse({"-R", "-10, +20,300,200", "r.png"}, nullptr);
    const auto& r = options->rectangle;
    QCOMPARE(QRect(r.x, r.y, r.width, r.height), QRect(-10, 20, 300, 200));
    options = ScreencaptureOptions::parse({"-D", "2", "d.png"}, nullptr);
    QCOMPARE(options->display, 2);
  }

  void usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no file") << QStringList{"-i", "-x", "-t", "png"};
    QTest::newRow("format without value") << QStringList{"-t"};
    QTest::newRow("jpeg is not written by the tool") << QStringList{"-t", "jpg", "a.jpg"};
    QTest::newRow("two files") << QStringList{"a.png", "b.png"};
    QTest::newRow("unknown option") << QStringList{"-q", "a.png"};
    QTest::newRow("empty rectangle") << QStringList{"-R", "0,0,0,10", "a.png"};
    QTest::newRow("rectangle with three numbers") << QStringList{"-R", "0,0,10", "a.png"};
    QTest::newRow("window id zero") << QStringList{"-l", "0", "a.png"};
    QTest::newRow("window id not a number") << QStringList{"-l", "abc", "a.png"};
    QTest::newRow("display zero") << QStringList{"-D", "0", "a.png"};
    QTest::newRow("interactive and window") << QStringList{"-i", "-l", "5", "a.png"};
    QTest::newRow("display with rectangle") << QStringList{"-D", "1", "-R", "0,0,5,5", "a.png"};
    QTest::newRow("rectangle with five numbers") << QStringList{"-R", "0,0,5,5,5", "a.png"};
    QTest::newRow("rectangle with trailing text") << QStringList{"-R", "0,0,5,5px", "a.png"};
    QTest::newRow("window id beyond 32 bits") << QStringList{"-l", "0x100000000", "a.png"};
    QTest::newRow("display with two signs") << QStringList{"-D", "+-2", "a.png"};
  }
  void usageErrors() {
    QFETCH(QStringList, arguments);
    std::string error;
    QVERIFY(!ScreencaptureOptions::parse(toArguments(arguments), &error));
    QVERIFY(!error.empty());
  }
};

QUILLORA_TEST_MAIN(ScreencaptureOptionsTest)
#include "test_screencapture_options.moc"
