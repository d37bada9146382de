#pragma once

#include "recording/overlays/multi_region_setup_rules.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <utility>

class QLineEdit;
class QPushButton;

// Asks, before a multi-region session, how many regions to record and (when the microphone is
// recorded) which region takes the microphone. Modal to the application, opened without a nested
// event loop; Escape and closing mean Cancel.
class MultiRegionSetupDialogWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kIdentifier = "MultiRegionSetupDialog";
  MultiRegionSetupDialogWindow(qint64 maxRegionCount, bool recordMicrophone, QWidget* parent = nullptr);

  QLineEdit* countField() const { return m_countField; }
  QLineEdit* micField() const { return m_micField; }
  QPushButton* continueButton() const { return m_continue; }
  const MultiRegionSetupRules& rules() const { return m_rules; }

 private:
  void countEdited(bool commit);
  void micEdited(bool commit);
  void refreshMicField();
  void updateContinueButton();
  static void replaceText(QLineEdit* field, const QString& text);

  MultiRegionSetupRules m_rules;
  QLineEdit* m_countField = nullptr;
  QLineEdit* m_micField = nullptr;
  QPushButton* m_continue = nullptr;
};

namespace MultiRegionSetupDialog {

using Answer = std::optional<std::pair<qint64, qint64>>;
// Shows the dialog and answers once: (region count, microphone region) on Continue, nothing on
// Cancel or when closed early. Reads whether the microphone is recorded from the settings.
void run(qint64 maxRegionCount, std::function<void(Answer)> completion);
// The dialog on screen, if any.
MultiRegionSetupDialogWindow* openDialog();
// Closes the dialog on screen as a Cancel.
void closeOpenDialog();

}  // namespace MultiRegionSetupDialog
