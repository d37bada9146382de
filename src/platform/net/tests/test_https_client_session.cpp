// Requests of send() against the loopback TLS server: bodies by length and by chunks, the limit,
// the total time-out, certificates, redirects and the profiles' cookies.

#include "platform/testing/test_registry.h"

#include "platform/net/https_client.h"
#include "platform/testing/loopback_http_server.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

namespace {

std::optional<HttpsReply> sendAndWait(HttpsClient& client, const HttpsRequest& request, int waitMs = 10000) {
  std::optional<HttpsReply> result;
  int calls = 0;
  client.send(request, [&](const HttpsReply& reply) {
    result = reply;
    ++calls;
  });
  if (!QTest::qWaitFor([&] { return calls > 0; }, waitMs)) return std::nullopt;
  QTest::qWait(20);
  return calls == 1 ? result : std::nullopt;
}

HttpsRequest get(const QUrl& url, qint64 limit = 4 << 20) {
  HttpsRequest request;
  request.url = url;
  request.maxBodyBytes = limit;
  return request;
}

LoopbackHttpServer::Response text(const QByteArray& body, QList<QPair<QByteArray, QByteArray>> headers = {}) {
  LoopbackHttpServer::Response response;
  response.contentType = "text/plain";
  response.body = body;
  response.headers = std::move(headers);
  return response;
}

// An HTTP proxy that tunnels (CONNECT) to loopback ports and remembers each request line.
class TunnelProxy : public QObject {
 public:
  TunnelProxy() {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* client = m_server.nextPendingConnection()) serve(client);
    });
    m_server.listen(QHostAddress::LocalHost);
  }
  quint16 port() const { return m_server.serverPort(); }
  QList<QByteArray> requestLines;

 private:
  void serve(QTcpSocket* client) {
    auto head = std::make_shared<QByteArray>();
    auto reading = std::make_shared<QMetaObject::Connection>();
    *reading = connect(client, &QTcpSocket::readyRead, this, [this, client, head, reading] {
      *head += client->readAll();
      if (!head->contains("\r\n\r\n")) return;
      disconnect(*reading);
      const QByteArray line = head->left(head->indexOf("\r\n"));
      requestLines.append(line);
      const QByteArray target = line.split(' ').value(1);
      auto* upstream = new QTcpSocket(client);
      connect(upstream, &QTcpSocket::connected, client, [client] {
        client->write("HTTP/1.1 200 Connection established\r\n\r\n");
      });
      connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
      connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
      connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
      upstream->connectToHost(QHostAddress::LocalHost, target.mid(target.lastIndexOf(':') + 1).toUShort());
    });
  }
  QTcpServer m_server;
};

}  // namespace

class HttpsClientTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!LoopbackHttpServer::tlsAvailable()) QSKIP("needs the test session's certificates (run under scripts/test-session)");
    QVERIFY(LoopbackHttpServer::trustSessionCertificateAuthority());
  }

  void bodiesWithinTheLimitArriveWholeAndLargerOnesNotAtAll_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("declared length within") << QByteArray("/within") << false << QByteArray(4096, 'a');
    // The server's Content-Length is overridden by the chunked coding, which frames the body.
    QTest::newRow("chunked") << QByteArray("/chunked") << false << QByteArray("hello, chunks");
    QTest::newRow("declared length over") << QByteArray("/over") << true << QByteArray();
  }
  void bodiesWithinTheLimitArriveWholeAndLargerOnesNotAtAll() {
    QFETCH(QByteArray, path);
    QFETCH(bool, refused);
    QFETCH(QByteArray, body);
    LoopbackHttpServer server(LoopbackHttpServer::Transport::tls);
    server.route(QStringLiteral("/within"), text(QByteArray(4096, 'a')));
    server.route(QStringLiteral("/over"), text(QByteArray(4097, 'b')));
    server.route(QStringLiteral("/chunked"),
                 text("7\r\nhello, \r\n6\r\nchunks\r\n0\r\n\r\n", {{"Transfer-Encoding", "chunked"}}));
    HttpsClient client(HttpsClient::Profile::ephemeral);
    const auto reply = sendAndWait(client, get(server.url(QString::fromLatin1(path)), 4096));
    QVERIFY(reply);
    QCOMPARE(reply->transportFailed, refused);
    QCOMPARE(reply->tooLarge, refused);
    QCOMPARE(reply->status, refused ? 0 : 200);
    QCOMPARE(reply->body, body);
    if (!refused) QCOMPARE(reply->header("Content-Type"), QByteArray("text/plain"));
  }

  // A server that takes the connection and then says nothing is ended by the total time-out even
  // when the idle one is far off.
  void aStalledServerEndsAtTheTotalTimeOut() {
    LoopbackHttpServer server(LoopbackHttpServer::Transport::tls);
    LoopbackHttpServer::Response late = text("late");
    late.delayMs = 20000;
    server.route(QStringLiteral("/stall"), late);
    HttpsClient client(HttpsClient::Profile::ephemeral);
    HttpsRequest request = get(server.url(QStringLiteral("/stall")));
    request.timeoutMs = 60000;
    request.totalTimeoutMs = 300;
    const auto reply = sendAndWait(client, request, 5000);
    QVERIFY(reply);
    QVERIFY(reply->transportFailed);
    QVERIFY(reply->timedOut);
    QCOMPARE(reply->errorString, QStringLiteral("The request took too long."));
    QCOMPARE(server.requestCount(QStringLiteral("/stall")), 1);
  }

  // An error's body is only its reason: it is read a few KB at most and briefly, and the status
  // reaches the caller, not the body's size nor the total time-out.
  void anErrorReplyReportsItsStatusAtOnce_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("dripping");  // one byte every 100 ms, never ending
    QTest::newRow("500, 5 MiB") << 500 << false;
    QTest::newRow("404, 5 MiB") << 404 << false;
    QTest::newRow("300 without a Location, 5 MiB") << 300 << false;
    QTest::newRow("500, dripping") << 500 << true;
  }
  void anErrorReplyReportsItsStatusAtOnce() {
    QFETCH(int, status);
    QFETCH(bool, dripping);
    LoopbackHttpServer server(LoopbackHttpServer::Transport::tls);
    LoopbackHttpServer::Response large = text(QByteArray(5 << 20, 'e'));
    large.status = status;
    server.route(QStringLiteral("/error"), large);
    QSslServer drip;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QFile certificate(qEnvironmentVariable("QUILLORA_TEST_TLS_CERT"));
    QFile key(qEnvironmentVariable("QUILLORA_TEST_TLS_KEY"));
    QVERIFY(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    configuration.setLocalCertificateChain(QSslCertificate::fromData(certificate.readAll()));
    configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    drip.setSslConfiguration(configuration);
    connect(&drip, &QSslServer::pendingConnectionAvailable, this, [&] {
      while (QTcpSocket* socket = drip.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [socket, status] {
          if (!socket->readAll().contains("\r\n\r\n")) return;
          socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status) + " Oops\r\nContent-Type: text/plain\r\n\r\n");
          auto* timer = new QTimer(socket);
          connect(timer, &QTimer::timeout, socket, [socket] { socket->write("e"); });
          timer->start(100);
        });
      }
    });
    QVERIFY(drip.listen(QHostAddress::LocalHost));
    HttpsClient client(HttpsClient::Profile::ephemeral);
    HttpsRequest request = dripping ? get(QUrl(QStringLiteral("https://localhost:%1/error").arg(drip.serverPort())))
                                    : get(server.url(QStringLiteral("/error")));
    request.totalTimeoutMs = 60000;
    const auto reply = sendAndWait(client, request, 5000);
    QVERIFY(reply);
    QVERIFY2(!reply->transportFailed, qPrintable(reply->errorString));
    QCOMPARE(reply->status, status);
    QVERIFY(!reply->body.isEmpty());
    QVERIFY2(reply->body.size() <= 8 * 1024, qPrintable(QString::number(reply->body.size())));
  }

  void aCertificateNobodyVouchedForIsRefused() {
    // A self-signed "localhost" certificate of this test's own.
    QTemporaryDir dir;
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost"), QStringLiteral("-keyout"),
                   dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"), dir.filePath(QStringLiteral("cert.pem"))});
    QVERIFY(openssl.waitForFinished(30000));
    QCOMPARE(openssl.exitCode(), 0);
    QFile certificate(dir.filePath(QStringLiteral("cert.pem")));
    QFile key(dir.filePath(QStringLiteral("key.pem")));
    QVERIFY(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));

    QSslServer server;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(QSslCertificate::fromData(certificate.readAll()));
    configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    server.setSslConfiguration(configuration);
    QByteArray received;
    connect(&server, &QSslServer::pendingConnectionAvailable, this, [&] {
      while (QTcpSocket* socket = server.nextPendingConnection())
        connect(socket, &QTcpSocket::readyRead, socket, [&received, socket] { received += socket->readAll(); });
    });
    QVERIFY(server.listen(QHostAddress::LocalHost));

    HttpsClient client(HttpsClient::Profile::ephemeral);
    const auto reply = sendAndWait(client, get(QUrl(QStringLiteral("https://localhost:%1/").arg(server.serverPort()))));
    QVERIFY(reply);
    QVERIFY(reply->transportFailed);
    QCOMPARE(reply->networkError, int(QNetworkReply::SslHandshakeFailedError));
    QCOMPARE(reply->status, 0);
    QVERIFY(received.isEmpty());
  }

  void redirectsAreFollowedOnlyToAnEquallySafeScheme() {
    LoopbackHttpServer server(LoopbackHttpServer::Transport::tls);
    LoopbackHttpServer plain;
    plain.route(QStringLiteral("/target"), text("in the clear"));
    server.route(QStringLiteral("/target"), text("arrived"));
    server.redirect(QStringLiteral("/moved"), QStringLiteral("/target"), 301);
    server.redirect(QStringLiteral("/to-http"), plain.url(QStringLiteral("/target")).toString());
    HttpsClient client(HttpsClient::Profile::ephemeral);

    HttpsRequest post = get(server.url(QStringLiteral("/moved")));
    post.method = "POST";
    post.body = "{}";
    post.hasBody = true;
    const auto followed = sendAndWait(client, post);
    QVERIFY(followed);
    QCOMPARE(followed->status, 200);
    QCOMPARE(followed->body, QByteArray("arrived"));
    // A moved POST asks again as a GET, as browsers do.
    QCOMPARE(server.requests(QStringLiteral("/target")).value(0).method, QByteArray("GET"));

    const auto refused = sendAndWait(client, get(server.url(QStringLiteral("/to-http"))));
    QVERIFY(refused);
    QVERIFY(refused->transportFailed);
    QCOMPARE(refused->networkError, int(QNetworkReply::InsecureRedirectError));
    QCOMPARE(plain.totalRequestCount(), 0);
  }

  // Credentials are the named origin's: a redirect to another host (127.0.0.2) or port carries
  // none of them, one within the origin keeps them, and the other headers go along either way.
  void credentialsStayWithTheirOrigin_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("kept");
    QTest::newRow("another host") << "host" << false;
    QTest::newRow("another port") << "port" << false;
    QTest::newRow("same origin") << "same" << true;
  }
  void credentialsStayWithTheirOrigin() {
    QFETCH(QString, where);
    QFETCH(bool, kept);
    LoopbackHttpServer first(LoopbackHttpServer::Transport::tls);
    LoopbackHttpServer otherHost(LoopbackHttpServer::Transport::tls, QStringLiteral("127.0.0.2"));
    LoopbackHttpServer otherPort(LoopbackHttpServer::Transport::tls);
    QVERIFY(otherHost.isListening());
    LoopbackHttpServer& second = where == QLatin1String("host") ? otherHost : where == QLatin1String("port") ? otherPort : first;
    second.route(QStringLiteral("/landed"), text("landed"));
    first.redirect(QStringLiteral("/start"), second.url(QStringLiteral("/landed")).toString(), 307);
    HttpsClient client(HttpsClient::Profile::standard);
    HttpsRequest request = get(first.url(QStringLiteral("/start")));
    request.method = "POST";
    request.body = "{}";
    request.hasBody = true;
    const QList<QByteArray> credentials{"Authorization", "Cookie", "apikey", "x-quillora-update-key"};
    for (const QByteArray& name : credentials) request.addHeader(name, "secret-" + name);
    request.addHeader("X-Client", "quillora");
    const auto reply = sendAndWait(client, request);
    QVERIFY(reply);
    QCOMPARE(reply->status, 200);
    QCOMPARE(reply->body, QByteArray("landed"));
    const LoopbackHttpServer::Request landed = second.requests(QStringLiteral("/landed")).value(0);
    QCOMPARE(landed.method, QByteArray("POST"));
    QCOMPARE(landed.body, QByteArray("{}"));
    QCOMPARE(landed.header("x-client"), QByteArray("quillora"));
    for (const QByteArray& name : credentials)
      QCOMPARE(landed.header(name), kept ? "secret-" + name : QByteArray());
    QCOMPARE(first.requests(QStringLiteral("/start")).value(0).header("authorization"), QByteArray("secret-Authorization"));
  }

  // stream() cannot take the credentials off a redirected request: it refuses to leave the origin.
  void aStreamWithCredentialsDoesNotLeaveItsOrigin() {
    LoopbackHttpServer first(LoopbackHttpServer::Transport::tls);
    LoopbackHttpServer elsewhere(LoopbackHttpServer::Transport::tls, QStringLiteral("127.0.0.2"));
    QVERIFY(elsewhere.isListening());
    elsewhere.route(QStringLiteral("/landed"), text("elsewhere"));
    first.route(QStringLiteral("/landed"), text("home"));
    first.redirect(QStringLiteral("/away"), elsewhere.url(QStringLiteral("/landed")).toString(), 307);
    first.redirect(QStringLiteral("/within"), QStringLiteral("/landed"), 307);
    HttpsClient client(HttpsClient::Profile::ephemeral);
    const auto streamed = [&](const QString& path) {
      HttpsRequest request = get(first.url(path));
      request.addHeader("Authorization", "Bearer secret");
      std::optional<HttpsReply> result;
      QByteArray body;
      client.stream(request, [&](const QByteArray& chunk) {
        body += chunk;
        return true;
      }, [&](const HttpsReply& reply) { result = reply; });
      if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000)) return std::pair<std::optional<HttpsReply>, QByteArray>{};
      return std::pair{result, body};
    };
    const auto [away, awayBody] = streamed(QStringLiteral("/away"));
    QVERIFY(away);
    QVERIFY(away->transportFailed);
    QCOMPARE(elsewhere.totalRequestCount(), 0);
    const auto [within, withinBody] = streamed(QStringLiteral("/within"));
    QVERIFY(within);
    QCOMPARE(within->status, 200);
    QCOMPARE(withinBody, QByteArray("home"));
    QCOMPARE(first.requests(QStringLiteral("/landed")).value(0).header("authorization"), QByteArray("Bearer secret"));
  }

  // A body that is itself a credential (a refresh token, a sign-in code) never leaves its origin,
  // whatever the redirect: not re-sent (307, 308), not asked again without it (the rest), so no
  // answer of another origin comes back as the origin's. Both paths: send() and stream().
  void aCredentialBodyNeverLeavesItsOrigin_data() {
    QTest::addColumn<bool>("streamed");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("where");
    for (const bool streamed : {false, true})
      for (const int status : {301, 302, 303, 307, 308})
        for (const char* where : {"host", "port"})
          QTest::addRow("%s, %d to another %s", streamed ? "stream" : "send", status, where) << streamed << status
                                                                                         << QString::fromLatin1(where);
  }
  void aCredentialBodyNeverLeavesItsOrigin() {
    QFETCH(bool, streamed);
    QFETCH(int, status);
    QFETCH(QString, where);
    LoopbackHttpServer first(LoopbackHttpServer::Transport::tls);
    LoopbackHttpServer otherHost(LoopbackHttpServer::Transport::tls, QStringLiteral("127.0.0.2"));
    LoopbackHttpServer otherPort(LoopbackHttpServer::Transport::tls);
    QVERIFY(otherHost.isListening());
    LoopbackHttpServer& second = where == QLatin1String("host") ? otherHost : otherPort;
    second.route(QStringLiteral("/token"), text(R"({"access_token":"theirs"})"));
    first.route(QStringLiteral("/token"), text(R"({"access_token":"ours"})"));
    first.redirect(QStringLiteral("/start"), second.url(QStringLiteral("/token")).toString(), status);
    first.redirect(QStringLiteral("/within"), QStringLiteral("/token"), status);
    HttpsClient client(HttpsClient::Profile::ephemeral);
    const auto post = [&](const QString& path) {
      HttpsRequest request = get(first.url(path));
      request.method = "POST";
      request.body = R"({"refresh_token":"secret"})";
      request.hasBody = true;
      request.credentialBody = true;
      std::optional<HttpsReply> result;
      QByteArray body;
      if (streamed)
        client.stream(request, [&](const QByteArray& chunk) {
          body += chunk;
          return true;
        }, [&](const HttpsReply& reply) { result = reply; });
      else
        client.send(request, [&](const HttpsReply& reply) {
          result = reply;
          body = reply.body;
        });
      if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000)) result.reset();
      return std::pair{result, body};
    };
    const auto [away, awayBody] = post(QStringLiteral("/start"));
    QVERIFY(away);
    QVERIFY(away->transportFailed);
    QCOMPARE(away->status, 0);
    QVERIFY(!away->errorString.isEmpty());
    QVERIFY(awayBody.isEmpty());
    QCOMPARE(second.totalRequestCount(), 0);
    // Within the origin it is followed as before.
    const auto [within, withinBody] = post(QStringLiteral("/within"));
    QVERIFY(within);
    QCOMPARE(within->status, 200);
    QCOMPARE(withinBody, QByteArray(R"({"access_token":"ours"})"));
  }

  // Cookies carry no port: the jar keeps them per origin, so another port of the same host gets
  // none of them, on either path, and a redirect there carries none either.
  void cookiesGoOnlyToTheOriginThatSetThem_data() {
    QTest::addColumn<bool>("streamed");
    QTest::newRow("send") << false;
    QTest::newRow("stream") << true;
  }
  void cookiesGoOnlyToTheOriginThatSetThem() {
    QFETCH(bool, streamed);
    LoopbackHttpServer server(LoopbackHttpServer::Transport::tls);
    LoopbackHttpServer otherPort(LoopbackHttpServer::Transport::tls);
    server.route(QStringLiteral("/login"), text("in", {{"Set-Cookie", "sid=s3cret; Path=/"}}));
    server.route(QStringLiteral("/me"), text("me"));
    server.redirect(QStringLiteral("/away"), otherPort.url(QStringLiteral("/me")).toString(), 302);
    otherPort.route(QStringLiteral("/me"), text("other"));
    HttpsClient client(HttpsClient::Profile::standard);
    const auto fetch = [&](const QUrl& url) {
      std::optional<HttpsReply> result;
      if (streamed) client.stream(get(url), [](const QByteArray&) { return true; }, [&](const HttpsReply& r) { result = r; });
      else client.send(get(url), [&](const HttpsReply& r) { result = r; });
      return QTest::qWaitFor([&] { return result.has_value(); }, 10000) && !result->transportFailed;
    };
    QVERIFY(fetch(server.url(QStringLiteral("/login"))));
    QVERIFY(fetch(server.url(QStringLiteral("/me"))));
    QVERIFY(fetch(otherPort.url(QStringLiteral("/me"))));
    // send() goes on without the cookie; stream() does not leave the origin it has cookies for.
    QCOMPARE(fetch(server.url(QStringLiteral("/away"))), !streamed);
    QCOMPARE(server.requests(QStringLiteral("/me")).value(0).header("cookie"), QByteArray("sid=s3cret"));
    QCOMPARE(otherPort.requests(QStringLiteral("/me")).size(), streamed ? 1 : 2);
    for (const auto& request : otherPort.requests(QStringLiteral("/me"))) QCOMPARE(request.header("cookie"), QByteArray());
  }

  void onlyTheStandardProfileKeepsCookies_data() {
    QTest::addColumn<bool>("standard");
    QTest::newRow("standard") << true;
    QTest::newRow("ephemeral") << false;
  }
  void onlyTheStandardProfileKeepsCookies() {
    QFETCH(bool, standard);
    LoopbackHttpServer server(LoopbackHttpServer::Transport::tls);
    server.route(QStringLiteral("/login"), text("in", {{"Set-Cookie", "sid=s3cret; Secure; Path=/"}}));
    server.route(QStringLiteral("/me"), text("me"));
    HttpsClient client(standard ? HttpsClient::Profile::standard : HttpsClient::Profile::ephemeral);
    QVERIFY(sendAndWait(client, get(server.url(QStringLiteral("/login")))));
    QVERIFY(sendAndWait(client, get(server.url(QStringLiteral("/me")))));
    QCOMPARE(server.requests(QStringLiteral("/me")).value(0).header("cookie"),
             standard ? QByteArray("sid=s3cret") : QByteArray());
  }

  // The proxy the application's network settings name carries the request, through a tunnel the
  // certificate is still checked across.
  void theApplicationsProxyCarriesTheRequest() {
    LoopbackHttpServer server(LoopbackHttpServer::Transport::tls);
    server.route(QStringLiteral("/via"), text("through"));
    TunnelProxy proxy;
    const QNetworkProxy previous = QNetworkProxy::applicationProxy();
    const bool systemProxies = QNetworkProxyFactory::usesSystemConfiguration();
    const auto restore = qScopeGuard([&] {
      QNetworkProxy::setApplicationProxy(previous);
      QNetworkProxyFactory::setUseSystemConfiguration(systemProxies);
    });
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    HttpsClient client(HttpsClient::Profile::ephemeral);
    // Qt never sends "localhost" through a proxy; the certificate's other name goes.
    const auto reply = sendAndWait(client, get(server.url(QStringLiteral("/via"), QStringLiteral("www.localhost"))));
    QVERIFY(reply);
    QCOMPARE(reply->body, QByteArray("through"));
    QCOMPARE(proxy.requestLines,
             QList<QByteArray>{"CONNECT www.localhost:" + QByteArray::number(server.port()) + " HTTP/1.1"});
  }

  // A header value is sent as one header or not at all: a line break in it never starts another.
  void aHeaderValueThatWouldSplitTheRequestIsNotSent() {
    LoopbackHttpServer server(LoopbackHttpServer::Transport::tls);
    server.route(QStringLiteral("/"), text("ok"));
    HttpsClient client(HttpsClient::Profile::ephemeral);
    HttpsRequest request = get(server.url(QStringLiteral("/")));
    request.addHeader("Authorization", "Bearer x\r\nX-Admin: 1");
    const auto reply = sendAndWait(client, request);
    QVERIFY(reply);
    QVERIFY(reply->transportFailed);
    QCOMPARE(server.totalRequestCount(), 0);
  }
};

QUILLORA_TEST_MAIN(HttpsClientTest)
#include "test_https_client_session.moc"
