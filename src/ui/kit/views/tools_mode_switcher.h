#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

class SelectableOptionButton;

enum class ToolsModeSwitcherPlacement { standard, archiverHeader };

// A row of selectable segments that picks one mode of a tool window, the mode given by its
// position in `modes`' order as an integer key. A segment is drawn selected exactly when its key
// is the selection; choosing one reports it (also when it is selected already).
class ToolsModeSwitcher : public QWidget {
  Q_OBJECT
 public:
  struct Mode {
    int key = 0;
    QString title;
    QColor accent;
  };
  ToolsModeSwitcher(QList<Mode> modes, int selection, const QString& accessibilityLabel,
                    ToolsModeSwitcherPlacement placement = ToolsModeSwitcherPlacement::standard, QWidget* parent = nullptr);
  int selection() const { return m_selection; }
  void setSelection(int key);
  SelectableOptionButton* segment(int index) const { return m_segments.value(index); }
  int segmentCount() const { return int(m_segments.size()); }
  void setAccent(int key, const QColor& accent);

 signals:
  // The binding's write: the chosen segment's key.
  void selectionChosen(int key);

 private:
  QList<Mode> m_modes;
  QList<SelectableOptionButton*> m_segments;
  int m_selection;
};
