#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// A themed information card: a header row with the symbol and the title tinted with the accent,
// above the content, on the informational card background of the current theme. The sheets of
// the capture history build their panels with it ("Current file", "New name", "Output" …).
class CompactInfoPanel : public QWidget {
  Q_OBJECT
 public:
  CompactInfoPanel(const QString& title, const QString& icon, const QColor& accent, QWidget* content = nullptr,
                   QWidget* parent = nullptr);
  QVBoxLayout* contentLayout() const { return m_content; }
  QLabel* titleLabel() const { return m_title; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_icon;
  QColor m_accent;
  QLabel* m_title;
  QVBoxLayout* m_content;
};
