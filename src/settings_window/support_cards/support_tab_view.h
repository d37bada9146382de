#pragma once

#include "settings_window/support_cards/support_cards_environment.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// The column of the Support tab: the header (left out when the content is hosted in a window of
// its own), then the application, updates, help (the admin card for an administrator),
// diagnostics, preferences and factory-defaults cards, the legal card and the licences (not for an
// administrator) and the removal card. While shown it refreshes the administrator flag and then
// starts or stops the account presence, on show and again whenever the signed-in state changes.
class SupportSettingsContent : public QWidget {
  Q_OBJECT
 public:
  explicit SupportSettingsContent(const SupportCardsEnvironment& environment, QWidget* parent = nullptr);
  QWidget* header() const { return m_header; }
  // The cards in their order (the header not included).
  QList<QWidget*> cards() const { return m_cards; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void runAccountTask();
  void accountChanged();
  void refreshAdminThenPresence(bool signedIn, quint64 generation);
  void rebuildHeader();

  SupportCardsEnvironment m_environment;
  QVBoxLayout* m_column = nullptr;
  QWidget* m_header = nullptr;
  QList<QWidget*> m_cards;
  bool m_lastSignedIn = false;
  // Continuations of a task that was cancelled (hidden, started again) do nothing.
  quint64 m_taskGeneration = 0;
};

// The Support tab's page: the content in a scroll area, built anew whenever the signed-in state or
// the administrator flag changes (every card's own state starts over).
class SupportTabView : public QWidget {
  Q_OBJECT
 public:
  explicit SupportTabView(const SupportCardsEnvironment& environment, QWidget* parent = nullptr);
  SupportSettingsContent* content() const { return m_content; }
  // "<signedIn>-<isAccountAdmin>", the identity the content is rebuilt on.
  QString identity() const;

 private:
  void rebuildIfIdentityChanged();
  void rebuild();

  SupportCardsEnvironment m_environment;
  QScrollArea* m_scroll = nullptr;
  QPointer<SupportSettingsContent> m_content;
  QString m_builtIdentity;
};
