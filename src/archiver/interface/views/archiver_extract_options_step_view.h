#pragma once

#include <QWidget>

class ArchiverPasswordField;
class ArchiverStore;
class QLabel;
class QProgressBar;
class QPushButton;
class ToolsLabel;

// The first extract step: which archive (name, kind badge, "Quick Look"), the inspection in
// progress, the password prompt with its error while the archive is locked, and the
// inspection's warning. It presents the extract session; the workflow does the work.
class ArchiverExtractOptionsStepView : public QWidget {
  Q_OBJECT
 public:
  explicit ArchiverExtractOptionsStepView(ArchiverStore& store, QWidget* parent = nullptr);

  QString archiveTitle() const;
  // Empty when no kind is known.
  QString badgeText() const;
  bool showsInspecting() const;
  bool showsPasswordBlock() const;
  ArchiverPasswordField* passwordField() const { return m_password; }
  QPushButton* verifyButton() const { return m_verify; }
  QPushButton* quickLookButton() const { return m_quickLook; }

 protected:
  bool event(QEvent* event) override;

 private:
  void refresh();
  void applyColours();
  void verify();
  ArchiverStore& m_store;
  ToolsLabel* m_name;
  QLabel* m_badge;
  QPushButton* m_quickLook;
  QWidget* m_inspecting;
  QWidget* m_passwordBlock;
  ArchiverPasswordField* m_password;
  ToolsLabel* m_passwordError;
  QPushButton* m_verify;
  QWidget* m_warning;
  ToolsLabel* m_warningText;
};
