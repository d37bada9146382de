#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>

class HttpExchange;
class QNetworkCookieJar;

struct HttpsRequest {
  QUrl url;
  QByteArray method = "GET";
  QList<QPair<QByteArray, QByteArray>> headers;  // sent in this order
  QByteArray body;
  bool hasBody = false;
  // The longest silence (no byte in either direction) before the transfer fails.
  int timeoutMs = 60000;
  // The longest the whole request may take, however steadily data arrives; 0: no limit.
  int totalTimeoutMs = 120000;
  // send() only: a reply body larger than this ends the transfer as a transport failure
  // (`tooLarge`) as soon as the size is known or the data passes it; nothing more is held, and
  // a sender faster than that is held back rather than buffered.
  qint64 maxBodyBytes = 4 << 20;
  // The body carries a credential (a token, a sign-in code, a verifier). Such a request never
  // leaves its origin: a redirect to another one ends it as a transport failure, so neither the
  // body goes there nor does that origin's reply come back as if it were the one asked.
  bool credentialBody = false;
  void addHeader(const QByteArray& name, const QByteArray& value) { headers.append({name, value}); }
};

struct HttpsReply {
  // 0 when no HTTP reply arrived (then `transportFailed` is set and `errorString` says why).
  int status = 0;
  QByteArray body;
  QHash<QByteArray, QByteArray> headers;  // names lower-cased
  bool transportFailed = false;
  QString errorString;
  // Why a transfer failed: QNetworkReply::NetworkError (0 when none), and whether it was this
  // request's transfer time-out that ended it (Qt reports that as a cancellation).
  int networkError = 0;
  bool timedOut = false;
  bool tooLarge = false;  // the body passed the request's maxBodyBytes
  bool cutShort = false;  // the connection closed after the head, before the body was complete
  // The server's certificate could not be verified for the host asked for: why, in words ("it
  // is self-signed", "it is for other.example"); empty when that was not the failure.
  QString certificateProblem;
  QString certificateHost;  // whose certificate that was: a redirect's target may be another host
  QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
  bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
};

// HTTPS requests with the profile a caller needs:
// - ephemeral: cookies neither sent nor stored, always from the network, no cache;
// - standard: an in-memory cookie jar for the run, each cookie sent only to the origin that set it
//   (OriginCookieJar).
// Both: an idle and a total time-out per request, a cap on the size of a reply held in memory,
// and redirects only to an equally safe scheme. Both read their reply over a connection of its
// own through a bounded buffer (HttpExchange); stream() hands a body to the sink as it comes.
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

  // For bodies too large to hold: a successful (2xx) reply's body goes to `sink` chunk by chunk
  // as it arrives, and the completion's reply carries status and headers but no body (the body of
  // any other status is dropped: the reply ends as soon as its status is known, so an endless
  // error body is never read). When the sink returns false the transfer stops and completes as
  // a transport failure. A request that carries credentials (HttpExchange::isCredentialHeader, or
  // credentialBody) follows redirects within its origin only; one to elsewhere ends it as a
  // transport failure.
  // Returns an id for cancel().
  using DataSink = std::function<bool(const QByteArray& chunk)>;
  quint64 stream(const HttpsRequest& request, DataSink sink, Completion completion);
  // Stops a request of stream(); it completes (once) as a cancelled transport failure. Unknown or
  // finished ids are ignored.
  void cancel(quint64 id);
  // Holds back a request of stream(): while paused the sink gets nothing and the transfer stops
  // once the reply's buffer is full (what is left when the reply ends still reaches the sink).
  // For a sink that hands its chunks to slower work. Unknown or finished ids are ignored.
  void setPaused(quint64 id, bool paused);

  // Sends on a worker thread with a manager of its own and waits on a semaphore at most
  // `maxWaitMs`; the reply is not read. A request still running then finishes or is dropped with
  // the process. For the few requests that must leave before the interface thread goes on.
  static void sendAndWait(const HttpsRequest& request, int maxWaitMs, Profile profile = Profile::ephemeral);

 private:
  Profile m_profile;
  QNetworkCookieJar* m_cookies;
  QHash<quint64, HttpExchange*> m_streams;
  QHash<HttpExchange*, Completion> m_exchanges;  // send()
  quint64 m_nextStreamId = 1;
};
