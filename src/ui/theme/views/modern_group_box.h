#pragma once

#include "ui/theme/views/modern_group_box_header_row.h"

#include <QWidget>
#include <optional>

class QBoxLayout;
class QVBoxLayout;

// The themed frame around every settings card: header row, an optional rule and the caller's
// content on the card surface of the current theme, with its outline and shadows. The shadows
// need room, so the card itself sits inset by their reach (cardRect()).
class ModernGroupBox : public QWidget {
  Q_OBJECT
 public:
  ModernGroupBox(const QString& title, const QString& icon, const QColor& color, QWidget* content,
                 QWidget* parent = nullptr);

  void setInfoPopoverText(const std::optional<QString>& text) { m_header->setInfoPopoverText(text); }
  void setPopoutCardID(const std::optional<QString>& cardID) { m_header->setPopoutCardID(cardID); }
  void setSubtitle(const std::optional<QString>& subtitle) { m_header->setSubtitle(subtitle); }
  void setTitleTrailing(QWidget* view) { m_header->setTitleTrailing(view); }
  void setHeaderTrailing(QWidget* view) { m_header->setHeaderTrailing(view); }

  ModernGroupBoxHeaderRow* headerRow() const { return m_header; }
  QWidget* content() const { return m_content; }
  QWidget* divider() const { return m_divider; }
  QRectF cardRect() const;
  double cornerRadius() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void applyLayout();

  QColor m_color;
  ModernGroupBoxHeaderRow* m_header;
  QWidget* m_headerFrame;
  QWidget* m_divider;
  QWidget* m_content;
  QVBoxLayout* m_outer;
  QVBoxLayout* m_headerLayout;
  QBoxLayout* m_dividerLayout;
  QVBoxLayout* m_contentLayout;
};
