#include "support/account/support_sign_in.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/net/https_client.h"
#include "support/account/support_account_model.h"
#include "support/backend/support_service_configuration.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QUrlQuery>

#include <cerrno>
#include <sys/random.h>

const QString SupportSignIn::kFailureMessage = QStringLiteral("Couldn't finish signing in. Please try again.");
const QString SupportSignIn::kCallbackCharacters =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");

namespace {

QString base64URL(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

SupportAPIError signInFailure(std::optional<int> status = std::nullopt) {
  return SupportAPIError::of(QStringLiteral("Please try again."), QStringLiteral("Couldn't sign in"), status);
}

}  // namespace

SupportSignIn::SupportSignIn(SupportServiceConfiguration& configuration, HttpsClient& exchangeSession,
                             SupportAccountModel& account, Scheduler& scheduler, RandomSource random, QObject* parent)
    : QObject(parent),
      m_configuration(configuration),
      m_exchangeSession(exchangeSession),
      m_account(account),
      m_scheduler(scheduler),
      m_random(random ? std::move(random) : RandomSource(&SupportSignIn::systemRandom)) {}

SupportSignIn& SupportSignIn::shared() {
  // The exchange goes through the ephemeral client: no cookies either way, always from the network.
  static SupportSignIn* signIn = new SupportSignIn(SupportServiceConfiguration::shared(), HttpsClient::ephemeral(),
                                                   SupportAccountModel::shared(), Scheduler::main(), {},
                                                   QCoreApplication::instance());
  return *signIn;
}

bool SupportSignIn::systemRandom(char* data, qsizetype size) {
  qsizetype filled = 0;
  while (filled < size) {
    const ssize_t got = ::getrandom(data + filled, size_t(size - filled), 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += got;
  }
  return true;
}

std::optional<QString> SupportSignIn::randomURLSafeString(int byteCount, const RandomSource& random) {
  QByteArray bytes(byteCount, '\0');
  // A verifier or state from a general generator could be guessed: without the secure source
  // there is no sign-in.
  if (!random || !random(bytes.data(), bytes.size())) return std::nullopt;
  return base64URL(bytes);
}

QString SupportSignIn::codeChallenge(const QString& verifier) {
  return base64URL(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QUrl SupportSignIn::signInURL(const QUrl& origin, const QString& codeVerifier, const QString& state) {
  QUrl url = origin;
  url.setPath(QStringLiteral("/app-sign-in"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge(codeVerifier));
  query.addQueryItem(QStringLiteral("state"), state);
  url.setQuery(query);
  return url;
}

void SupportSignIn::cancelMissingCodeCheck() { m_missingCodeTask = 0; }

std::optional<QUrl> SupportSignIn::beginSignIn() {
  cancelMissingCodeCheck();
  const std::optional<QString> verifier = randomURLSafeString(32, m_random);
  const std::optional<QString> state = verifier ? randomURLSafeString(16, m_random) : std::nullopt;
  m_callbackReceived = false;
  m_signInFinished = false;
  if (!verifier || !state) {
    qlog(QStringLiteral("[Quillora SignIn] secure random source failed"));
    failSignIn(kFailureMessage);
    return std::nullopt;
  }
  m_pendingCodeVerifier = verifier;
  m_pendingState = state;
  armAttemptTimeout();
  return signInURL(m_configuration.origin(), *verifier, *state);
}

void SupportSignIn::armAttemptTimeout() {
  const quint64 attempt = ++m_attempt;
  QPointer<SupportSignIn> self(this);
  m_scheduler.after(kAttemptTimeoutMs, [self, attempt] {
    if (!self || self->m_attempt != attempt || self->m_callbackReceived || self->m_signInFinished) return;
    if (!self->hasPendingSignIn()) return;
    qlog(QStringLiteral("[Quillora SignIn] attempt timed out"));
    self->m_pendingCodeVerifier.reset();
    self->m_pendingState.reset();
    self->m_account.setBusy(false);
  }, this);
}

std::optional<QString> SupportSignIn::callbackState(const QUrl& url) {
  for (const QString& part : {url.query(QUrl::FullyEncoded), url.fragment(QUrl::FullyEncoded)}) {
    if (part.isEmpty()) continue;
    const QUrlQuery query(part);
    if (query.hasQueryItem(QStringLiteral("state"))) return query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
  }
  return std::nullopt;
}

bool SupportSignIn::isOwnReturn(const QUrl& url) const {
  // Without a pending attempt there is nothing to wait for: the exchange step says so.
  if (!m_pendingState) return true;
  if (callbackState(url) == m_pendingState) return true;
  qlog(QStringLiteral("[Quillora SignIn] ignored a return for another attempt (state mismatch); still waiting"));
  return false;
}

void SupportSignIn::handleSignInReturn(const QUrl& url) {
  if (!parseCallback(url)) return;
  if (m_callbackReceived || m_signInFinished) return;
  if (!isOwnReturn(url)) return;
  m_callbackReceived = true;
  QPointer<SupportSignIn> self(this);
  m_scheduler.async([self, url] {
    if (self) self->handleCallback(url);
  });
}

void SupportSignIn::handleOpenURL(const QUrl& url) {
  if (url.scheme().isEmpty() || url.scheme().toLower() != QLatin1String("quillora")) return;
  if (m_callbackReceived || m_signInFinished) return;
  if (!isOwnReturn(url)) return;
  m_callbackReceived = true;
  handleCallback(url);
}

void SupportSignIn::discardPendingSignIn() {
  if (m_callbackReceived || m_signInFinished) return;
  m_pendingCodeVerifier.reset();
  m_pendingState.reset();
}

void SupportSignIn::handleCallback(const QUrl& url) {
  if (m_signInFinished) return;
  // The address itself carries the code and state: only its query's names are logged.
  qlog(QStringLiteral("[Quillora SignIn] callback url=yes keys=%1 sessionError=none").arg(queryKeysDescription(url)));
  if (const auto pair = parseCallback(url)) {
    startExchange(pair->first, pair->second);
    return;
  }
  scheduleMissingCodeCheck();
}

std::optional<std::pair<QString, QString>> SupportSignIn::parseCallback(const QUrl& url) {
  QStringList candidates;
  const QString absolute = url.toString(QUrl::FullyEncoded);
  if (!absolute.isEmpty()) candidates << absolute;
  if (url.hasQuery()) candidates << url.query(QUrl::FullyEncoded);
  if (url.hasFragment()) candidates << url.fragment(QUrl::FullyEncoded);
  for (const QString& candidate : candidates)
    if (auto pair = parseCallbackQuery(candidate)) return pair;
  return std::nullopt;
}

std::optional<std::pair<QString, QString>> SupportSignIn::parseCallbackQuery(const QString& text) {
  // A bare query is read through a placeholder address that is never contacted.
  const QUrl url = text.contains(QLatin1String("://")) ? QUrl(text, QUrl::StrictMode)
                                                       : QUrl(QStringLiteral("https://callback.invalid/?") + text, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  const QUrlQuery query(url);
  const auto first = [&query](const QString& name) {
    for (const auto& item : query.queryItems(QUrl::FullyDecoded))
      if (item.first == name) return item.second;
    return QString();
  };
  const QString code = first(QStringLiteral("code"));
  const QString state = first(QStringLiteral("state"));
  const auto usable = [](const QString& value) {
    return value.size() >= 16 && value.size() <= 128 && !containsDisallowedCharacter(value);
  };
  if (!usable(code) || !usable(state)) return std::nullopt;
  return std::make_pair(code, state);
}

bool SupportSignIn::containsDisallowedCharacter(const QString& text) {
  for (const QChar c : text)
    if (!kCallbackCharacters.contains(c)) return true;
  return false;
}

QString SupportSignIn::queryKeysDescription(const QUrl& url) {
  if (!url.isValid() || !url.hasQuery()) return QStringLiteral("none");
  QStringList names;
  for (const auto& item : QUrlQuery(url).queryItems()) names << item.first;
  return names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1Char(','));
}

void SupportSignIn::startExchange(const QString& code, const QString& state) {
  if (m_signInFinished) return;
  cancelMissingCodeCheck();
  if (!m_pendingCodeVerifier || !m_pendingState) {
    qlog(QStringLiteral("[Quillora SignIn] callback without pending verifier"));
    failSignIn(kFailureMessage);
    return;
  }
  if (state != *m_pendingState) {
    qlog(QStringLiteral("[Quillora SignIn] state mismatch"));
    failSignIn(kFailureMessage);
    return;
  }
  m_signInFinished = true;
  const QString verifier = *std::exchange(m_pendingCodeVerifier, std::nullopt);
  m_pendingState.reset();
  QPointer<SupportSignIn> self(this);
  exchangeCode(code, verifier, state, [self](const ExchangeResult& result) {
    if (!self) return;
    if (!result.error) {
      self->m_account.completeSignIn(result.token.access, result.token.refresh, result.token.email);
      return;
    }
    if (!result.error->transport)
      qlog(QStringLiteral("[Quillora SignIn] exchange failed status=%1").arg(result.error->status.value_or(-1)));
    else
      qlog(QStringLiteral("[Quillora SignIn] exchange failed"));
    self->m_account.setBusy(false);
    self->m_account.setErrorText(kFailureMessage);
  });
}

void SupportSignIn::exchangeCode(const QString& code, const QString& codeVerifier, const QString& state,
                                 ExchangeCompletion completion) {
  QUrl url = m_configuration.origin();
  if (!url.isValid() || url.scheme() != QLatin1String("https")) {
    completion({signInFailure(), {}});
    return;
  }
  url.setPath(QStringLiteral("/api/mac-auth-exchange"));
  HttpsRequest request;
  request.url = url;
  request.method = "POST";
  request.timeoutMs = 60000;
  request.addHeader("Content-Type", "application/json");
  request.addHeader("Accept", "application/json");
  request.body = QJsonDocument(QJsonObject{{QStringLiteral("code"), code},
                                           {QStringLiteral("code_verifier"), codeVerifier},
                                           {QStringLiteral("state"), state}})
                     .toJson(QJsonDocument::Compact);
  request.hasBody = true;
  request.credentialBody = true;
  const QString path = url.path();
  m_exchangeSession.send(request, [completion = std::move(completion), path](const HttpsReply& reply) {
    if (reply.transportFailed) {
      completion({SupportAPIError::transportFailure(reply.errorString), {}});
      return;
    }
    qlog(QStringLiteral("[Quillora SignIn] exchange status=%1 path=%2").arg(reply.status).arg(path));
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    if (reply.status < 200 || reply.status > 299) {
      const QJsonValue error = document.object().value(QStringLiteral("error"));
      // A server's text reaches the log only when short and free of anything token-shaped.
      if (document.isObject() && error.isString() && error.toString().size() < 120 &&
          !error.toString().contains(QLatin1String("eyJ")))
        qlog(QStringLiteral("[Quillora SignIn] exchange error=%1").arg(error.toString()));
      completion({signInFailure(reply.status), {}});
      return;
    }
    const QJsonObject body = document.object();
    const QJsonValue access = body.value(QStringLiteral("access_token"));
    if (!document.isObject() || !access.isString() || access.toString().isEmpty()) {
      completion({signInFailure(), {}});
      return;
    }
    Token token;
    token.access = access.toString();
    if (const QJsonValue refresh = body.value(QStringLiteral("refresh_token")); refresh.isString())
      token.refresh = refresh.toString();
    if (const QJsonValue email = body.value(QStringLiteral("email")); email.isString() && !email.toString().isEmpty())
      token.email = email.toString();
    completion({std::nullopt, token});
  });
}

void SupportSignIn::failSignIn(const QString& message) {
  m_signInFinished = true;
  cancelMissingCodeCheck();
  m_pendingCodeVerifier.reset();
  m_pendingState.reset();
  m_account.setBusy(false);
  m_account.setErrorText(message);
}

void SupportSignIn::scheduleMissingCodeCheck() {
  const quint64 task = ++m_nextTask;
  m_missingCodeTask = task;
  QPointer<SupportSignIn> self(this);
  m_scheduler.after(kMissingCodeDelayMs, [self, task] {
    if (!self || self->m_missingCodeTask != task) return;
    self->m_missingCodeTask = 0;
    if (self->m_signInFinished) return;
    qlog(QStringLiteral("[Quillora SignIn] callback missing code"));
    self->m_pendingCodeVerifier.reset();
    self->m_pendingState.reset();
    self->m_account.setBusy(false);
  }, this);
}
