#include "camera/documents/camera_core_rtf_reader.h"

#include <QBuffer>
#include <QIODevice>
#include <QSet>
#include <algorithm>
#include <vector>

namespace CameraCoreRtfReader {

namespace {

struct RtfGroupState {
  bool skipping = false;
  int unicodeSkip = 1;
};

// Destinations whose contents are not body text.
const QSet<QByteArray>& rtfSkippedDestinations() {
  static const QSet<QByteArray> names{
      "fonttbl", "colortbl", "stylesheet", "info",    "pict",      "object",     "header",  "footer",
      "headerl", "headerr",  "headerf",    "footerl", "footerr",   "footerf",    "fldinst", "themedata",
      "datastore", "xmlnstbl", "listtable", "listoverridetable", "rsidtbl", "generator", "latentstyles",
      "filetbl", "revtbl",   "pgdsctbl",   "colorschememapping", "mmathPr", "footnote", "annotation",
      "nonshppict", "bkmkstart", "bkmkend", "private", "expandedcolortbl"};
  return names;
}

// The bytes of the document one block at a time, with a look at the next one.
class RtfBytes {
 public:
  explicit RtfBytes(QIODevice& device) : m_device(device) {}
  // The next byte, or -1 at the end (or on a read error, which ends the text there).
  int peek() {
    if (m_at >= m_block.size() && !fill()) return -1;
    return uchar(m_block[m_at]);
  }
  int get() {
    const int c = peek();
    if (c >= 0) ++m_at;
    return c;
  }
  bool isLetter() {
    const int c = peek();
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  bool isDigit() {
    const int c = peek();
    return c >= '0' && c <= '9';
  }

 private:
  bool fill() {
    static constexpr qint64 kBlock = 256 * 1024;
    m_block = m_device.read(kBlock);
    m_at = 0;
    return !m_block.isEmpty();
  }
  QIODevice& m_device;
  QByteArray m_block;
  qsizetype m_at = 0;
};

int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<QString> plainText(const QByteArray& rtf, qsizetype maxCharacters) {
  QBuffer buffer;
  buffer.setData(rtf);
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  return plainText(buffer, maxCharacters);
}

std::optional<QString> plainText(QIODevice& device, qsizetype maxCharacters) {
  RtfBytes rtf(device);
  while (rtf.peek() == ' ' || rtf.peek() == '\r' || rtf.peek() == '\n' || rtf.peek() == '\t') rtf.get();
  for (const char expected : {'{', '\\', 'r', 't', 'f'})
    if (rtf.get() != uchar(expected)) return std::nullopt;
  // The opening group's "\rtf1" is read on as a control word of that group.
  QString text;
  std::vector<RtfGroupState> stack{RtfGroupState{}, RtfGroupState{}};
  int pendingSkip = 0;  // fallback characters still to drop after a \uN
  bool destinationMarker = false;  // "\*" seen at the start of this group
  const auto put = [&](QChar c) {
    if (stack.back().skipping) return;
    if (pendingSkip > 0) {
      --pendingSkip;
      return;
    }
    text.append(c);
  };
  // Reads the rest of a control word whose first letters are `word`.
  const auto controlWord = [&](QByteArray word) {
    while (rtf.isLetter() && word.size() < 64) word.append(char(rtf.get()));
    while (rtf.isLetter()) rtf.get();  // a name longer than any RTF word is no word we know
    bool hasParameter = false;
    long long parameter = 0;
    bool negative = false;
    if (rtf.peek() == '-') {
      negative = true;
      rtf.get();
    }
    int digits = 0;
    while (rtf.isDigit()) {
      const int digit = rtf.get() - '0';
      if (digits < 10) parameter = parameter * 10 + digit;
      ++digits;
    }
    hasParameter = digits > 0;
    if (negative) parameter = -parameter;
    if (rtf.peek() == ' ') rtf.get();  // the delimiter belongs to the word

    if (destinationMarker || rtfSkippedDestinations().contains(word)) {
      stack.back().skipping = true;
      destinationMarker = false;
      return;
    }
    if (word == "par" || word == "line" || word == "sect" || word == "page") {
      put(QChar('\n'));
    } else if (word == "tab") {
      put(QChar('\t'));
    } else if (word == "uc" && hasParameter) {
      stack.back().unicodeSkip = int(std::max(0LL, std::min(parameter, 16LL)));
    } else if (word == "u" && hasParameter) {
      const long long code = parameter < 0 ? parameter + 65536 : parameter;
      put(QChar(char16_t(code & 0xFFFF)));
      pendingSkip = stack.back().unicodeSkip;
    } else if (word == "emdash") {
      put(QChar(0x2014));
    } else if (word == "endash") {
      put(QChar(0x2013));
    } else if (word == "bullet") {
      put(QChar(0x2022));
    } else if (word == "lquote") {
      put(QChar(0x2018));
    } else if (word == "rquote") {
      put(QChar(0x2019));
    } else if (word == "ldblquote") {
      put(QChar(0x201C));
    } else if (word == "rdblquote") {
      put(QChar(0x201D));
    }
    // Every other control word only formats.
  };
  controlWord(QByteArrayLiteral("rtf"));

  while (maxCharacters < 0 || text.size() < maxCharacters) {
    const int c = rtf.get();
    if (c < 0) break;
    if (c == '{') {
      // A group inherits its parent's state; a very deep nesting is read as flat.
      if (stack.size() < 4096) stack.push_back(stack.back());
      destinationMarker = false;
      pendingSkip = 0;
    } else if (c == '}') {
      if (stack.size() > 1) stack.pop_back();
      pendingSkip = 0;
    } else if (c == '\\') {
      const int next = rtf.peek();
      if (next < 0) break;
      if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
        controlWord(QByteArray());
        continue;
      }
      rtf.get();
      if (next == '*') {
        destinationMarker = true;
      } else if (next == '\'') {
        const int high = hexValue(rtf.peek());
        if (high >= 0) rtf.get();
        const int low = high >= 0 ? hexValue(rtf.peek()) : -1;
        if (low >= 0) rtf.get();
        if (high >= 0 && low >= 0) put(QChar(char16_t(high * 16 + low)));
      } else if (next == '\\' || next == '{' || next == '}') {
        put(QChar(char16_t(next)));
      } else if (next == '~') {
        put(QChar(0x00A0));
      } else if (next == '_') {
        put(QChar(0x2011));
      } else if (next == '\n' || next == '\r') {
        put(QChar('\n'));
      }
    } else if (c == '\r' || c == '\n') {
      // line ends in the source are not text
    } else {
      put(QChar(char16_t(c)));
    }
  }
  return text;
}

}  // namespace CameraCoreRtfReader
