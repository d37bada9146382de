#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

// The page of the Quit Protection guide window: what holds a quit back, what the user sees, how
// to close Quillora safely, and the silent settings option.
class QuitProtectionHelpView : public QWidget {
  Q_OBJECT
 public:
  // Markdown: bold spans, bullets as lines of their own. A paragraph may lead with a symbol.
  struct Paragraph {
    Paragraph(const QString& markdown, const QString& symbolName = {}) : text(markdown), symbol(symbolName) {}
    QString text;
    QString symbol;
  };
  struct Section {
    QString heading;
    QList<Paragraph> paragraphs;
  };
  static const QList<Section>& sections();

  explicit QuitProtectionHelpView(QWidget* parent = nullptr);
};
