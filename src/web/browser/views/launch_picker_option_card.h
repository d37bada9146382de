#pragma once

#include <QAbstractButton>

// A large choice button: the symbol (colour-vision-adjusted blue) beside a title and a detail,
// on a rounded control-background card; the whole card is the hit area.
class LaunchPickerOptionCard : public QAbstractButton {
  Q_OBJECT
 public:
  LaunchPickerOptionCard(const QString& title, const QString& detail, const QString& systemImage,
                         QWidget* parent = nullptr);
  QString title() const { return m_title; }
  QString detail() const { return m_detail; }
  QString systemImage() const { return m_systemImage; }
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_title;
  QString m_detail;
  QString m_systemImage;
};
