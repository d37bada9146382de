#include "camera/documents/camera_core_rtf_reader.h"

#include <QBuffer>
#include <QIODevice>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace CameraCoreRtfReader {

namespace {

struct RtfGroupState {
  bool skipping = false;
  int unicodeSkip = 1;
  long long font = -1;     // "\fN" in force; none: the document's default font
  bool fontTable = false;  // within "\fonttbl", where "\fN" names the font described
};

// Destinations whose contents are not body text.
const QSet<QByteArray>& rtfSkippedDestinations() {
  static const QSet<QByteArray> names{
      "fonttbl", "colortbl", "stylesheet", "info",    "pict",      "object",     "header",  "footer",
      "headerl", "headerr",  "headerf",    "footerl", "footerr",   "footerf",    "fldinst", "themedata",
      "datastore", "xmlnstbl", "listtable", "listoverridetable", "rsidtbl", "generator", "latentstyles",
      "filetbl", "revtbl",   "pgdsctbl",   "colorschememapping", "mmathPr", "footnote", "annotation",
      "nonshppict", "bkmkstart", "bkmkend", "private", "expandedcolortbl",
      // index and table-of-contents entries: their text is for the index, not the page
      "xe", "tc", "tcn"};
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
  // Passes over `count` bytes (fewer at the end).
  void skip(long long count) {
    while (count > 0) {
      if (m_at >= m_block.size() && !fill()) return;
      const qsizetype step = qsizetype(std::min<long long>(count, m_block.size() - m_at));
      m_at += step;
      count -= step;
    }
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

// Windows-1252's characters at 0x80-0x9F (where it differs from Latin-1); 0 where it has none.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code pages an RTF names: "\ansicpgN", "\mac" (10000), "\pc" (437), "\pca" (850), and the
// character set of a font ("\fcharsetN"), with the converter that reads each.
const char* codePageConverter(int codePage) {
  switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 874: return "windows-874";
    case 932: return "windows-31j";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "windows-950";
    case 10000: return "macintosh";
    default: break;
  }
  return nullptr;
}
bool isKnownCodePage(int codePage) {
  return (codePage >= 1250 && codePage <= 1258) || codePageConverter(codePage) != nullptr;
}
bool isDoubleByteCodePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}
// A font's character set as a code page; 0 where the font follows the document's.
int charsetCodePage(long long charset) {
  switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
  }
}

// The characters of one code page by byte, and for a double-byte one (Shift-JIS, GBK, Korean,
// Big5) those of its lead and trail byte pairs. A byte or pair the page does not define reads as
// Latin-1 (a byte) or is dropped (a pair).
class RtfCodePage {
 public:
  explicit RtfCodePage(int codePage) : m_codePage(codePage) {
    for (int byte = 0; byte < 256; ++byte) m_characters[byte] = char16_t(byte);
    if (m_codePage == 1252) {
      for (int byte = 0x80; byte < 0xA0; ++byte)
        if (const char16_t mapped = kWindows1252High[byte - 0x80]) m_characters[byte] = mapped;
      return;
    }
    const QByteArray name =
        codePageConverter(m_codePage) ? QByteArray(codePageConverter(m_codePage)) : "windows-" + QByteArray::number(m_codePage);
    m_decoder = QStringDecoder(name.constData(), QStringDecoder::Flag::Stateless);
    if (!m_decoder.isValid()) return;  // no such converter here: read as Latin-1
    m_doubleByte = isDoubleByteCodePage(m_codePage);
    for (int byte = 0x80; byte < 256; ++byte) {
      if (isLead(byte)) continue;
      const char one = char(byte);
      const QString decoded = m_decoder.decode(QByteArrayView(&one, 1));
      m_decoder.resetState();
      if (decoded.size() == 1 && decoded[0] != QChar::ReplacementCharacter) m_characters[byte] = decoded[0].unicode();
    }
  }
  int codePage() const { return m_codePage; }
  // A byte that starts a pair in this page.
  bool isLead(int byte) const {
    if (!m_doubleByte || byte < 0x81 || byte > 0xFE) return false;
    return m_codePage != 932 || byte <= 0x9F || byte >= 0xE0;
  }
  QChar character(int byte) const { return QChar(m_characters[byte & 0xFF]); }
  QString pair(int lead, int trail) {
    const char bytes[2] = {char(lead), char(trail)};
    QString decoded = m_decoder.decode(QByteArrayView(bytes, 2));
    m_decoder.resetState();
    decoded.remove(QChar::ReplacementCharacter);
    return decoded;
  }

 private:
  int m_codePage = 0;
  bool m_doubleByte = false;
  QStringDecoder m_decoder;
  char16_t m_characters[256] = {};
};

// Text ends a line here (what the line cap counts): LF, CR (a CRLF once), the Unicode line and
// paragraph separators, NEL, a vertical tab and a form feed.
bool endsLine(QChar c, QChar previous) {
  switch (c.unicode()) {
    case '\n': return previous != QLatin1Char('\r');
    case '\r':
    case 0x000B:
    case 0x000C:
    case 0x0085:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
  }
}

int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<QString> plainText(const QByteArray& rtf, qsizetype maxCharacters, int maxLines) {
  QBuffer buffer;
  buffer.setData(rtf);
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  return plainText(buffer, maxCharacters, maxLines);
}

std::optional<QString> plainText(QIODevice& device, qsizetype maxCharacters, int maxLines) {
  RtfBytes rtf(device);
  while (rtf.peek() == ' ' || rtf.peek() == '\r' || rtf.peek() == '\n' || rtf.peek() == '\t') rtf.get();
  for (const char expected : {'{', '\\', 'r', 't', 'f'})
    if (rtf.get() != uchar(expected)) return std::nullopt;
  // The opening group's "\rtf1" is read on as a control word of that group.
  QString text;
  int lines = 0;
  // The document's code page, the fonts' own, and the pages read so far by number.
  int documentCodePage = 1252;
  long long defaultFont = -1;
  QHash<long long, int> fontCodePages;
  std::map<int, RtfCodePage> codePages;
  std::vector<RtfGroupState> stack{RtfGroupState{}, RtfGroupState{}};
  int pendingSkip = 0;  // fallback characters still to drop after a \uN
  int pendingLead = -1;  // the first byte of a double-byte character
  // Groups opened past the deepest one followed: all they hold is hidden, until they close.
  static constexpr size_t kMaxGroupDepth = 4096;
  long long groupsPastDepth = 0;
  const auto hidden = [&] { return stack.back().skipping || groupsPastDepth > 0; };
  const auto put = [&](QChar c) {
    if (hidden()) return;
    if (pendingSkip > 0) {
      --pendingSkip;
      return;
    }
    if (endsLine(c, text.isEmpty() ? QChar() : text.back())) ++lines;
    text.append(c);
  };
  // The code page of the text here: its font's, else the document's.
  const auto currentCodePage = [&]() -> RtfCodePage& {
    const long long font = stack.back().font >= 0 ? stack.back().font : defaultFont;
    const int page = fontCodePages.value(font, 0);
    const int number = page > 0 ? page : documentCodePage;
    auto it = codePages.find(number);
    if (it == codePages.end()) it = codePages.try_emplace(number, number).first;
    return it->second;
  };
  // A byte of text (an 8-bit one, "\'hh", or one that ends a double-byte pair).
  const auto putByte = [&](int byte) {
    if (hidden()) return;
    if (pendingSkip > 0 && pendingLead < 0) {
      --pendingSkip;
      return;
    }
    RtfCodePage& page = currentCodePage();
    if (pendingLead >= 0) {
      const int lead = std::exchange(pendingLead, -1);
      for (const QChar c : page.pair(lead, byte)) put(c);
    } else if (page.isLead(byte)) {
      pendingLead = byte;
    } else {
      put(page.character(byte));
    }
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
    // A number longer than any RTF parameter is no number we know.
    const bool parameterInRange = digits <= 10;
    if (negative) parameter = -parameter;
    if (rtf.peek() == ' ') rtf.get();  // the delimiter belongs to the word

    if (word == "bin") {
      // Raw bytes follow the word's delimiter: none of them is RTF.
      if (hasParameter && parameter > 0) rtf.skip(parameterInRange ? parameter : std::numeric_limits<long long>::max());
      return;
    }
    if (groupsPastDepth > 0) return;  // hidden: nothing in it changes the groups followed

    if (word == "fonttbl") {
      stack.back().skipping = true;
      stack.back().fontTable = true;
      return;
    }
    if (rtfSkippedDestinations().contains(word)) {
      stack.back().skipping = true;
      return;
    }
    if (word == "f" && hasParameter && parameterInRange) {
      stack.back().font = parameter;
      return;
    }
    if (stack.back().fontTable) {
      // A font's character set, or its own code page, for the text set in it.
      const long long font = stack.back().font;
      if (font >= 0 && hasParameter && parameterInRange) {
        if (word == "fcharset" && charsetCodePage(parameter) > 0) fontCodePages.insert(font, charsetCodePage(parameter));
        else if (word == "cpg" && isKnownCodePage(int(parameter))) fontCodePages.insert(font, int(parameter));
      }
      return;
    }
    if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
      put(QChar('\n'));
    } else if (word == "cell" || word == "nestcell") {
      put(QChar('\t'));  // a table's cells stay apart
    } else if (word == "ansicpg" && hasParameter && parameterInRange) {
      if (isKnownCodePage(int(parameter))) documentCodePage = int(parameter);
    } else if (word == "mac") {
      documentCodePage = 10000;
    } else if (word == "pc") {
      documentCodePage = 437;
    } else if (word == "pca") {
      documentCodePage = 850;
    } else if (word == "deff" && hasParameter && parameterInRange) {
      defaultFont = parameter;
    } else if (word == "plain") {
      stack.back().font = -1;  // back to the default font
    } else if (word == "tab") {
      put(QChar('\t'));
    } else if (word == "uc" && hasParameter && parameterInRange) {
      stack.back().unicodeSkip = int(std::max(0LL, std::min(parameter, 16LL)));
    } else if (word == "u" && hasParameter) {
      // A signed 16-bit number (what most writers give) or an unsigned one; anything else names
      // no UTF-16 unit, and the fallback that follows is the text.
      if (!parameterInRange || parameter < -32768 || parameter > 65535) return;
      const long long code = parameter < 0 ? parameter + 65536 : parameter;
      pendingLead = -1;
      put(QChar(char16_t(code)));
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

  while ((maxCharacters < 0 || text.size() < maxCharacters) && (maxLines < 0 || lines < maxLines)) {
    const int c = rtf.get();
    if (c < 0) break;
    if (c == '{') {
      // A group inherits its parent's state.
      if (groupsPastDepth > 0 || stack.size() >= kMaxGroupDepth) ++groupsPastDepth;
      else stack.push_back(stack.back());
      pendingSkip = 0;
      pendingLead = -1;
    } else if (c == '}') {
      if (groupsPastDepth > 0) --groupsPastDepth;
      else if (stack.size() > 1) stack.pop_back();
      pendingSkip = 0;
      pendingLead = -1;
    } else if (c == '\\') {
      const int next = rtf.peek();
      if (next < 0) break;
      if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
        controlWord(QByteArray());
        continue;
      }
      rtf.get();
      if (next == '*') {
        // A destination a reader may not know: all its group holds is hidden, whatever follows.
        if (groupsPastDepth == 0) stack.back().skipping = true;
      } else if (next == '\'') {
        const int high = hexValue(rtf.peek());
        if (high >= 0) rtf.get();
        const int low = high >= 0 ? hexValue(rtf.peek()) : -1;
        if (low >= 0) rtf.get();
        if (high >= 0 && low >= 0) putByte(high * 16 + low);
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
      putByte(c);
    }
  }
  return text;
}

}  // namespace CameraCoreRtfReader
