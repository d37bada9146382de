#include "support/backend/support_live_chat_model.h"

#include "platform/foundation/scheduler.h"
#include "platform/net/https_client.h"
#include "support/backend/support_connectivity.h"
#include "support/backend/support_service_configuration.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

const QString SupportLiveChatModel::kGenericFailure = QStringLiteral("Something went wrong. Please try again.");

std::optional<SupportChatStateEnvelope> SupportChatStateEnvelope::decode(const QByteArray& body) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  SupportChatStateEnvelope envelope;
  const QJsonValue availability = object.value(QStringLiteral("availability"));
  const QJsonValue hidden = object.value(QStringLiteral("hidden"));
  const QJsonValue message = object.value(QStringLiteral("error"));
  // A member of another type fails the whole reply, as a typed decoder would; null is absent.
  if (!(availability.isString() || availability.isNull() || availability.isUndefined())) return std::nullopt;
  if (!(hidden.isBool() || hidden.isNull() || hidden.isUndefined())) return std::nullopt;
  if (!(message.isString() || message.isNull() || message.isUndefined())) return std::nullopt;
  if (availability.isString()) envelope.availability = availability.toString();
  if (hidden.isBool()) envelope.hidden = hidden.toBool();
  if (message.isString()) envelope.error = message.toString();
  return envelope;
}

QByteArray SupportChatStateEnvelope::encode() const {
  QJsonObject object;
  if (availability) object.insert(QStringLiteral("availability"), *availability);
  if (hidden) object.insert(QStringLiteral("hidden"), *hidden);
  if (error) object.insert(QStringLiteral("error"), *error);
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

SupportLiveChatModel::SupportLiveChatModel(const SupportServiceConfiguration& configuration, HttpsClient& client,
                                           Scheduler& scheduler, DisconnectedProbe isDisconnected, QObject* parent)
    : QObject(parent),
      m_configuration(configuration),
      m_client(client),
      m_scheduler(scheduler),
      m_isDisconnected(std::move(isDisconnected)) {}

SupportLiveChatModel& SupportLiveChatModel::shared() {
  static SupportLiveChatModel* model = new SupportLiveChatModel(
      SupportServiceConfiguration::shared(), HttpsClient::standard(), Scheduler::main(),
      [](std::function<void(bool)> done) { SupportConnectivity::isDisconnected(std::move(done)); },
      QCoreApplication::instance());
  return *model;
}

QString SupportLiveChatModel::windowTitle() const {
  return m_availability == SupportLiveChatAvailability::online || m_availability == SupportLiveChatAvailability::offline
             ? QStringLiteral("Live Chat")
             : QString();
}

void SupportLiveChatModel::setWatched(QObject* watcher, bool watching) {
  if (!watcher) return;
  const bool was = isWatched();
  if (watching) {
    if (!m_watchers.contains(watcher))
      connect(watcher, &QObject::destroyed, this, [this, watcher] { setWatched(watcher, false); });
    m_watchers.insert(watcher);
  } else {
    if (m_watchers.remove(watcher)) disconnect(watcher, &QObject::destroyed, this, nullptr);
  }
  if (was == isWatched()) return;
  ++m_pollGeneration;
  if (isWatched()) refresh();
}

void SupportLiveChatModel::scheduleTick() {
  if (!isWatched()) return;
  const quint64 generation = m_pollGeneration;
  QPointer<SupportLiveChatModel> self(this);
  m_scheduler.after(kPollIntervalMs, [self, generation] {
    if (self) self->tick(generation);
  }, this);
}

void SupportLiveChatModel::tick(quint64 generation) {
  if (generation != m_pollGeneration) return;
  refresh();
}

void SupportLiveChatModel::refresh() {
  if (m_inFlight) return;
  m_inFlight = true;
  ++m_pollGeneration;  // the next tick follows this answer
  QPointer<SupportLiveChatModel> self(this);
  fetchState([self](const FetchResult& result) {
    if (!self) return;
    self->m_inFlight = false;
    self->scheduleTick();
    if (!result.error) {
      self->apply(result.envelope.availability, result.envelope.hidden);
      return;
    }
    if (!self->m_isDisconnected) {
      self->m_availability = SupportLiveChatAvailability::suppressed;
      emit self->availabilityChanged();
      return;
    }
    self->m_isDisconnected([self](bool disconnected) {
      if (!self) return;
      self->m_availability = disconnected ? SupportLiveChatAvailability::unknown : SupportLiveChatAvailability::suppressed;
      emit self->availabilityChanged();
    });
  });
}

void SupportLiveChatModel::fetchState(std::function<void(const FetchResult&)> completion) {
  HttpsRequest request;
  request.url = m_configuration.origin();
  request.url.setPath(QStringLiteral("/api/live-chat/state"));
  request.method = "POST";
  const QByteArray origin = m_configuration.originText().toUtf8();
  request.addHeader("Content-Type", "application/json");
  request.addHeader("Accept", "application/json");
  request.addHeader("Origin", origin);
  request.addHeader("Referer", origin + '/');
  request.body = "{}";
  request.hasBody = true;
  request.timeoutMs = 60000;
  request.totalTimeoutMs = 60000;
  request.maxBodyBytes = 64 * 1024;
  m_client.send(request, [completion = std::move(completion)](const HttpsReply& reply) {
    FetchResult result;
    if (reply.transportFailed) {
      result.error = SupportLiveChatError{reply.errorString};
      completion(result);
      return;
    }
    const bool success = reply.status >= 200 && reply.status <= 299;
    const std::optional<SupportChatStateEnvelope> envelope = SupportChatStateEnvelope::decode(reply.body);
    if (success) {
      if (envelope) result.envelope = *envelope;
    } else {
      result.error = SupportLiveChatError{envelope && envelope->error ? *envelope->error : kGenericFailure};
    }
    completion(result);
  });
}

void SupportLiveChatModel::apply(const std::optional<QString>& availability, const std::optional<bool>& hidden) {
  if (hidden.value_or(false)) {
    m_availability = SupportLiveChatAvailability::suppressed;
  } else if (!availability) {
    return;
  } else if (*availability == QLatin1String("available")) {
    m_availability = SupportLiveChatAvailability::online;
  } else if (*availability == QLatin1String("offline")) {
    m_availability = SupportLiveChatAvailability::offline;
  } else {
    m_availability = SupportLiveChatAvailability::suppressed;
  }
  emit availabilityChanged();
}
