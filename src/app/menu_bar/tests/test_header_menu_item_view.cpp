#include "platform/testing/test_registry.h"
#include "app/menu_bar/views/header_menu_item_view.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QtTest>

class HeaderMenuItemViewTest : public QObject {
  Q_OBJECT

 private slots:
  void intrinsicSizeAndLayout() {
    HeaderMenuItemView empty(QString{});
    QCOMPARE(empty.sizeHint(), QSize(200, 20));

    const QString longTitle(60, QLatin1Char('W'));
    HeaderMenuItemView wide(longTitle);
    const qreal textWidth = QFontMetricsF(QApplication::font("QMenu")).horizontalAdvance(longTitle);
    QVERIFY(19 + textWidth > 200);
    QCOMPARE(wide.sizeHint().width(), int(std::ceil(19 + textWidth)));

    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    HeaderMenuItemView withImage(QStringLiteral("Quit protection on"), image);
    QCOMPARE(withImage.imageRect(QSizeF(240, 20)), QRectF(19, 2, 16, 16));
    QCOMPARE(withImage.textX(), 41.0);
  }

  // The text is drawn in the label colour, also though the row's item is disabled.
  void drawsTextInTheLabelColour() {
    HeaderMenuItemView view(QStringLiteral("Target: Main Display"));
    QPalette palette = view.palette();
    palette.setColor(QPalette::WindowText, QColor(10, 200, 30));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    view.setPalette(palette);
    view.setEnabled(false);
    view.resize(view.sizeHint());
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    int labelPixels = 0;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < 17; ++x) QCOMPARE(canvas.pixelColor(x, y).alpha(), 0);
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 19; x < canvas.width(); ++x) {
        const QColor c = canvas.pixelColor(x, y);
        if (c.alpha() > 200 && c.green() > 150 && c.red() < 80) ++labelPixels;
      }
    QVERIFY(labelPixels > 10);
  }
};

QUILLORA_TEST_MAIN(HeaderMenuItemViewTest)
#include "test_header_menu_item_view.moc"
