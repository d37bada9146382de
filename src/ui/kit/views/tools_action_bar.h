#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QShortcut;
class SelectableOptionButton;

// The foot of a tool that works on chosen files: choose, run (always drawn selected, Return),
// reveal (only with its action) and cancel (only with its action, Escape).
class ToolsActionBar : public QWidget {
  Q_OBJECT
 public:
  struct Fields {
    QString chooseTitle, runTitle, revealTitle, cancelTitle;
    QColor accent;
    bool isChooseDisabled = false;
    bool isRunDisabled = false;
    bool showsReveal = false;
    bool showsCancel = false;
    bool isCancelDisabled = false;
    std::function<void()> onChoose, onRun;
    std::function<void()> onReveal, onCancel;  // empty: no such button
  };
  explicit ToolsActionBar(Fields fields, QWidget* parent = nullptr);
  void setFields(Fields fields);

  SelectableOptionButton* chooseButton() const { return m_choose; }
  SelectableOptionButton* runButton() const { return m_run; }
  SelectableOptionButton* revealButton() const { return m_reveal; }  // null when not shown
  SelectableOptionButton* cancelButton() const { return m_cancel; }  // null when not shown

 private:
  void rebuild();
  Fields m_fields;
  SelectableOptionButton* m_choose = nullptr;
  SelectableOptionButton* m_run = nullptr;
  SelectableOptionButton* m_reveal = nullptr;
  SelectableOptionButton* m_cancel = nullptr;
  QShortcut* m_returnKey = nullptr;
  QShortcut* m_enterKey = nullptr;
  QShortcut* m_escapeKey = nullptr;
};
