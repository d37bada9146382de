#pragma once

#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QEvent>
#include <QFont>
#include <QLabel>

// Secondary text in the secondary text colour of the theme the label's window has now: a colour
// copied from the palette when the card is made would stay that of no theme (or of the last one).
class CameraCardSecondaryLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  bool event(QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish || type == QEvent::Show || type == QEvent::ParentChange ||
        type == ThemedRoot::themeChangeEventType()) {
      const QColor colour = ThemeEnvironment::context(this).d.colors.secondaryText;
      if (palette().color(QPalette::WindowText) != colour) {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, colour);
        setPalette(pal);
      }
    }
    return QLabel::event(event);
  }
};

// A text laid over a camera option: in the colour the option's theme gives its own label (the
// themes make that read on a selected option's fill), a subtitle in the secondary colour while
// the option is not selected, faded with the option when it is shown dimmed.
class CameraOptionLabel : public QLabel {
 public:
  CameraOptionLabel(const QString& text, bool subtitle, SelectableOptionButton* option)
      : QLabel(text, option), m_option(option), m_subtitle(subtitle) {
    // Inside a button a label would take the button's text role (the theme's plain button text,
    // whatever the option's fill), not the colour set here.
    setForegroundRole(QPalette::WindowText);
  }
  void setOpacity(double opacity) {
    m_opacity = opacity;
    applyColour();
  }

 protected:
  bool event(QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish || type == QEvent::Show || type == QEvent::ParentChange ||
        type == ThemedRoot::themeChangeEventType())
      applyColour();
    return QLabel::event(event);
  }

 private:
  void applyColour() {
    QColor colour = m_subtitle && !m_option->isSelected() ? ThemeEnvironment::context(this).d.colors.secondaryText
                                                          : m_option->labelColor();
    colour.setAlphaF(colour.alphaF() * m_opacity);
    if (palette().color(QPalette::WindowText) == colour) return;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
  }

  SelectableOptionButton* m_option;
  bool m_subtitle;
  double m_opacity = 1.0;
};

// A card text at a pixel size and weight (0: the widget's size), in the secondary colour when asked.
inline QLabel* cameraCardLabel(const QString& text, int pixelSize, QFont::Weight weight, bool secondary,
                               QWidget* parent) {
  auto* label = secondary ? new CameraCardSecondaryLabel(text, parent) : new QLabel(text, parent);
  QFont f = label->font();
  if (pixelSize > 0) f.setPixelSize(pixelSize);
  f.setWeight(weight);
  label->setFont(f);
  return label;
}
