// Replies as they come off the wire, whole and a byte at a time: how each framing ends, what is
// kept, and what is refused before it is held.

#include "platform/testing/test_registry.h"

#include "platform/net/http_reply_parser.h"

#include <QtTest>

using State = HttpReplyParser::State;
Q_DECLARE_METATYPE(HttpReplyParser::State)

namespace {
const QByteArray kOk = "HTTP/1.1 200 OK\r\n";
}  // namespace

class HttpReplyParserTest : public QObject {
  Q_OBJECT

 private slots:
  void replies_data() {
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<bool>("closed");  // the server closes after sending `wire`
    QTest::addColumn<bool>("headRequest");
    QTest::addColumn<State>("state");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");  // limit: 16 bytes
    QTest::newRow("declared length, more sent after it")
        << kOk + "Content-Length: 5\r\n\r\nhelloEXTRA" << false << false << State::complete << 200 << QByteArray("hello");
    QTest::newRow("chunked, with an extension and a trailer")
        << kOk + "Transfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\nA\r\n, world!!!\r\n0\r\nX-Sum: 1\r\n\r\n" << false
        << false << State::complete << 200 << QByteArray("hello, world!!!");
    QTest::newRow("chunked wins over a length")
        << kOk + "Content-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n\r\n" << false << false
        << State::complete << 200 << QByteArray("hi");
    QTest::newRow("until the connection closes") << kOk + "\r\nall of it" << true << false << State::complete << 200
                                                 << QByteArray("all of it");
    QTest::newRow("an interim reply first")
        << "HTTP/1.1 100 Continue\r\n\r\n" + kOk + "Content-Length: 2\r\n\r\nok" << false << false << State::complete
        << 200 << QByteArray("ok");
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\nContent-Length: 4\r\n\r\n") << false << false
                                << State::complete << 204 << QByteArray();
    QTest::newRow("HEAD") << kOk + "Content-Length: 400\r\n\r\n" << false << true << State::complete << 200 << QByteArray();
    QTest::newRow("error status keeps its body")
        << QByteArray("HTTP/1.0 503 Busy\r\nContent-Length: 4\r\n\r\nbusy") << false << false << State::complete << 503
        << QByteArray("busy");
    // An error's body is only its reason: what passes the limit is left unread, and the status stands.
    QTest::newRow("error status declared past the limit")
        << QByteArray("HTTP/1.1 500 Oops\r\nContent-Length: 4194304\r\n\r\n") + QByteArray(40, 'e') << false << false
        << State::complete << 500 << QByteArray(16, 'e');
    QTest::newRow("error status, chunks past the limit")
        << QByteArray("HTTP/1.1 502 Bad\r\nTransfer-Encoding: chunked\r\n\r\n20\r\n") + QByteArray(32, 'e') << false
        << false << State::complete << 502 << QByteArray(16, 'e');
    QTest::newRow("redirect, endless body")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n") + QByteArray(40, 'r') << false << false
        << State::complete << 302 << QByteArray(16, 'r');

    QTest::newRow("declared over the limit") << kOk + "Content-Length: 17\r\n\r\n" << false << false << State::tooLarge
                                             << 200 << QByteArray();
    QTest::newRow("a chunk over the limit") << kOk + "Transfer-Encoding: chunked\r\n\r\n11\r\n" << false << false
                                            << State::tooLarge << 200 << QByteArray();
    QTest::newRow("chunks adding up past the limit")
        << kOk + "Transfer-Encoding: chunked\r\n\r\n9\r\n123456789\r\n9\r\n123456789\r\n" << false << false
        << State::tooLarge << 200 << QByteArray();
    QTest::newRow("undeclared past the limit") << kOk + "\r\n" + QByteArray(17, 'x') << false << false
                                               << State::tooLarge << 200 << QByteArray();

    QTest::newRow("length cut short") << kOk + "Content-Length: 9\r\n\r\nhalf" << true << false << State::cutShort
                                      << 200 << QByteArray();
    QTest::newRow("chunks cut short") << kOk + "Transfer-Encoding: chunked\r\n\r\n5\r\nhel" << true << false
                                      << State::cutShort << 200 << QByteArray();
    QTest::newRow("head cut short") << kOk + "Content-Le" << true << false << State::cutShort << 0 << QByteArray();
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << false << false << State::malformed << 0
                              << QByteArray();
    QTest::newRow("two lengths") << kOk + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nabc" << false << false
                                 << State::malformed << 200 << QByteArray();
    QTest::newRow("signed length") << kOk + "Content-Length: -1\r\n\r\n" << false << false << State::malformed << 200
                                   << QByteArray();
    QTest::newRow("chunk size not hex") << kOk + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" << false << false
                                        << State::malformed << 200 << QByteArray();
    QTest::newRow("chunk without its line end") << kOk + "Transfer-Encoding: chunked\r\n\r\n2\r\nhiXX" << false << false
                                                << State::malformed << 200 << QByteArray();
    QTest::newRow("folded header") << kOk + "X-A: 1\r\n 2\r\n\r\n" << false << false << State::malformed << 200
                                   << QByteArray();
    QTest::newRow("endless interim replies")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(HttpReplyParser::kMaxInterimReplies + 1) + kOk
        << false << false << State::malformed << 100 << QByteArray();
    QTest::newRow("endless head") << kOk + "X-A: " + QByteArray(HttpReplyParser::kMaxHeadBytes, 'a') << false << false
                                  << State::malformed << 0 << QByteArray();
  }
  void replies() {
    QFETCH(QByteArray, wire);
    QFETCH(bool, closed);
    QFETCH(bool, headRequest);
    QFETCH(State, state);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // Whole, and split at every byte: a boundary inside a line end or a chunk size changes nothing.
    for (const qsizetype step : {wire.size(), qsizetype(1)}) {
      HttpReplyParser parser(16, headRequest);
      for (qsizetype at = 0; at < wire.size() && !parser.finished(); at += step)
        parser.feed(QByteArrayView(wire).sliced(at, qMin(step, wire.size() - at)));
      if (closed) parser.close();
      QCOMPARE(parser.state(), state);
      QCOMPARE(parser.status(), status);
      QCOMPARE(parser.body(), body);
    }
  }

  void repeatedHeadersAreJoinedAndNamesLowerCased() {
    HttpReplyParser parser(16);
    parser.feed(kOk + "Set-Cookie: a=1\r\nset-cookie: b=2\r\nVary: A\r\nVARY: B\r\nContent-Length: 0\r\n\r\n");
    QCOMPARE(parser.state(), State::complete);
    QCOMPARE(parser.headers().value("set-cookie"), QByteArray("a=1\nb=2"));
    QCOMPARE(parser.headers().value("vary"), QByteArray("A, B"));
  }

  // A reply refused at its limit holds nothing of what came before the refusal.
  void aRefusedBodyIsDropped() {
    HttpReplyParser parser(16);
    parser.feed(kOk + "\r\n" + QByteArray(10, 'x'));
    QCOMPARE(parser.body().size(), 10);
    parser.feed(QByteArray(10, 'y'));
    QCOMPARE(parser.state(), State::tooLarge);
    QVERIFY(parser.body().isEmpty());
    QCOMPARE(parser.feed("more"), State::tooLarge);
    QVERIFY(parser.body().isEmpty());
  }
};

QUILLORA_TEST_MAIN(HttpReplyParserTest)
#include "test_http_reply_parser.moc"
