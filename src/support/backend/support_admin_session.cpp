#include "support/backend/support_admin_session.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "support/backend/support_admin_api.h"
#include "support/backend/support_auth_service.h"
#include "support/backend/support_jwt.h"
#include "support/backend/support_log.h"
#include "support/backend/support_token_store.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <atomic>

namespace {

std::atomic<bool> gCachedIsAccountAdmin{false};

constexpr int kFirstRetryDelayMs = 2000;
constexpr int kRetryDelaysMs[] = {2000, 5000, 15000};

// A JSON value read as a Bool, leniently; no value for anything else.
std::optional<bool> lenientBool(const QJsonValue& value) {
  if (value.isBool()) return value.toBool();
  if (value.isDouble()) return value.toDouble() != 0;
  if (value.isString()) {
    const QString text = value.toString().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no")) return false;
  }
  return std::nullopt;
}

std::optional<bool> adminValueIn(const QJsonObject& object) {
  for (const char* key : {"admin", "isAdmin", "is_admin", "isAccountAdmin", "is_account_admin"})
    if (auto value = lenientBool(object.value(QLatin1String(key)))) return value;
  return std::nullopt;
}

std::optional<bool> adminValue(const QJsonObject& reply) {
  if (auto value = adminValueIn(reply)) return value;
  for (const char* member : {"data", "result"}) {
    const QJsonValue nested = reply.value(QLatin1String(member));
    if (nested.isObject())
      if (auto value = adminValueIn(nested.toObject())) return value;
  }
  return std::nullopt;
}

}  // namespace

SupportAdminSession::SupportAdminSession(SupportTokenStore& tokens, SupportAdminAPI& api, SupportAuthService& auth,
                                         Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_tokens(tokens), m_api(api), m_auth(auth), m_scheduler(scheduler) {}

SupportAdminSession& SupportAdminSession::shared() {
  static SupportAdminSession* session =
      new SupportAdminSession(SupportTokenStore::shared(), SupportAdminAPI::shared(), SupportAuthService::shared(),
                              Scheduler::main(), QCoreApplication::instance());
  return *session;
}

bool SupportAdminSession::cachedIsAccountAdmin() { return gCachedIsAccountAdmin.load(); }
void SupportAdminSession::setCachedIsAccountAdmin(bool value) { gCachedIsAccountAdmin.store(value); }

bool SupportAdminSession::signedIn() const {
  const std::optional<QString> token = m_tokens.currentAccessToken();
  return token && !token->isEmpty();
}

void SupportAdminSession::publish(bool value) {
  if (m_isAccountAdmin == value) return;
  m_isAccountAdmin = value;
  emit isAccountAdminChanged(value);
}

void SupportAdminSession::logAdminFlag() {
  setCachedIsAccountAdmin(m_isAccountAdmin);
  SupportLog::info(QStringLiteral("flag set isAccountAdmin=%1").arg(SupportLog::flag(m_isAccountAdmin)));
}

void SupportAdminSession::setFalseAndLog() {
  publish(false);
  logAdminFlag();
  setCachedIsAccountAdmin(false);
}

void SupportAdminSession::setIsAccountAdmin(bool value) {
  publish(value);
  logAdminFlag();
}

void SupportAdminSession::refreshAdminStatus(std::function<void()> done) {
  ++m_retryGeneration;  // cancels a pending retry series
  m_retryPending = false;
  const bool detected = signedIn();
  const bool tokenPresent = signedIn();
  SupportLog::info(QStringLiteral("signed-in detected=%1 tokenPresent=%2")
                       .arg(SupportLog::flag(detected), SupportLog::flag(tokenPresent)));
  if (!detected || !tokenPresent) {
    setFalseAndLog();
    if (done) done();
    return;
  }
  QPointer<SupportAdminSession> self(this);
  runAdminCheck([self, done](const CheckResult& result) {
    if (self) {
      if (!result.error) {
        self->applyIfCurrent(result, QStringLiteral("account-is-admin"));
      } else {
        const QString text = result.error->errorDescription();
        const bool keeping = self->m_isAccountAdmin;
        SupportLog::error(QStringLiteral("account-is-admin failed: %1 (keeping isAccountAdmin=%2)")
                              .arg(text, SupportLog::flag(keeping)));
        qlog(QStringLiteral("[Quillora Admin] account-is-admin failed: %1 (keeping isAccountAdmin=%2)")
                 .arg(text, SupportLog::flag(keeping)));
        qlog(QStringLiteral("[Quillora SignIn] account-is-admin=false"));
        self->scheduleAdminFlagRetry();
      }
    }
    if (done) done();
  });
}

void SupportAdminSession::applyIfCurrent(const CheckResult& result, const QString& source) {
  const std::optional<QString> current = m_tokens.currentAccessToken();
  if (current && !current->isEmpty() && *current != result.token) {
    // Another session (a new sign-in or account) took over while the check ran.
    SupportLog::info(source + QStringLiteral(" result dropped: the session changed while it ran"));
    return;
  }
  applyAdminResult(result.value, source);
}

void SupportAdminSession::runAdminCheck(CheckCompletion completion) {
  const std::optional<QString> token = m_tokens.currentAccessToken();
  if (!token || token->isEmpty()) {
    SupportLog::info(QStringLiteral("token present=false — not signed in"));
    completion({SupportAdminAPIError::message(QStringLiteral("Not signed in.")), false, {}});
    return;
  }
  if (m_fresh && m_fresh->token == *token && m_scheduler.monotonicMs() - m_fresh->atMs < kFreshResultMs) {
    SupportLog::info(QStringLiteral("admin check answered by the one just made"));
    const CheckResult answer{std::nullopt, m_fresh->value, *token};
    // Later, like every answer.
    QMetaObject::invokeMethod(this, [completion = std::move(completion), answer] { completion(answer); },
                              Qt::QueuedConnection);
    return;
  }
  const bool running = m_waiting.contains(*token);
  m_waiting[*token].append(std::move(completion));
  if (running) {
    SupportLog::info(QStringLiteral("admin check joins the one running"));
    return;
  }
  startAdminCheck(*token);
}

void SupportAdminSession::finishAdminCheck(const QString& token, const CheckResult& result) {
  if (!result.error) m_fresh = FreshAnswer{result.token, result.value, m_scheduler.monotonicMs()};
  const QList<CheckCompletion> waiting = m_waiting.take(token);
  for (const CheckCompletion& completion : waiting) completion(result);
}

void SupportAdminSession::startAdminCheck(const QString& token) {
  SupportLog::info(QStringLiteral("token present=true length=%1").arg(token.size()));
  QPointer<SupportAdminSession> self(this);
  const auto completion = [self, token](const CheckResult& result) {
    if (self) self->finishAdminCheck(token, result);
  };
  requestAccountIsAdmin(token, [self, completion](const CheckResult& first) {
    using Kind = SupportAdminAPIError::Kind;
    if (!self || !first.error ||
        (first.error->kind != Kind::unauthorized && first.error->kind != Kind::authenticatorRequired)) {
      completion(first);
      return;
    }
    SupportLog::info(QStringLiteral("admin check unauthorized — attempting access-token refresh"));
    self->m_auth.refreshSession([self, completion, first](const SupportAuthService::Result<bool>& renewal) {
      if (!self || renewal.error || !renewal.value) {
        completion(first);
        return;
      }
      const std::optional<QString> renewed = self->m_tokens.currentAccessToken();
      if (!renewed || renewed->isEmpty()) {
        completion(first);
        return;
      }
      SupportLog::info(QStringLiteral("token renewed — retrying admin check"));
      self->requestAccountIsAdmin(*renewed, completion);
    });
  });
}

void SupportAdminSession::requestAccountIsAdmin(const QString& accessToken, CheckCompletion completion) {
  const QUrl url = m_api.endpoint(QStringLiteral("api/account-is-admin"));
  SupportLog::info(QStringLiteral("request sent method=POST path=/api/account-is-admin"));
  SupportAdminAPI& api = m_api;
  api.send(url, "POST", accessToken, QJsonObject(),
           [&api, url, accessToken, completion](const SupportAdminAPI::Result& post) {
             auto finish = [accessToken, completion](const SupportAdminAPI::Result& reply) {
               if (reply.error) {
                 completion({reply.error, false, accessToken});
                 return;
               }
               CheckResult parsed = parseAdminReply(reply.body);
               parsed.token = accessToken;
               completion(parsed);
             };
             if (post.error && post.error->kind == SupportAdminAPIError::Kind::message &&
                 post.error->text == QLatin1String("method_not_allowed")) {
               SupportLog::info(QStringLiteral("request sent method=GET path=/api/account-is-admin (POST not allowed)"));
               api.send(url, "GET", accessToken, std::nullopt, finish);
               return;
             }
             finish(post);
           });
}

SupportAdminSession::CheckResult SupportAdminSession::parseAdminReply(const QByteArray& body) {
  const QJsonDocument document = QJsonDocument::fromJson(body);
  if (!document.isObject()) {
    const QString text = QStringLiteral("parsed admin value=nil (non-JSON body, %1 bytes)").arg(body.size());
    SupportLog::error(text);
    qlog(QStringLiteral("[Quillora Admin] ") + text);
    return {SupportAdminAPIError::message(QStringLiteral("Couldn't read the admin check reply.")), false, {}};
  }
  const std::optional<bool> value = adminValue(document.object());
  if (!value) {
    const QString text = QStringLiteral("parsed admin value=nil (missing admin key; keys=%1)")
                             .arg(SupportAdminAPI::replyKeysSummary(body));
    SupportLog::error(text);
    qlog(QStringLiteral("[Quillora Admin] ") + text);
    return {SupportAdminAPIError::message(QStringLiteral("Admin check reply was incomplete.")), false, {}};
  }
  SupportLog::info(QStringLiteral("parsed admin value=%1").arg(SupportLog::flag(*value)));
  qlog(QStringLiteral("[Quillora Admin] parsed admin value=%1").arg(SupportLog::flag(*value)));
  return {std::nullopt, *value, {}};
}

void SupportAdminSession::scheduleAdminFlagRetry() {
  const quint64 generation = ++m_retryGeneration;
  m_retryPending = true;
  QPointer<SupportAdminSession> self(this);
  m_scheduler.after(kFirstRetryDelayMs, [self, generation] {
    if (self) self->retryStep(generation, 0);
  }, this);
}

void SupportAdminSession::retryStep(quint64 generation, int attempt) {
  if (generation != m_retryGeneration || !signedIn()) {
    if (generation == m_retryGeneration) m_retryPending = false;
    return;
  }
  QPointer<SupportAdminSession> self(this);
  runAdminCheck([self, generation, attempt](const CheckResult& result) {
    if (!self || generation != self->m_retryGeneration) return;  // cancelled meanwhile
    if (!result.error) {
      self->m_retryPending = false;
      self->applyIfCurrent(result, QStringLiteral("account-is-admin retry"));
      return;
    }
    qlog(QStringLiteral("[Quillora Admin] account-is-admin retry failed: %1").arg(result.error->errorDescription()));
    qlog(QStringLiteral("[Quillora SignIn] account-is-admin=false"));
    if (attempt == 2) {
      self->m_retryPending = false;
      return;
    }
    const int next = attempt + 1;
    self->m_scheduler.after(kRetryDelaysMs[next], [self, generation, next] {
      if (self) self->retryStep(generation, next);
    }, self);
  });
}

void SupportAdminSession::applyAdminResult(bool value, const QString& source) {
  if (!signedIn()) {
    setFalseAndLog();
    return;
  }
  qlog(QStringLiteral("[Quillora SignIn] account-is-admin=%1").arg(SupportLog::flag(value)));
  const bool old = m_isAccountAdmin;
  setCachedIsAccountAdmin(value);
  publish(value);
  logAdminFlag();
  const std::optional<QString> token = m_tokens.currentAccessToken();
  const QString user = token ? userLabel(*token).value_or(QStringLiteral("unknown")) : QStringLiteral("unknown");
  SupportLog::info(QStringLiteral("%1 => %2 user=%3").arg(source, SupportLog::flag(value), user));
  qlog(QStringLiteral("[Quillora Admin] %1 => %2 user=%3").arg(source, SupportLog::flag(value), user));
  if (!old && value) {
    SupportLog::info(QStringLiteral("identified admin user=%1").arg(user));
    qlog(QStringLiteral("[Quillora Admin] identified admin user=%1").arg(user));
  } else if (old && !value) {
    SupportLog::info(QStringLiteral("admin role cleared user=%1").arg(user));
    qlog(QStringLiteral("[Quillora Admin] admin role cleared user=%1").arg(user));
  }
}

void SupportAdminSession::clearAdminOnSignOut() {
  m_fresh.reset();
  setFalseAndLog();
  if (m_closeAdminWindow) m_closeAdminWindow();
  SupportLog::info(QStringLiteral("cleared admin surface on account sign-out"));
}

std::optional<QString> SupportAdminSession::userLabel(const QString& accessToken) {
  return SupportJWT::subject(accessToken);
}
