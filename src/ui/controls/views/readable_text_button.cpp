#include "ui/controls/views/readable_text_button.h"

#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"

#include <QEvent>

ReadableTextButton::ReadableTextButton(const QString& text, std::function<QColor()> colour, QWidget* parent)
    : QPushButton(text, parent), m_colour(std::move(colour)) {}

bool ReadableTextButton::event(QEvent* event) {
  const QEvent::Type type = event->type();
  const bool result = QPushButton::event(event);
  if (type == QEvent::Polish || type == QEvent::Show || type == QEvent::PaletteChange ||
      type == ThemedRoot::themeChangeEventType())
    applyTextColour();
  return result;
}

void ReadableTextButton::applyTextColour() {
  // Set in the palette, not a style sheet: a sheet brings its own face, which the colour was never
  // measured on.
  const bool highContrast = ThemeEnvironment::context(this).profile() == QuilloraUIThemeChromeProfile::highContrast;
  const QColor face = palette().color(isFlat() ? QPalette::Window : QPalette::Button);
  const QColor colour = ThemePaint::readableText(m_colour(), face, highContrast ? 7.3 : 4.8);
  if (colour == m_applied) return;
  m_applied = colour;
  QPalette own = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    own.setColor(group, QPalette::ButtonText, colour);
  setPalette(own);
}
