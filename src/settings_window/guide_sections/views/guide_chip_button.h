#pragma once

#include "ui/theme/quillora_ui_theme_definition.h"

#include <QAbstractButton>
#include <QColor>

// A guide chip: the symbol and the label on a capsule of the tint (fill 12 %, 22 % while pressed,
// a 1-point border at 35 % inside its edge). The symbol follows the theme's settings icon mode:
// tinted (medium weight when decorated), or monochrome secondary under the essential mode; the
// capsule keeps its tint in every mode. Never shrinks: its size is its ideal size.
class GuideChipButton : public QAbstractButton {
  Q_OBJECT
 public:
  GuideChipButton(const QString& label, const QString& systemImage, const QColor& tint, QWidget* parent = nullptr);

  QColor tint() const { return m_tint; }
  QString systemImage() const { return m_systemImage; }
  QuilloraSettingsIconMode iconMode() const { return m_iconMode; }
  void setIconMode(QuilloraSettingsIconMode mode);
  // The fill's tint opacity for the pressed state.
  double fillOpacity() const { return isDown() ? 0.22 : 0.12; }
  static constexpr double kBorderOpacity = 0.35;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;

  QString m_systemImage;
  QColor m_tint;
  QuilloraSettingsIconMode m_iconMode = QuilloraSettingsIconMode::decorated;
};
