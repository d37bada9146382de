#include "ui/controls/views/readable_text_button.h"

#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"

#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

namespace {

// The most common colour of the middle of the picture: the face its text is drawn on.
QColor dominantFace(const QImage& picture) {
  QHash<QRgb, int> counts;
  const QRect middle = picture.rect().adjusted(4, 4, -4, -4);
  for (int y = middle.top(); y <= middle.bottom(); ++y)
    for (int x = middle.left(); x <= middle.right(); ++x) ++counts[picture.pixel(x, y) & 0xFFFFFFu];
  QRgb best = 0;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) most = it.value(), best = it.key();
  return most ? QColor(best) : QColor();
}

}  // namespace

ReadableTextButton::ReadableTextButton(const QString& text, std::function<QColor()> colour, QWidget* parent)
    : QPushButton(text, parent), m_colour(std::move(colour)) {}

bool ReadableTextButton::event(QEvent* event) {
  const QEvent::Type type = event->type();
  const bool result = QPushButton::event(event);
  if (type == QEvent::Polish || type == QEvent::PaletteChange || type == ThemedRoot::themeChangeEventType())
    applyTextColour();
  // Where it lands, and in which window state, decides what is drawn under it: measured again once
  // it is shown there.
  if (type == QEvent::Polish || type == QEvent::Show || type == QEvent::PaletteChange || type == QEvent::Resize ||
      type == ThemedRoot::themeChangeEventType())
    applySoon();
  return result;
}

void ReadableTextButton::applySoon() {
  if (m_applyScheduled) return;
  m_applyScheduled = true;
  QPointer<ReadableTextButton> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    self->m_applyScheduled = false;
    self->applyTextColour();
  });
}

// What draws the ground under the button whole, wherever it is scrolled: the page a scroll area
// shows, else the window.
QWidget* ReadableTextButton::groundOwner() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (w->isWindow()) return w;
    QWidget* viewport = w->parentWidget();
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    if (area && area->widget() == w) return w;
  }
  return nullptr;
}

QList<QColor> ReadableTextButton::faces() const {
  const QPalette::ColorRole role = isFlat() ? QPalette::Window : QPalette::Button;
  QList<QColor> faces{palette().color(QPalette::Active, role), palette().color(QPalette::Inactive, role)};
  QWidget* owner = groundOwner();
  if (isVisible() && owner && width() > 8 && height() > 8) {
    // Drawn whole and cut (a part drawn alone can miss a card's own painting), over the window's
    // colour where the page itself draws nothing.
    const QRect where(mapTo(owner, QPoint(0, 0)), size());
    QImage ground(owner->size(), QImage::Format_RGB32);
    ground.fill(window()->palette().color(QPalette::Window));
    {
      QPainter painter(&ground);
      painter.drawPixmap(0, 0, owner->grab());
    }
    const QColor drawn = dominantFace(ground.copy(where));
    if (drawn.isValid()) faces << drawn;
  }
  return faces;
}

void ReadableTextButton::applyTextColour() {
  // Set in the palette, not a style sheet: a sheet brings its own face, which the colour was never
  // measured on.
  const bool highContrast = ThemeEnvironment::context(this).profile() == QuilloraUIThemeChromeProfile::highContrast;
  const double ratio = highContrast ? 7.3 : 4.8;
  QColor colour = m_colour();
  const QList<QColor> shownOn = faces();
  // Fitted to each face in turn, then checked on them all again: the faces of one theme lie on the
  // same side of the text, so what reads on the hardest reads on the rest.
  for (int round = 0; round < 2; ++round)
    for (const QColor& face : shownOn)
      if (ThemePaint::contrastRatio(colour, face) < ratio) colour = ThemePaint::readableText(colour, face, ratio);
  if (colour == m_applied) return;
  m_applied = colour;
  QPalette own = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    own.setColor(group, QPalette::ButtonText, colour);
  setPalette(own);
}
