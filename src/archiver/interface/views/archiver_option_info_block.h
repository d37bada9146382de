#pragma once

#include <QWidget>

// A title with its explanation under it, the explanation wrapping onto as many lines as it needs.
class ArchiverOptionInfoBlock : public QWidget {
  Q_OBJECT
 public:
  ArchiverOptionInfoBlock(const QString& title, const QString& detail, QWidget* parent = nullptr);
};
