#pragma once

#include <QColor>
#include <QWidget>

class QLineEdit;
class QToolButton;

// The search field above the Hot Keys cards: a magnifying glass, the field and, while it holds
// text, a button that empties it.
class HotkeysTabSearchBar : public QWidget {
  Q_OBJECT
 public:
  explicit HotkeysTabSearchBar(const QColor& fieldAccent, QWidget* parent = nullptr);

  QString query() const;
  void setQuery(const QString& query);
  QLineEdit* field() const { return m_field; }
  QToolButton* clearButton() const { return m_clear; }

 signals:
  void queryChanged(const QString& query);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_accent;
  QLineEdit* m_field;
  QToolButton* m_clear;
};
