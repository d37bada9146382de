#pragma once

#include <QByteArray>
#include <QObject>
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

// Whether the web service offers live chat now, asked every 4 seconds from the first use for the
// life of the process. A failed request asks the connectivity check whether the network is gone
// (`unknown`) or the service is failing (`suppressed`). Interface thread only.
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

  // Starts polling and one refresh at once (queued), as the shared model does.
  SupportLiveChatModel(const SupportServiceConfiguration& configuration, HttpsClient& client, Scheduler& scheduler,
                       DisconnectedProbe isDisconnected, QObject* parent = nullptr);
  static SupportLiveChatModel& shared();

  SupportLiveChatAvailability availability() const { return m_availability; }
  // "Live Chat" while the chat is online or offline, else empty.
  QString windowTitle() const;

  void startPolling();
  void refresh();
  void fetchState(std::function<void(const FetchResult&)> completion);
  void apply(const std::optional<QString>& availability, const std::optional<bool>& hidden);

 signals:
  // Written, changed or not.
  void availabilityChanged();

 private:
  void tick();

  const SupportServiceConfiguration& m_configuration;
  HttpsClient& m_client;
  Scheduler& m_scheduler;
  DisconnectedProbe m_isDisconnected;
  SupportLiveChatAvailability m_availability = SupportLiveChatAvailability::suppressed;
  bool m_polling = false;
};
