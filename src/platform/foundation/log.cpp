#include "platform/foundation/log.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>

#ifdef QUILLORA_HAVE_JOURNAL
#include <systemd/sd-journal.h>
#endif

namespace {

struct SinkRegistry {
  QMutex mutex;
  std::map<int, Log::Sink> sinks;
  int nextToken = 1;
};

SinkRegistry& registry() {
  static SinkRegistry r;
  return r;
}

std::atomic<bool> stderrEnabled{true};

#ifdef QUILLORA_HAVE_JOURNAL
bool journalWanted() {
  // When stderr is already connected to the journal, a second copy would only duplicate lines.
  static const bool wanted = qEnvironmentVariableIsEmpty("JOURNAL_STREAM") &&
                             qEnvironmentVariableIsEmpty("QUILLORA_TEST_HOST") &&
                             qEnvironmentVariableIsEmpty("QUILLORA_NO_JOURNAL");
  return wanted;
}
#endif

}  // namespace

namespace Log {

void line(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  if (stderrEnabled.load(std::memory_order_relaxed)) {
    // One fwrite per line keeps lines from different threads from interleaving.
    QByteArray withNewline = utf8;
    withNewline.append('\n');
    std::fwrite(withNewline.constData(), 1, size_t(withNewline.size()), stderr);
  }
#ifdef QUILLORA_HAVE_JOURNAL
  if (journalWanted()) {
    sd_journal_send("MESSAGE=%s", utf8.constData(), "SYSLOG_IDENTIFIER=quillora", nullptr);
  }
#endif
  std::vector<Sink> sinks;
  {
    QMutexLocker lock(&registry().mutex);
    if (registry().sinks.empty()) return;
    for (const auto& [token, sink] : registry().sinks) sinks.push_back(sink);
  }
  for (const auto& sink : sinks) sink(text);
}

int addSink(Sink sink) {
  QMutexLocker lock(&registry().mutex);
  const int token = registry().nextToken++;
  registry().sinks.emplace(token, std::move(sink));
  return token;
}

void removeSink(int token) {
  QMutexLocker lock(&registry().mutex);
  registry().sinks.erase(token);
}

void setStderrEnabled(bool enabled) { stderrEnabled.store(enabled); }

}  // namespace Log
