#include "platform/net/http_reply_parser.h"

#include <QList>

namespace {

constexpr qsizetype kMaxChunkLineBytes = 1024;

bool isToken(QByteArrayView name) {
  if (name.isEmpty()) return false;
  for (const char c : name)
    if (c <= ' ' || c >= 127 || c == ':' || c == '(' || c == ')' || c == '"' || c == '/' || c == '[' || c == ']' ||
        c == '{' || c == '}' || c == '\\' || c == ',' || c == ';' || c == '=' || c == '<' || c == '>' || c == '?' ||
        c == '@')
      return false;
  return true;
}

// A Content-Length: digits only (a repeated header must repeat the same value); -1 when not one.
qint64 declaredLength(const QByteArray& value) {
  qint64 length = -1;
  for (const QByteArray& part : value.split(',')) {
    const QByteArray digits = part.trimmed();
    if (digits.isEmpty() || digits.size() > 18) return -1;
    for (const char c : digits)
      if (c < '0' || c > '9') return -1;
    const qint64 each = digits.toLongLong();
    if (length >= 0 && each != length) return -1;
    length = each;
  }
  return length;
}

// A chunk's size line ("1a2b;name=value"): its size, or -1 when it is none.
qint64 chunkSize(QByteArrayView line) {
  const qsizetype extension = line.indexOf(';');
  const QByteArray digits = (extension >= 0 ? line.first(extension) : line).toByteArray().trimmed();
  if (digits.isEmpty() || digits.size() > 15) return -1;
  qint64 size = 0;
  for (const char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return -1;
    size = size * 16 + digit;
  }
  return size;
}

}  // namespace

HttpReplyParser::HttpReplyParser(qint64 maxBodyBytes, bool bodyless)
    : m_limit(qMax<qint64>(0, maxBodyBytes)), m_bodyless(bodyless) {}

HttpReplyParser::State HttpReplyParser::feed(QByteArrayView data) {
  if (finished()) return m_state;
  m_pending.append(data);
  while (m_state == State::head) {
    const qsizetype end = find("\r\n\r\n");
    if (end < 0) {
      if (m_pending.size() > kMaxHeadBytes) m_state = State::malformed;
      return m_state;
    }
    if (end > kMaxHeadBytes || !parseHead(QByteArrayView(m_pending).first(end))) {
      m_state = State::malformed;
      return m_state;
    }
    consume(end + 4);
    // An interim reply (100 Continue, 103 Early Hints) comes before the one that counts.
    if (m_status >= 200) {
      startBody();
    } else {
      m_headers.clear();
      m_interimBytes += end + 4;
      if (++m_interims > kMaxInterimReplies || m_interimBytes > kMaxHeadBytes) {
        m_state = State::malformed;
        return m_state;
      }
    }
  }
  if (m_state == State::body) readBody();
  dropIfRefused();
  return m_state;
}

HttpReplyParser::State HttpReplyParser::close() {
  if (finished()) return m_state;
  m_state = m_state == State::body && m_framing == Framing::untilClose ? State::complete : State::cutShort;
  m_pending.clear();
  dropIfRefused();
  return m_state;
}

void HttpReplyParser::dropIfRefused() {
  // A reply that failed holds nothing: it was no body, and it may have been a large one.
  if (m_state == State::complete || !finished()) return;
  m_body.clear();
  m_pending.clear();
}

bool HttpReplyParser::parseHead(QByteArrayView head) {
  const QList<QByteArray> lines = head.toByteArray().split('\n');
  const QByteArray statusLine = lines.first().chopped(lines.first().endsWith('\r') ? 1 : 0);
  // "HTTP/1.1 200 OK": the version, a space, three digits, then a space and a reason or nothing.
  if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine.at(8) != ' ' ||
      (statusLine.size() > 12 && statusLine.at(12) != ' '))
    return false;
  const QByteArray code = statusLine.mid(9, 3);
  for (const char c : code)
    if (c < '0' || c > '9') return false;
  m_status = code.toInt();
  // 101 switches to a protocol nobody asked for.
  if (m_status < 100 || m_status == 101) return false;
  m_headers.clear();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    QByteArray line = lines.at(i);
    if (line.endsWith('\r')) line.chop(1);
    const qsizetype colon = line.indexOf(':');
    // A folded line or one without a name is no header.
    if (colon <= 0 || !isToken(QByteArrayView(line).first(colon))) return false;
    const QByteArray name = line.first(colon).toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    auto existing = m_headers.find(name);
    if (existing == m_headers.end()) m_headers.insert(name, value);
    else *existing += (name == "set-cookie" ? QByteArray("\n") : QByteArray(", ")) + value;
  }
  return true;
}

void HttpReplyParser::startBody() {
  m_state = State::body;
  m_headDone = true;
  if (m_status < 200 || m_status > 299) {
    m_errorBody = true;
    m_limit = qMin(m_limit, kMaxErrorBodyBytes);
  }
  if (m_bodyless || m_status == 204 || m_status == 304) {
    m_framing = Framing::none;
    m_state = State::complete;
    return;
  }
  if (const auto coding = m_headers.constFind("transfer-encoding"); coding != m_headers.cend()) {
    // Chunked only as the last coding frames the body; any other coding runs until the end.
    m_framing = coding->split(',').last().trimmed().toLower() == "chunked" ? Framing::chunked : Framing::untilClose;
    m_chunkStep = ChunkStep::size;
    return;
  }
  if (const auto length = m_headers.constFind("content-length"); length != m_headers.cend()) {
    m_remaining = declaredLength(*length);
    if (m_remaining < 0) m_state = State::malformed;
    else if (m_remaining > m_limit && !m_errorBody) m_state = State::tooLarge;
    else if (m_remaining == 0) m_state = State::complete;
    m_framing = Framing::length;
    return;
  }
  m_framing = Framing::untilClose;
}

void HttpReplyParser::readBody() {
  switch (m_framing) {
    case Framing::length: {
      const qsizetype count = qsizetype(qMin<qint64>(m_remaining, m_pending.size()));
      if (!keep(count)) return;
      m_remaining -= count;
      if (m_remaining == 0) {
        m_state = State::complete;
        m_pending.clear();
      }
      return;
    }
    case Framing::untilClose:
      keep(m_pending.size());
      return;
    case Framing::chunked:
      readChunks();
      return;
    case Framing::none:
      return;
  }
}

void HttpReplyParser::readChunks() {
  while (m_state == State::body) {
    switch (m_chunkStep) {
      case ChunkStep::size:
      case ChunkStep::trailer: {
        const qsizetype end = find("\r\n");
        if (end < 0) {
          const qsizetype most = m_chunkStep == ChunkStep::size ? kMaxChunkLineBytes : kMaxHeadBytes;
          if (m_pending.size() > most) m_state = State::malformed;
          return;
        }
        const QByteArrayView line = QByteArrayView(m_pending).first(end);
        if (m_chunkStep == ChunkStep::trailer) {
          // Trailer fields are read past, not kept; an empty line ends the reply.
          if (end == 0) {
            m_state = State::complete;
            m_pending.clear();
            return;
          }
          if (end > kMaxHeadBytes) {
            m_state = State::malformed;
            return;
          }
          consume(end + 2);
          break;
        }
        m_remaining = chunkSize(line);
        consume(end + 2);
        if (m_remaining < 0) m_state = State::malformed;
        else if (m_remaining > m_limit - m_body.size() && !m_errorBody) m_state = State::tooLarge;
        else m_chunkStep = m_remaining == 0 ? ChunkStep::trailer : ChunkStep::data;
        break;
      }
      case ChunkStep::data: {
        const qsizetype count = qsizetype(qMin<qint64>(m_remaining, m_pending.size()));
        if (count == 0 || !keep(count)) return;
        m_remaining -= count;
        if (m_remaining == 0) m_chunkStep = ChunkStep::dataEnd;
        break;
      }
      case ChunkStep::dataEnd:
        if (m_pending.size() < 2) return;
        if (!m_pending.startsWith("\r\n")) {
          m_state = State::malformed;
          return;
        }
        consume(2);
        m_chunkStep = ChunkStep::size;
        break;
    }
  }
}

bool HttpReplyParser::keep(qsizetype count) {
  if (m_errorBody && m_body.size() + count > m_limit) {
    m_body.append(QByteArrayView(m_pending).first(qsizetype(m_limit - m_body.size())));
    m_pending.clear();
    m_state = State::complete;
    return false;
  }
  if (m_body.size() + count > m_limit) {
    m_state = State::tooLarge;
    return false;
  }
  m_body.append(QByteArrayView(m_pending).first(count));
  consume(count);
  return true;
}

qsizetype HttpReplyParser::find(QByteArrayView mark) {
  // A mark may have begun at the end of what was searched before.
  const qsizetype at = m_pending.indexOf(mark, qMax<qsizetype>(0, m_scanned - (mark.size() - 1)));
  m_scanned = at < 0 ? m_pending.size() : at;
  return at;
}

void HttpReplyParser::consume(qsizetype count) {
  m_pending.remove(0, count);
  m_scanned = 0;
}
