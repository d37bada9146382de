#pragma once

#include "settings_window/cards/settings_popout_card_id.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class SupportAccountModel;
class SupportAdminSession;

// A card shown alone (in its slice window or parked panel). The areas that build card views
// register a builder per card at start-up; a card without one shows nothing. Everything inside
// knows the card it belongs to (the hosted card id), so group boxes without an id of their own
// still offer the card's header button. Signing in or out, or a change of the administrator
// flag, rebuilds the card from scratch; showing the help card refreshes the flag once.
class SettingsSliceCardContent : public QWidget {
  Q_OBJECT
 public:
  using CardBuilder = std::function<QWidget*()>;

  static void registerCardView(SettingsPopoutCardID id, CardBuilder builder);
  static bool hasCardView(SettingsPopoutCardID id);
  // A new view of the card; none when nothing is registered for it.
  static QWidget* buildCardView(SettingsPopoutCardID id);

  // `adminSession` and `account` may be null (a test without support services): the card is
  // then built once.
  SettingsSliceCardContent(SettingsPopoutCardID cardID, SupportAdminSession* adminSession, SupportAccountModel* account,
                           QWidget* parent = nullptr);

  SettingsPopoutCardID cardID() const { return m_cardID; }
  QWidget* cardView() const { return m_card; }
  // "<signedIn>-<isAccountAdmin>", the identity the card view is rebuilt on.
  QString identity() const;

 private:
  void rebuildIfIdentityChanged();
  void rebuild();

  SettingsPopoutCardID m_cardID;
  QPointer<SupportAdminSession> m_adminSession;
  QPointer<SupportAccountModel> m_account;
  QPointer<QWidget> m_card;
  QString m_builtIdentity;
};
