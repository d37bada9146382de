#include "camera/documents/camera_core_rtf_reader.h"

#include <QSet>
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

}  // namespace

std::optional<QString> plainText(const QByteArray& rtf, qsizetype maxCharacters) {
  qsizetype at = 0;
  while (at < rtf.size() && (rtf[at] == ' ' || rtf[at] == '\r' || rtf[at] == '\n' || rtf[at] == '\t')) ++at;
  if (!rtf.mid(at).startsWith("{\\rtf")) return std::nullopt;

  QString text;
  std::vector<RtfGroupState> stack{RtfGroupState{}};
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

  const qsizetype size = rtf.size();
  while (at < size && (maxCharacters < 0 || text.size() < maxCharacters)) {
    const char c = rtf[at];
    if (c == '{') {
      // A group inherits its parent's state; a very deep nesting is read as flat.
      if (stack.size() < 4096) stack.push_back(stack.back());
      destinationMarker = false;
      pendingSkip = 0;
      ++at;
    } else if (c == '}') {
      if (stack.size() > 1) stack.pop_back();
      pendingSkip = 0;
      ++at;
    } else if (c == '\\') {
      ++at;
      if (at >= size) break;
      const char next = rtf[at];
      if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
        const qsizetype nameStart = at;
        while (at < size && ((rtf[at] >= 'a' && rtf[at] <= 'z') || (rtf[at] >= 'A' && rtf[at] <= 'Z'))) ++at;
        const QByteArray word = rtf.mid(nameStart, at - nameStart);
        bool hasParameter = false;
        long long parameter = 0;
        bool negative = false;
        if (at < size && rtf[at] == '-') {
          negative = true;
          ++at;
        }
        int digits = 0;
        while (at < size && rtf[at] >= '0' && rtf[at] <= '9') {
          if (digits < 10) parameter = parameter * 10 + (rtf[at] - '0');
          ++digits;
          ++at;
        }
        hasParameter = digits > 0;
        if (negative) parameter = -parameter;
        if (at < size && rtf[at] == ' ') ++at;  // the delimiter belongs to the word

        if (destinationMarker || rtfSkippedDestinations().contains(word)) {
          stack.back().skipping = true;
          destinationMarker = false;
          continue;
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
      } else if (next == '*') {
        destinationMarker = true;
        ++at;
      } else if (next == '\'') {
        ++at;
        bool ok = false;
        const int value = rtf.mid(at, 2).toInt(&ok, 16);
        at += 2;
        if (ok) put(QChar(char16_t(value)));
      } else if (next == '\\' || next == '{' || next == '}') {
        put(QChar(next));
        ++at;
      } else if (next == '~') {
        put(QChar(0x00A0));
        ++at;
      } else if (next == '-' || next == '_') {
        if (next == '_') put(QChar(0x2011));
        ++at;
      } else if (next == '\n' || next == '\r') {
        put(QChar('\n'));
        ++at;
      } else {
        ++at;
      }
    } else if (c == '\r' || c == '\n') {
      ++at;  // line ends in the source are not text
    } else {
      put(QChar(char16_t(uchar(c))));
      ++at;
    }
  }
  return text;
}

}  // namespace CameraCoreRtfReader
