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
  struct Section {
    QString heading;
    QStringList paragraphs;  // Markdown: bold spans, bullets as lines of their own
  };
  static const QList<Section>& sections();

  explicit QuitProtectionHelpView(QWidget* parent = nullptr);
};
