#pragma once

#include <QWidget>

class QLineEdit;
class ToolsLabel;
class ArchiverRevealButton;

// A labelled password entry with a reveal button: masked until revealed, each field on its own;
// the placeholder reads "Password" whatever the label. Every edit is reported at once; Return
// is reported as submitted for the caller to handle.
class ArchiverPasswordField : public QWidget {
  Q_OBJECT
 public:
  ArchiverPasswordField(const QString& label, QWidget* parent = nullptr);
  QString password() const;
  // From the owner (the session); a write of the same text changes nothing.
  void setPassword(const QString& password);
  bool isRevealed() const { return m_revealed; }
  void setRevealed(bool revealed);
  QLineEdit* entry() const { return m_entry; }
  QWidget* revealButton() const;

 signals:
  void passwordEdited(const QString& password);
  void submitted();

 private:
  QLineEdit* m_entry;
  ArchiverRevealButton* m_reveal;
  bool m_revealed = false;
};
