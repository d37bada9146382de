#pragma once

#include "platform/foundation/file_chooser.h"

#include <QList>
#include <QPointer>
#include <functional>

class QFileDialog;

// Open panels as Qt file dialogs, opened without blocking (QFileDialog::open). Qt's own dialog is
// used rather than the desktop's, because only it can hand back files and folders chosen
// together. The completion runs exactly once: with the chosen paths, or empty when the dialog goes
// away unanswered (Cancel, Escape, the close button, the application quitting, this chooser going
// away).
class WidgetsFileChooser final : public FileChooser {
 public:
  WidgetsFileChooser() = default;
  ~WidgetsFileChooser() override;
  WidgetsFileChooser(const WidgetsFileChooser&) = delete;
  WidgetsFileChooser& operator=(const WidgetsFileChooser&) = delete;

  void choose(const FileChooserRequest& request, Completion completion) override;
  // Answers every open dialog as cancelled and closes it.
  void dismissAll();

 private:
  struct OpenDialog {
    QPointer<QFileDialog> dialog;
    std::function<void()> cancel;
  };
  QList<OpenDialog> m_open;
};
