#include "markup/views/annotation_text_editor.h"

#include "markup/markup_text_layout.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPen>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

AnnotationTextEditor::AnnotationTextEditor(QWidget* parent)
    : QPlainTextEdit(parent), m_fontName(MarkupTextLayout::systemFontFamily()) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setTabChangesFocus(false);
  setUndoRedoEnabled(true);
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  document()->setDocumentMargin(textInset);
  QPalette p = palette();
  p.setColor(QPalette::Base, Qt::transparent);
  p.setColor(QPalette::Window, Qt::transparent);
  setPalette(p);
  setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (m_applying) return;
    fitToText();
    if (parentWidget()) parentWidget()->update();
  });
}

qreal AnnotationTextEditor::scale() const { return std::max<qreal>(m_zoomScale, 0.1); }

void AnnotationTextEditor::setImageOrigin(QPointF origin) {
  m_imageOrigin = origin;
  updateFrame();
}

void AnnotationTextEditor::setBoxSize(QSizeF size) {
  m_boxSize = size;
  updateFrame();
}

void AnnotationTextEditor::updateFrame() {
  if (m_boxSize.width() <= 0 || m_boxSize.height() <= 0) return;
  const qreal s = scale();
  setGeometry(QRectF(m_imageOrigin * s, m_boxSize * s).toAlignedRect());
  if (parentWidget()) parentWidget()->update();
}

QFont AnnotationTextEditor::displayFont() const {
  const qreal size = std::max<qreal>(m_fontSize * m_zoomScale, 1);
  return MarkupTextLayout::font(m_fontName, size, QFont::Medium);
}

void AnnotationTextEditor::applyTextAttributes() {
  // The measuring font counts one point per pixel; the widget's font is given in points of the
  // screen, so it is converted to draw at the same pixel size.
  QFont screenFont = displayFont();
  const qreal dpi = logicalDpiY() > 0 ? logicalDpiY() : 72;
  screenFont.setPointSizeF(screenFont.pointSizeF() * 72.0 / dpi);
  m_applying = true;
  setFont(screenFont);
  document()->setDefaultFont(screenFont);
  QPalette p = palette();
  p.setColor(QPalette::Text, m_textColor);
  setPalette(p);
  QTextCharFormat format;
  format.setFont(screenFont);
  format.setForeground(m_textColor);
  if (!document()->isEmpty()) {
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.setCharFormat(format);
  }
  setCurrentCharFormat(format);
  m_applying = false;
  if (m_hasBegunEditing) fitToText();
}

void AnnotationTextEditor::beginEditing(const QString& text) {
  m_hasBegunEditing = true;
  m_applying = true;
  setPlainText(text);
  m_applying = false;
  if (m_boxSize.width() == 0 && m_boxSize.height() == 0) setBoxSize(defaultBoxSize());
  applyTextAttributes();
  QTextCursor cursor(document());
  if (!text.isEmpty()) cursor.select(QTextCursor::Document);
  setTextCursor(cursor);
  fitToText();
}

qreal AnnotationTextEditor::availableWidth() const {
  if (!parentWidget()) return 420;
  return std::max<qreal>(60, (parentWidget()->width() - m_imageOrigin.x() * m_zoomScale - 12) / scale());
}

QSizeF AnnotationTextEditor::defaultBoxSize() const {
  return {std::min<qreal>(availableWidth(), 220), std::max<qreal>(m_fontSize + 12, 28)};
}

void AnnotationTextEditor::fitToText() {
  if (!m_hasBegunEditing) return;
  const qreal s = scale();
  const QString text = toPlainText();
  const QFont font = displayFont();
  qreal naturalWidth;
  if (!text.isEmpty()) {
    naturalWidth = std::ceil(MarkupTextLayout::measure(text, font).width() / s) + 10 / s;
  } else {
    naturalWidth = (m_boxSize.width() == 0 && m_boxSize.height() == 0) ? defaultBoxSize().width() : m_boxSize.width();
  }
  const qreal minHeight = std::max<qreal>(m_fontSize + 12, 28);
  const qreal width = m_manuallySizedWidth ? std::max<qreal>(m_boxSize.width(), 60)
                                           : std::min(std::max<qreal>(naturalWidth, 60), availableWidth());
  qreal textHeight = m_fontSize;
  if (!text.isEmpty()) {
    const qreal wrap = std::max<qreal>(width * s - 2 * textInset, 1);
    textHeight = std::ceil(MarkupTextLayout::measure(text, font, wrap).height() / s);
  }
  setBoxSize({width, std::max(minHeight, textHeight + 2 * textInset / s)});
}

void AnnotationTextEditor::drawGlyphStroke(QPainter& painter) const {
  if (!m_glyphStrokeColor) return;
  const QString text = toPlainText();
  if (text.isEmpty()) return;
  const QFont font = displayFont();
  const QRectF inner = QRectF(geometry()).adjusted(textInset, textInset, -textInset, -textInset);
  const QPainterPath path = MarkupTextLayout::outline(text, font, inner.topLeft(), std::max<qreal>(inner.width(), 1));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Two percent of the display size: an outline only, the live text fills the glyphs.
  QPen pen(*m_glyphStrokeColor, 0.02 * font.pointSizeF());
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  painter.restore();
}

bool AnnotationTextEditor::event(QEvent* event) {
  // Escape is the box's (or the input method's), never a window shortcut's; so is Return.
  if (event->type() == QEvent::ShortcutOverride) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
      event->accept();
      return true;
    }
  }
  return QPlainTextEdit::event(event);
}

void AnnotationTextEditor::keyPressEvent(QKeyEvent* event) {
  if (!hasPreedit() && event->key() == Qt::Key_Escape) {
    event->accept();
    if (m_delegate) m_delegate->textEditorDidRequestCommit();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void AnnotationTextEditor::inputMethodEvent(QInputMethodEvent* event) {
  m_preedit = event->preeditString();
  QPlainTextEdit::inputMethodEvent(event);
}
