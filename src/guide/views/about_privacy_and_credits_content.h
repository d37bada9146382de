#pragma once

#include <QWidget>

// The Privacy & Credits guide: four rows on how Quillora treats the network, who made it, what
// it is built with, and how outside audio tools relate to per-application audio. No state, no
// input, no actions; the guide window scrolls it.
class AboutPrivacyAndCreditsContent : public QWidget {
  Q_OBJECT
 public:
  struct Row {
    QString icon;
    QString title;
    QString description;
  };
  static const QList<Row>& rows();

  explicit AboutPrivacyAndCreditsContent(QWidget* parent = nullptr);
};
