#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

struct HttpsRequest {
  QUrl url;
  QByteArray method = "GET";
  QList<QPair<QByteArray, QByteArray>> headers;  // sent in this order
  QByteArray body;
  bool hasBody = false;
  int timeoutMs = 60000;
  void addHeader(const QByteArray& name, const QByteArray& value) { headers.append({name, value}); }
};

struct HttpsReply {
  // 0 when no HTTP reply arrived (then `transportFailed` is set and `errorString` says why).
  int status = 0;
  QByteArray body;
  QHash<QByteArray, QByteArray> headers;  // names lower-cased
  bool transportFailed = false;
  QString errorString;
  QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
  bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
};

// HTTPS requests over QNetworkAccessManager with the profile a caller needs:
// - ephemeral: cookies neither sent nor stored, always from the network, no cache;
// - standard: the default cache policy and an in-memory cookie jar for the run.
// Both: a transfer time-out per request and redirects only to an equally safe scheme.
// Certificates are verified; a client may add CAs through the process-wide default
// configuration. The completion runs exactly once on the client's thread, also when the client
// goes away first (then as a transport failure).
class HttpsClient final : public QObject {
  Q_OBJECT
 public:
  enum class Profile { ephemeral, standard };
  using Completion = std::function<void(const HttpsReply&)>;

  explicit HttpsClient(Profile profile, QObject* parent = nullptr);
  ~HttpsClient() override;

  // Shared clients of the interface thread, created on first use.
  static HttpsClient& ephemeral();
  static HttpsClient& standard();

  Profile profile() const { return m_profile; }
  void send(const HttpsRequest& request, Completion completion);

  // Sends on a worker thread with a manager of its own and waits on a semaphore at most
  // `maxWaitMs`; the reply is not read. A request still running then finishes or is dropped with
  // the process. For the few requests that must leave before the interface thread goes on.
  static void sendAndWait(const HttpsRequest& request, int maxWaitMs, Profile profile = Profile::ephemeral);

 private:
  QNetworkReply* start(const HttpsRequest& request);
  static HttpsReply replyFrom(QNetworkReply* reply);

  Profile m_profile;
  QNetworkAccessManager* m_manager;
  QHash<QNetworkReply*, Completion> m_pending;
};
