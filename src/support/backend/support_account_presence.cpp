#include "support/backend/support_account_presence.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/net/https_client.h"
#include "support/backend/support_admin_api.h"
#include "support/backend/support_admin_session.h"
#include "support/backend/support_token_store.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QPointer>
#include <memory>

namespace {

// What the termination handler reads, process-wide and without the object.
QMutex gTerminationMutex;
std::optional<QString> gTerminationAccessToken;
std::optional<QString> gTerminationPresenceID;

QString presenceEntryText(const QJsonValue& value) {
  if (value.isString() && !value.toString().isEmpty()) return value.toString();
  if (value.isDouble()) {
    const double number = value.toDouble();
    return number == double(qint64(number)) ? QString::number(qint64(number)) : QString::number(number, 'g', 17);
  }
  return {};
}

QJsonObject presenceEndBody(const QString& id) {
  return QJsonObject{{"action", "end"}, {"presence_id", id}};
}

}  // namespace

SupportAccountPresence::SupportAccountPresence(SupportTokenStore& tokens, SupportAdminAPI& api, SupportAdminSession& admin,
                                               Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_tokens(tokens), m_api(api), m_admin(admin), m_scheduler(scheduler) {}

SupportAccountPresence& SupportAccountPresence::shared() {
  static SupportAccountPresence* presence =
      new SupportAccountPresence(SupportTokenStore::shared(), SupportAdminAPI::shared(), SupportAdminSession::shared(),
                                 Scheduler::main(), QCoreApplication::instance());
  return *presence;
}

void SupportAccountPresence::setOtherLabels(const QStringList& labels) {
  if (m_otherLabels == labels) return;
  m_otherLabels = labels;
  emit otherLabelsChanged();
}

void SupportAccountPresence::rememberForTermination() {
  const std::optional<QString> token = m_tokens.currentAccessToken();
  QMutexLocker lock(&gTerminationMutex);
  gTerminationPresenceID = m_presenceID;
  gTerminationAccessToken = token;
}

void SupportAccountPresence::start() {
  const std::optional<QString> token = m_tokens.currentAccessToken();
  if (!token || token->isEmpty()) {
    stop();
    return;
  }
  {
    QMutexLocker lock(&gTerminationMutex);
    gTerminationAccessToken = token;
  }
  setOtherLabels({});
  if (m_timerGeneration == 0) {
    m_timerGeneration = ++m_nextGeneration;
    scheduleHeartbeat(m_timerGeneration);
  }
  QPointer<SupportAccountPresence> self(this);
  retireStalePresences([self] {
    if (self) self->heartbeat();
  });
}

void SupportAccountPresence::scheduleHeartbeat(quint64 generation) {
  QPointer<SupportAccountPresence> self(this);
  m_scheduler.after(kHeartbeatMs, [self, generation] {
    if (!self || self->m_timerGeneration != generation) return;
    self->scheduleHeartbeat(generation);  // repeating
    self->heartbeat();
  }, this);
}

void SupportAccountPresence::heartbeat(Done done) {
  const std::optional<QString> token = m_tokens.currentAccessToken();
  if (token && !token->isEmpty()) {
    m_admin.refreshAdminStatus(std::move(done));
    return;
  }
  stop();
  if (done) done();
}

void SupportAccountPresence::stop() {
  m_timerGeneration = 0;
  const std::optional<QString> taken = std::exchange(m_presenceID, std::nullopt);
  rememberForTermination();
  setOtherLabels({});
  {
    QMutexLocker lock(&gTerminationMutex);
    gTerminationPresenceID.reset();
  }
  const std::optional<QString> token = m_tokens.currentAccessToken();
  if (taken && token && !token->isEmpty()) endPresenceSynchronously(m_api, *token, *taken);
}

void SupportAccountPresence::retireStalePresences(Done done) {
  setOtherLabels({});
  const QString token = m_tokens.currentAccessToken().value_or(QString());
  if (token.isEmpty()) {
    if (done) done();
    return;
  }
  runSweep(Sweep::retire, token, std::move(done));
}

void SupportAccountPresence::endPresencesOnSignOut(const QString& accessToken, Done done) {
  if (accessToken.isEmpty()) {
    if (done) done();
    return;
  }
  runSweep(Sweep::signOut, accessToken, std::move(done));
}

void SupportAccountPresence::runSweep(Sweep kind, const QString& token, Done done) {
  QPointer<SupportAccountPresence> self(this);
  auto finish = [self, done] {
    if (self) self->setOtherLabels({});
    if (done) done();
  };
  auto list = [self, kind, token, done, finish] {
    if (!self) {
      if (done) done();
      return;
    }
    self->postPresence(token, QJsonObject{{"action", "list"}}, [self, kind, token, done, finish](const PresenceResult& listed) {
      if (!self) {
        if (done) done();
        return;
      }
      if (listed.error) {
        const QString line = kind == Sweep::retire ? QStringLiteral("[Quillora Presence] retire failed: %1")
                                                   : QStringLiteral("[Quillora Presence] sign-out end failed: %1");
        qlog(line.arg(listed.error->errorDescription()));
        finish();
        return;
      }
      QStringList ids;
      for (const QJsonObject& entry : presenceEntries(listed.reply)) {
        const QString id = presenceEntryText(entry.value(QStringLiteral("id")));
        if (belongsToDesktopApplication(entry) && !id.isEmpty()) ids.append(id);
      }
      // One end at a time, in the listed order; a failed end is ignored.
      auto next = std::make_shared<std::function<void(qsizetype)>>();
      *next = [self, token, ids, finish, next, done](qsizetype index) {
        if (!self || index >= ids.size()) {
          // Resetting *next destroys this closure: take what is still needed first.
          const Done finishing = self ? Done(finish) : done;
          *next = nullptr;  // breaks the cycle
          if (finishing) finishing();
          return;
        }
        self->postPresence(token, presenceEndBody(ids.at(index)), [next, index](const PresenceResult&) {
          if (*next) (*next)(index + 1);
        });
      };
      (*next)(0);
    });
  };
  if (kind == Sweep::retire && m_presenceID) {
    const QString own = *m_presenceID;
    postPresence(token, presenceEndBody(own), [self, list](const PresenceResult&) {
      if (self) {
        self->m_presenceID.reset();
        self->rememberForTermination();
      }
      list();
    });
    return;
  }
  list();
}

void SupportAccountPresence::postPresence(const QString& accessToken, const QJsonObject& body,
                                          std::function<void(const PresenceResult&)> completion) {
  const HttpsRequest request = m_api.makeRequest(m_api.endpoint(QStringLiteral("api/account-presence")), "POST",
                                                 accessToken, body);
  m_api.client().send(request, [completion = std::move(completion)](const HttpsReply& reply) {
    if (reply.transportFailed) {
      completion({SupportAdminAPIError::transport(reply.errorString), {}});
      return;
    }
    if (reply.status == 404) {
      completion({SupportAdminAPIError::message(QStringLiteral("presence_unavailable")), {}});
      return;
    }
    if (auto error = SupportAdminAPI::checkStatus(reply.status, reply.body)) {
      completion({error, {}});
      return;
    }
    completion({std::nullopt, QJsonDocument::fromJson(reply.body).object()});
  });
}

QList<QJsonObject> SupportAccountPresence::presenceEntries(const QJsonObject& reply) {
  QList<QJsonObject> entries;
  const QJsonValue list = reply.value(QStringLiteral("entries"));
  if (!list.isArray()) return entries;
  for (const QJsonValue& item : list.toArray())
    if (item.isObject()) entries.append(item.toObject());
  return entries;
}

bool SupportAccountPresence::belongsToDesktopApplication(const QJsonObject& entry) {
  if (presenceEntryText(entry.value(QStringLiteral("surface"))) == QLatin1String("mac_account")) return true;
  return presenceEntryText(entry.value(QStringLiteral("label"))).contains(QLatin1String("mac app"), Qt::CaseInsensitive);
}

void SupportAccountPresence::endPresenceSynchronously(SupportAdminAPI& api, const QString& accessToken,
                                                      const QString& presenceID) {
  const HttpsRequest request = api.makeRequest(api.endpoint(QStringLiteral("api/account-presence")), "POST", accessToken,
                                               presenceEndBody(presenceID), /*accept=*/false);
  HttpsClient::sendAndWait(request, kSynchronousEndWaitMs, HttpsClient::Profile::ephemeral);
}

void SupportAccountPresence::retireAtTermination() {
  std::optional<QString> token;
  std::optional<QString> id;
  {
    QMutexLocker lock(&gTerminationMutex);
    token = std::exchange(gTerminationAccessToken, std::nullopt);
    id = std::exchange(gTerminationPresenceID, std::nullopt);
  }
  // Without a remembered entry nothing is sent, and the keyring is not even asked.
  if (!id) return;
  if (!token) token = SupportTokenStore::shared().currentAccessToken();
  if (!token || token->isEmpty()) return;
  endPresenceSynchronously(SupportAdminAPI::shared(), *token, *id);
}
