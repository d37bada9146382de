#pragma once

#include <QImage>
#include <QWidget>

// The row of a status-menu header line (recording target, engine state, quit protection): a
// disabled item whose text is drawn in the normal label colour, optionally after a small image,
// aligned with the titles of the ordinary items.
class HeaderMenuItemView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int leftInset = 19;
  static constexpr int imageGap = 6;
  static constexpr int minimumWidth = 200;
  static constexpr int rowHeight = 20;

  explicit HeaderMenuItemView(const QString& title, const QImage& image = {}, QWidget* parent = nullptr);

  QString title() const { return m_title; }
  QImage image() const { return m_image; }

  // Where the image and the text go in a view of the given size.
  QRectF imageRect(const QSizeF& size) const;
  qreal textX() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_title;
  QImage m_image;
};
