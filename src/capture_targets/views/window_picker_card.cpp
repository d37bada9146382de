#include "capture_targets/views/window_picker_card.h"

#include "capture_targets/views/window_picker_look.h"
#include "capture_targets/window_manager_overlay_model.h"
#include "ui/theme/theme_symbol.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

QFont cardFont(const QFont& base, int pixelSize, QFont::Weight weight) {
  QFont font = base;
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

// Draws up to `lines` lines of wrapped text, the last one elided; returns the height used.
double cardText(QPainter& p, const QRectF& area, const QString& text, const QFont& font, const QColor& colour, int lines) {
  const QFontMetricsF metrics(font);
  p.setFont(font);
  p.setPen(colour);
  QTextLayout layout(text, font);
  layout.beginLayout();
  double y = area.top();
  int drawn = 0;
  while (drawn < lines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(area.width());
    const bool last = drawn == lines - 1;
    const QString part = text.mid(line.textStart(), last ? text.size() - line.textStart() : line.textLength());
    p.drawText(QPointF(area.left(), y + metrics.ascent()),
               last ? metrics.elidedText(part.trimmed(), Qt::ElideRight, area.width()) : part.trimmed());
    y += metrics.lineSpacing();
    ++drawn;
  }
  layout.endLayout();
  return y - area.top();
}

}  // namespace

WindowPickerCard::WindowPickerCard(WindowManagerOverlayModel& model, const CapturableWindowItem& item,
                                   std::function<void()> onConfirm, QWidget* parent)
    : QWidget(parent), m_model(&model), m_item(item), m_onConfirm(std::move(onConfirm)) {
  setObjectName(QStringLiteral("windowCard%1").arg(item.id));
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
  refreshAccessibility();
}

void WindowPickerCard::refreshAccessibility() {
  setAccessibleName(m_item.windowDisplayTitle.isEmpty() ? m_item.appDisplayName
                                                        : m_item.appDisplayName + QStringLiteral(", ") + m_item.windowDisplayTitle);
  setAccessibleDescription(m_model && m_model->isSelected(m_item.id) ? tr("Selected") : tr("Not selected"));
}

bool WindowPickerCard::showsSetupRequired() const {
  if (!m_model) return false;
  const WindowManagerOverlaySession& session = m_model->session();
  return session.isGameWindowMode() && m_model->recordingPickShowAllWindows() && m_model->isListed(m_item.id) &&
         !m_model->isStillSelectable(m_item.id, session.eligibilityContext());
}

void WindowPickerCard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Pictures are asked for only for cards that come on screen.
  if (!m_requested && m_model) {
    m_requested = true;
    m_model->thumbnailLoader().request(m_item.id, false);
  }
}

void WindowPickerCard::paintEvent(QPaintEvent*) {
  if (!m_model) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool selected = m_model->isSelected(m_item.id);
  const QColor accent = WindowPickerLook::selectionAccent(this);
  const QColor primary = WindowPickerLook::primaryText(this);
  const QColor secondary = WindowPickerLook::secondaryText(this);

  QPainterPath card;
  card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
  p.fillPath(card, selected ? WindowPickerLook::withAlpha(accent, 0.12) : palette().color(QPalette::Base));
  p.strokePath(card, selected ? QPen(accent, 2) : QPen(WindowPickerLook::withAlpha(secondary, 0.25), 1));

  const QRectF content = QRectF(rect()).adjusted(10, 10, -10, -10);
  const QRectF box(content.left(), content.top(), content.width(), 100);
  QPainterPath boxPath;
  boxPath.addRoundedRect(box, 8, 8);
  p.fillPath(boxPath, WindowPickerLook::withAlpha(secondary, 0.12));
  WindowPickerThumbnailLoader& loader = m_model->thumbnailLoader();
  const std::optional<QImage> thumbnail = loader.thumbnail(m_item.id);
  const bool loading = loader.isLoading(m_item.id);
  if (thumbnail && !thumbnail->isNull()) {
    const QRectF inner = box.adjusted(4, 4, -4, -4);
    QSizeF size = thumbnail->deviceIndependentSize();
    size.scale(inner.size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF(inner.center() - QPointF(size.width() / 2, size.height() / 2), size), *thumbnail);
  } else if (const QString why = loading ? QString() : m_model->thumbnailFailureNotice(m_item.id); !why.isEmpty()) {
    QFont small = font();
    small.setPixelSize(10);
    p.save();
    p.setFont(small);
    p.setPen(secondary);
    p.drawText(box.adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap, why);
    p.restore();
  } else if (!loading) {
    const QRectF glyph(box.center() - QPointF(18, 14), QSizeF(36, 28));
    if (!ThemeSymbol::paint(p, glyph, QStringLiteral("macwindow"), 28, WindowPickerLook::withAlpha(secondary, 0.6))) {
      QPainterPath window;
      window.addRoundedRect(glyph, 4, 4);
      p.strokePath(window, QPen(WindowPickerLook::withAlpha(secondary, 0.6), 2));
      p.drawLine(QPointF(glyph.left(), glyph.top() + 7), QPointF(glyph.right(), glyph.top() + 7));
    }
  }
  if (loading) {
    p.setPen(QPen(secondary, 2));
    p.drawArc(QRectF(box.center() - QPointF(8, 8), QSizeF(16, 16)), 90 * 16, 270 * 16);
  }
  if (!m_item.appIcon.isNull()) {
    const QRectF iconRect(box.right() - 6 - 24, box.bottom() - 6 - 24, 24, 24);
    QPainterPath iconPath;
    iconPath.addRoundedRect(iconRect, 5, 5);
    p.save();
    p.setClipPath(iconPath);
    m_item.appIcon.paint(&p, iconRect.toRect());
    p.restore();
    p.strokePath(iconPath, QPen(WindowPickerLook::withAlpha(primary, 0.15), 1));
  }

  double y = box.bottom() + 8;
  const QRectF textArea(content.left(), y, content.width(), content.bottom() - y);
  y += cardText(p, textArea, m_item.appDisplayName, cardFont(font(), 12, QFont::DemiBold), primary, 1);
  if (!m_item.windowDisplayTitle.isEmpty())
    y += cardText(p, QRectF(content.left(), y, content.width(), 0), m_item.windowDisplayTitle,
                  cardFont(font(), 11, QFont::Normal), secondary, 2);
  const WindowManagerOverlaySession& session = m_model->session();
  if (session.isGameWindowMode() && m_item.bundleID && !m_item.bundleID->isEmpty())
    y += cardText(p, QRectF(content.left(), y, content.width(), 0), *m_item.bundleID, cardFont(font(), 10, QFont::Normal),
                  WindowPickerLook::withAlpha(secondary, 0.85), 1);
  if (showsSetupRequired())
    y += cardText(p, QRectF(content.left(), y, content.width(), 0), tr("Setup required"),
                  cardFont(font(), 10, QFont::DemiBold), WindowPickerLook::warningTint(this), 1);
  if (selected && session.isMultiSelectLayout())
    if (auto n = m_model->selectionNumber(m_item.id))
      cardText(p, QRectF(content.left(), y, content.width(), 0), tr("Selection %1").arg(*n),
               cardFont(font(), 10, QFont::Bold), accent, 1);

  if (selected) {
    const QRectF mark(width() - 8 - 20, 8, 20, 20);
    if (!ThemeSymbol::paint(p, mark, QStringLiteral("checkmark.circle.fill"), 20, accent)) {
      p.setBrush(accent);
      p.setPen(Qt::NoPen);
      p.drawEllipse(mark);
      p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF{mark.topLeft() + QPointF(5.5, 10.5), mark.topLeft() + QPointF(8.5, 13.5),
                               mark.topLeft() + QPointF(14.5, 6.5)});
    }
  }
}

void WindowPickerCard::click() {
  if (!m_model) return;
  if (m_model->isSelected(m_item.id) || m_model->canSelectMore(m_item.id)) m_model->toggleSelection(m_item.id);
}

void WindowPickerCard::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) click();
}

void WindowPickerCard::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_model) return;
  if (m_model->session().isSingleSelection()) {
    m_model->setSelectedWindowIDs({m_item.id});
    if (m_onConfirm) m_onConfirm();
    return;
  }
  // In the multi-select layout the second press of the double click already acted as a click.
}
