#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class SelectableOptionButton;

// A segmented choice drawn with the theme's selectable option buttons: one segment per title,
// the selected one in the accent. Choosing a segment reports its index; the owner passes the
// selection back in.
class ArchiverSegmentedPicker : public QWidget {
  Q_OBJECT
 public:
  ArchiverSegmentedPicker(const QStringList& titles, const QString& accessibleName, QWidget* parent = nullptr);
  void setSelectedIndex(int index);
  int selectedIndex() const { return m_selected; }
  SelectableOptionButton* segment(int index) const { return m_segments.value(index); }

 signals:
  void chosen(int index);

 protected:
  bool event(QEvent* event) override;

 private:
  QList<SelectableOptionButton*> m_segments;
  int m_selected = -1;
};
