#pragma once

#include "settings_window/support_cards/support_card_frame.h"

class GlassyButton;
class SettingsText;

// One way into a support window: its line over a full-width button with the title.
class SupportHelpWindowRow : public QWidget {
  Q_OBJECT
 public:
  SupportHelpWindowRow(const QString& title, const QString& line, const QColor& accent,
                       const std::optional<QColor>& statusDot, std::function<void()> action, QWidget* parent = nullptr);
  void setTexts(const QString& title, const QString& line);
  void setAccent(const QColor& accent, const std::optional<QColor>& statusDot);
  GlassyButton* button() const { return m_button; }
  SettingsText* lineText() const { return m_line; }
  QWidget* statusDot() const { return m_dot; }

 private:
  GlassyButton* m_button = nullptr;
  SettingsText* m_line = nullptr;
  QWidget* m_dot = nullptr;
};

// The support services as rows: the account, ticket submission and tracking, the live chat while
// an agent is available, and vulnerability disclosure; a signed-in account can log out here.
// While the card is shown the live chat's availability is polled; showing it also refreshes the
// administrator flag, again whenever the signed-in state changes.
class SupportGetHelpCard : public SupportCardFrame {
  Q_OBJECT
 public:
  explicit SupportGetHelpCard(const SupportCardsEnvironment& environment, QWidget* parent = nullptr);
  SupportHelpWindowRow* accountRow() const { return m_account; }
  GlassyButton* logOutButton() const { return m_logOut; }
  SupportHelpWindowRow* liveChatRow() const { return m_liveChat; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refresh();
  void refreshColors();
  void accountChanged();

  SupportHelpWindowRow* m_account = nullptr;
  GlassyButton* m_logOut = nullptr;
  QList<SupportHelpWindowRow*> m_serviceRows;
  QWidget* m_liveChatDivider = nullptr;
  SupportHelpWindowRow* m_liveChat = nullptr;
  bool m_lastSignedIn = false;
};

// The administrator's card in Get Help's place: the account and, signed in, "Log Out". Showing it
// refreshes the administrator flag and then starts the account presence.
class SupportAdminPortalCard : public SupportCardFrame {
  Q_OBJECT
 public:
  explicit SupportAdminPortalCard(const SupportCardsEnvironment& environment, QWidget* parent = nullptr);
  GlassyButton* viewAccountButton() const { return m_viewAccount; }
  GlassyButton* logOutButton() const { return m_logOut; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  GlassyButton* m_viewAccount = nullptr;
  GlassyButton* m_logOut = nullptr;
};
