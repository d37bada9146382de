#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <utility>

// An HTTP/1.1 reply read as it arrives: the status line, the headers and a body framed by
// Content-Length, by chunks or by the end of the connection. A body is held only up to its limit:
// a declared length over it is refused before a byte of the body is kept, and an undeclared one
// as soon as it passes the limit. The body of a status outside 2xx is only a reason: it is kept up
// to kMaxErrorBodyBytes and the reply ends there, complete. Interim (1xx) replies are skipped, a
// few of them.
class HttpReplyParser {
 public:
  enum class State { head, body, complete, tooLarge, malformed, cutShort };

  // `bodyless`: the request was a HEAD, whose reply carries no body whatever it declares.
  explicit HttpReplyParser(qint64 maxBodyBytes, bool bodyless = false);

  State feed(QByteArrayView data);
  // The connection ended: a body read until the end is complete, anything else cut short.
  State close();

  State state() const { return m_state; }
  bool finished() const { return m_state != State::head && m_state != State::body; }
  int status() const { return m_status; }
  // The final reply's status and headers are in (its body may still be coming).
  bool headDone() const { return m_headDone; }
  // Names lower-cased; repeated headers joined with ", " (Set-Cookie with a line break).
  const QHash<QByteArray, QByteArray>& headers() const { return m_headers; }
  const QByteArray& body() const { return m_body; }
  QByteArray takeBody() { return std::exchange(m_body, {}); }

  // A head longer than this is no reply we want.
  static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
  // More interim replies than this, or more bytes of them than kMaxHeadBytes, are no server
  // about to answer.
  static constexpr int kMaxInterimReplies = 16;
  static constexpr qint64 kMaxErrorBodyBytes = 8 * 1024;

 private:
  enum class Framing { none, length, chunked, untilClose };
  enum class ChunkStep { size, data, dataEnd, trailer };

  bool parseHead(QByteArrayView head);
  void startBody();
  void readBody();
  void readChunks();
  bool keep(qsizetype count);
  // Where the line end (or, for the head, the blank line) `mark` starts in m_pending, searching
  // only what arrived since the last look; -1 while it has not come.
  qsizetype find(QByteArrayView mark);
  void consume(qsizetype count);
  void dropIfRefused();

  qint64 m_limit;
  bool m_bodyless;
  State m_state = State::head;
  int m_status = 0;
  bool m_headDone = false;
  bool m_errorBody = false;  // outside 2xx: cut at the limit rather than refused
  int m_interims = 0;
  qint64 m_interimBytes = 0;
  QHash<QByteArray, QByteArray> m_headers;
  QByteArray m_pending;  // received, not yet parsed
  qsizetype m_scanned = 0;  // of m_pending, searched for a line end already
  QByteArray m_body;
  Framing m_framing = Framing::none;
  qint64 m_remaining = 0;  // of the declared length, or of the current chunk
  ChunkStep m_chunkStep = ChunkStep::size;
};
