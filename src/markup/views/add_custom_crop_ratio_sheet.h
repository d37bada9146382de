#pragma once

#include "markup/custom_crop_ratio.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

// Asks for a new crop ratio. Add is the default button and stays disabled until both fields
// hold whole numbers above 0; Escape and closing cancel.
class AddCustomCropRatioSheet : public QDialog {
  Q_OBJECT
 public:
  explicit AddCustomCropRatioSheet(QWidget* parent = nullptr);

  static std::optional<CustomCropRatio> parsedRatio(const QString& widthText, const QString& heightText);
  std::optional<CustomCropRatio> ratio() const;

  QLineEdit* widthField() const { return m_width; }
  QLineEdit* heightField() const { return m_height; }
  QPushButton* addButton() const { return m_add; }

 private:
  QLineEdit* m_width;
  QLineEdit* m_height;
  QPushButton* m_add;
};
