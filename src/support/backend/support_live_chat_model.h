#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class HttpsClient;
class Scheduler;
class SupportServiceConfiguration;

enum class SupportLiveChatAvailability { unknown, suppressed, online, offline };

// The live-chat state reply: every member optional, others ignored.
struct SupportChatStateEnvelope {
  std::optional<QString> availability;
  std::optional<bool> hidden;
  std::optional<QString> error;

  // None when `body` is not a JSON object (a member of the wrong type counts as absent).
  static std::optional<SupportChatStateEnvelope> decode(const QByteArray& body);
  QByteArray encode() const;
};

struct SupportLiveChatError {
  QString message;
  QString errorDescription() const { return message; }
};

// Whether the web service offers live chat now, asked every 4 seconds while something that shows
// the chat is on screen (setWatched), and never otherwise: the application stays off the network
// while nobody looks. One request at a time: the next is asked 4 seconds after the last answer, so
// a slow service is never asked twice at once. A failed request asks the connectivity check
// whether the network is gone (`unknown`) or the service is failing (`suppressed`). Interface
// thread only.
class SupportLiveChatModel final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPollIntervalMs = 4000;
  static const QString kGenericFailure;  // "Something went wrong. Please try again."

  struct FetchResult {
    std::optional<SupportLiveChatError> error;
    SupportChatStateEnvelope envelope;
  };
  using DisconnectedProbe = std::function<void(std::function<void(bool)>)>;

  // Asks nothing until a watcher appears.
  SupportLiveChatModel(const SupportServiceConfiguration& configuration, HttpsClient& client, Scheduler& scheduler,
                       DisconnectedProbe isDisconnected, QObject* parent = nullptr);
  static SupportLiveChatModel& shared();

  SupportLiveChatAvailability availability() const { return m_availability; }
  // "Live Chat" while the chat is online or offline, else empty.
  QString windowTitle() const;

  // `watcher` shows the chat's availability now (true) or no longer (false); a watcher that goes
  // away stops watching. The first watcher asks at once and then every 4 seconds; when the last
  // one stops, no further request is made.
  void setWatched(QObject* watcher, bool watching);
  bool isWatched() const { return !m_watchers.isEmpty(); }
  bool isRequestRunning() const { return m_inFlight; }
  // One request now, unless one is running already.
  void refresh();
  void fetchState(std::function<void(const FetchResult&)> completion);
  void apply(const std::optional<QString>& availability, const std::optional<bool>& hidden);

 signals:
  // Written, changed or not.
  void availabilityChanged();

 private:
  void tick(quint64 generation);
  void scheduleTick();

  const SupportServiceConfiguration& m_configuration;
  HttpsClient& m_client;
  Scheduler& m_scheduler;
  DisconnectedProbe m_isDisconnected;
  SupportLiveChatAvailability m_availability = SupportLiveChatAvailability::suppressed;
  QSet<QObject*> m_watchers;
  bool m_inFlight = false;
  quint64 m_pollGeneration = 0;  // a change of watching drops the pending tick
};
