#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class AppSettings;
class QuilloraImmersiveWindowChrome;
class SupportAccountModel;
class SupportLiveChatModel;
class SupportWindowSession;

// The root of every support window: the immersive title bar (title, window buttons, pin) over the
// window's content, the locked-site view or the live-chat view, on the theme's window background.
// The title follows the account (account window) and the live chat's availability (live chat).
class SupportWindowChrome final : public QWidget {
  Q_OBJECT
 public:
  SupportWindowChrome(SupportWindowSession& session, SupportLiveChatModel& liveChat, SupportAccountModel& account,
                      AppSettings& appSettings, QWidget* parent = nullptr);
  QString headerTitle() const;
  QuilloraImmersiveWindowChrome* chrome() const { return m_chrome; }
  QWidget* content() const { return m_content; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refresh();

  QPointer<SupportWindowSession> m_session;
  SupportLiveChatModel& m_liveChat;
  SupportAccountModel& m_account;
  QuilloraImmersiveWindowChrome* m_chrome = nullptr;
  QWidget* m_content = nullptr;
};
