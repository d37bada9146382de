#include "platform/testing/test_registry.h"
#include "capture/screenshot/page_likeness.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QTransform>

#include <functional>

namespace {

// A screen of a program: its title bar, large words and lines of smaller ones; another `seed`
// writes other words in the same places.
QImage screen(const QString& words, quint32 seed, QSize size = {1200, 800}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(240, 200, 120));
  QPainter painter(&image);
  painter.fillRect(QRect(0, 0, size.width(), 40), QColor(60, 90, 160));
  QFont font;
  font.setPixelSize(size.height() / 14);
  painter.setFont(font);
  painter.setPen(QColor(20, 20, 80));
  painter.drawText(QPoint(size.width() / 12, size.height() / 3), words);
  font.setPixelSize(size.height() / 40);
  painter.setFont(font);
  QRandomGenerator random(seed);
  for (int line = 0; line < 12; ++line) {
    QString text;
    for (int letter = 0; letter < 40; ++letter) text += random.bounded(6) ? QChar('a' + random.bounded(26)) : QChar(' ');
    painter.drawText(QPoint(size.width() / 12, size.height() / 2 + line * size.height() / 30), text);
  }
  return image;
}

// A page of a letter: lines of words at one pitch below one margin.
QImage letterPage(quint32 seed) {
  QImage image(1728, 2200, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font;
  font.setPixelSize(28);
  painter.setFont(font);
  painter.setPen(Qt::black);
  QRandomGenerator random(seed);
  for (int line = 0; line < 55; ++line) {
    QString text;
    for (int letter = 0, count = 60 + random.bounded(20); letter < count; ++letter)
      text += random.bounded(6) ? QChar('a' + random.bounded(26)) : QChar(' ');
    painter.drawText(QPoint(150, 200 + line * 36), text);
  }
  return image;
}

// Dark blue words on amber: its blue has no detail at all.
QImage banner() {
  QImage image(1200, 400, QImage::Format_RGB32);
  image.fill(QColor(240, 192, 96));
  QPainter painter(&image);
  QFont font;
  font.setPixelSize(110);
  painter.setFont(font);
  painter.setPen(QColor(16, 16, 96));
  painter.drawText(QPoint(40, 250), QStringLiteral("SECRET-7Q4X"));
  return image;
}

QImage scaled(const QImage& image, QSize size) {
  return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

QImage between(const QImage& image, QSize page, QRect at, QColor bars) {
  QImage out(page, QImage::Format_RGB32);
  out.fill(bars);
  QPainter(&out).drawImage(at, image);
  return out;
}

int meanDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  qint64 sum = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int column = 0; column < x.width(); ++column)
      sum += std::abs(qGray(x.pixel(column, row)) - qGray(y.pixel(column, row)));
  return int(sum / (qint64(x.width()) * x.height()));
}

}  // namespace

using MakePage = std::function<QImage(const QImage&)>;
Q_DECLARE_METATYPE(MakePage)

// A page is taken for the picture it was made of, however it was made of it, and redrawn the way
// it was made; another picture laid out the same way (another screen of the program, the next
// page of a letter) is told apart, and so is a page with nothing on it.
class PageLikenessTest : public QObject {
  Q_OBJECT
 private slots:
  void aPageMadeOfThePictureIsToldFromAnotherPicture_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<MakePage>("make");
    QTest::addColumn<bool>("shows");
    const QImage shot = screen(QStringLiteral("SECRET-7Q4X"), 1);
    QTest::newRow("made smaller") << shot << MakePage([](const QImage& p) { return scaled(p, {400, 267}); }) << true;
    QTest::newRow("smaller, in grey") << shot << MakePage([](const QImage& p) {
      return scaled(p, {400, 267}).convertToFormat(QImage::Format_Grayscale8);
    }) << true;
    QTest::newRow("smaller, as a coarse JPEG") << shot << MakePage([](const QImage& p) {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      scaled(p, {400, 267}).save(&buffer, "JPEG", 30);
      return QImage::fromData(bytes);
    }) << true;
    QTest::newRow("inverted") << shot << MakePage([](QImage p) {
      p.invertPixels();
      return p;
    }) << true;
    QTest::newRow("black and white") << shot << MakePage([](const QImage& p) {
      return p.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    }) << true;
    QTest::newRow("smaller, black and white in dots") << shot << MakePage([](const QImage& p) {
      return scaled(p, {400, 267}).convertToFormat(QImage::Format_Mono, Qt::DiffuseDither);
    }) << true;
    QTest::newRow("between black bars") << shot << MakePage([](const QImage& p) {
      return between(p, {400, 400}, QRect(0, 67, 400, 267), Qt::black);
    }) << true;
    QTest::newRow("between bars off the middle") << shot << MakePage([](const QImage& p) {
      return between(p, {500, 500}, QRect(10, 30, 450, 300), QColor(128, 128, 128));
    }) << true;
    // As `convert -resize 400x400 -extent 400x400` leaves it: in the top left corner of a white square.
    QTest::newRow("smaller, in a corner of a square") << shot << MakePage([](const QImage& p) {
      return between(p, {400, 400}, QRect(0, 0, 400, 267), Qt::white);
    }) << true;
    QTest::newRow("a letter made smaller, at the top of a white page")
        << letterPage(1) << MakePage([](const QImage& p) { return between(p, {600, 600}, QRect(0, 0, 432, 550), Qt::white); })
        << true;
    QTest::newRow("a letter made smaller, between bars at its sides")
        << letterPage(1) << MakePage([](const QImage& p) { return between(p, {800, 600}, QRect(164, 0, 471, 600), Qt::black); })
        << true;
    QTest::newRow("smaller, in a frame") << shot << MakePage([](const QImage& p) {
      QImage page = between(p, {416, 283}, QRect(8, 8, 400, 267), Qt::white);
      QPainter painter(&page);
      painter.setPen(Qt::black);
      painter.drawRect(page.rect().adjusted(0, 0, -1, -1));
      return page;
    }) << true;
    QTest::newRow("smaller, red and blue swapped") << banner() << MakePage([](const QImage& p) {
      return scaled(p, {400, 133}).rgbSwapped();
    }) << true;
    // Its green dark where the others are light: no order of the picture's colours makes it.
    QTest::newRow("smaller, in colours of its own") << letterPage(1) << MakePage([](const QImage& p) {
      QImage page = scaled(p, {432, 550});
      for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
          const int light = qGray(page.pixel(x, y));
          page.setPixel(x, y, qRgb(light, 255 - light, light));
        }
      return page;
    }) << true;
    QTest::newRow("turned a quarter") << shot << MakePage([](const QImage& p) { return p.transformed(QTransform().rotate(90)); })
                                      << true;
    // The file's first page its thumbnail, the picture itself after it.
    QTest::newRow("larger than the picture") << scaled(shot, {300, 200}) << MakePage([shot](const QImage&) { return shot; })
                                             << true;
    QTest::newRow("another screen of the program") << shot << MakePage([](const QImage&) {
      return screen(QStringLiteral("HELLO-WORLD"), 2);
    }) << false;
    QTest::newRow("another screen, smaller") << shot << MakePage([](const QImage&) {
      return scaled(screen(QStringLiteral("HELLO-WORLD"), 3), {400, 267});
    }) << false;
    QTest::newRow("the next page of a letter, smaller at the top of a white page")
        << letterPage(1) << MakePage([](const QImage&) {
             return between(letterPage(2), {600, 600}, QRect(0, 0, 432, 550), Qt::white);
           }) << false;
    QTest::newRow("the next page of a letter") << letterPage(1) << MakePage([](const QImage&) { return letterPage(2); }) << false;
    QTest::newRow("a gradient") << shot << MakePage([](const QImage& p) {
      QImage page(p.size(), QImage::Format_RGB32);
      QPainter painter(&page);
      QLinearGradient ramp(0, 0, 0, page.height());
      ramp.setColorAt(0, QColor(20, 40, 60));
      ramp.setColorAt(1, QColor(240, 220, 160));
      painter.fillRect(page.rect(), ramp);
      return page;
    }) << false;
    QTest::newRow("a blank page") << shot << MakePage([](const QImage& p) {
      QImage page(p.size(), QImage::Format_RGB32);
      page.fill(Qt::white);
      return page;
    }) << false;
  }
  void aPageMadeOfThePictureIsToldFromAnotherPicture() {
    QFETCH(QImage, picture);
    QFETCH(MakePage, make);
    QFETCH(bool, shows);
    const QImage page = make(picture);
    const PageLikeness::Match match = PageLikeness::closestMatch(page, picture);
    QVERIFY2(PageLikeness::showsThePicture(match) == shows, qPrintable(QString::number(match.closeness)));
    if (!shows || QTest::currentDataTag() == QByteArray("smaller, black and white in dots")) return;
    // In colours of its own it cannot be drawn anew; it says so.
    QCOMPARE(match.recoloured, QTest::currentDataTag() == QByteArray("smaller, in colours of its own"));
    if (match.recoloured) return;
    // Drawn anew from the picture the way the page was made of it, it is the page again.
    const QImage drawn = PageLikeness::drawnAs(picture, page.size(), match);
    QCOMPARE(drawn.size(), page.size());
    QCOMPARE(drawn.convertToFormat(QImage::Format_RGB32).isGrayscale(), page.convertToFormat(QImage::Format_RGB32).isGrayscale());
    QVERIFY2(meanDifference(drawn, page) < 16, qPrintable(QString::number(meanDifference(drawn, page))));
  }
};

QUILLORA_TEST_MAIN(PageLikenessTest)
#include "test_page_likeness.moc"
