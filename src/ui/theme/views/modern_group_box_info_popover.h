#pragma once

#include <QWidget>

class QLabel;

// The explanation a settings card offers from its header: the card's title and its text, at most
// 300 points wide and as tall as the wrapped text needs, on a small themed surface.
class ModernGroupBoxInfoPopoverContent : public QWidget {
  Q_OBJECT
 public:
  ModernGroupBoxInfoPopoverContent(const QString& sectionTitle, const QString& text, QWidget* parent = nullptr);
  static constexpr int kMaximumWidth = 300;
  // Fits itself to its text for the current theme.
  void fit();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QLabel* m_title;
  QLabel* m_text;
};

// The popover window: a popup under its anchor that reports its closing.
class ModernGroupBoxInfoPopover : public QWidget {
  Q_OBJECT
 public:
  ModernGroupBoxInfoPopover(const QString& sectionTitle, const QString& text, QWidget* anchor);
  ModernGroupBoxInfoPopoverContent* content() const { return m_content; }
  void showBelowAnchor();

 signals:
  void closed();

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* m_anchor;
  ModernGroupBoxInfoPopoverContent* m_content;
};
