#pragma once

#include "support/backend/support_admin_api_error.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Scheduler;
class SupportAdminAPI;
class SupportAdminSession;
class SupportTokenStore;

// The account's presence entries at the support web service ("/api/account-presence"): when
// presence starts, the entries of a desktop application listed for the account are ended, then a
// heartbeat refreshes the administrator flag every 60 seconds while signed in; at sign-out the
// entries end again with the leaving account's token; at termination this process's own entry
// ends, waiting at most 2 seconds. Presence requests never renew the token.
class SupportAccountPresence final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kHeartbeatMs = 60000;
  static constexpr int kSynchronousEndWaitMs = 2000;

  struct PresenceResult {
    std::optional<SupportAdminAPIError> error;
    QJsonObject reply;
  };
  using Done = std::function<void()>;

  SupportAccountPresence(SupportTokenStore& tokens, SupportAdminAPI& api, SupportAdminSession& admin,
                         Scheduler& scheduler, QObject* parent = nullptr);
  static SupportAccountPresence& shared();

  QStringList otherLabels() const { return m_otherLabels; }
  std::optional<QString> presenceID() const { return m_presenceID; }
  bool isRunning() const { return m_timerGeneration != 0; }

  void start();
  void stop();
  void heartbeat(Done done = {});
  void retireStalePresences(Done done = {});
  void endPresencesOnSignOut(const QString& accessToken, Done done = {});
  void postPresence(const QString& accessToken, const QJsonObject& body, std::function<void(const PresenceResult&)> completion);
  static QList<QJsonObject> presenceEntries(const QJsonObject& reply);
  static bool belongsToDesktopApplication(const QJsonObject& entry);
  // Blocks the calling thread at most kSynchronousEndWaitMs; the reply is not read.
  static void endPresenceSynchronously(SupportAdminAPI& api, const QString& accessToken, const QString& presenceID);
  // The termination handler's step: ends the remembered own entry, if any. Needs no instance.
  static void retireAtTermination();

 signals:
  void otherLabelsChanged();

 private:
  enum class Sweep { retire, signOut };
  void runSweep(Sweep kind, const QString& token, Done done);
  void rememberForTermination();
  void setOtherLabels(const QStringList& labels);
  void scheduleHeartbeat(quint64 generation);

  SupportTokenStore& m_tokens;
  SupportAdminAPI& m_api;
  SupportAdminSession& m_admin;
  Scheduler& m_scheduler;
  QStringList m_otherLabels;
  std::optional<QString> m_presenceID;
  quint64 m_timerGeneration = 0;  // 0: no timer
  quint64 m_nextGeneration = 0;
};
