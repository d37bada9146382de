#include "platform/foundation/termination_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {
int pipeFds[2] = {-1, -1};
// When the first of them arrived (CLOCK_MONOTONIC, ns; 0: none yet): whoever sent it counts its
// grace from then, not from when the event loop got round to it.
std::atomic<long long> g_firstArrivalNs{0};
static_assert(std::atomic<long long>::is_always_lock_free);

long long monotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// A logout's SIGTERM, a terminal's Ctrl+C, and the SIGHUP of the terminal that started us closing
// (or of some logouts): each one a request to finish the work and leave, none a reason to lose it.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onBrokenPipe(int) {}
void onFileSizeLimit(int) {}

void onSignal(int number) {
  long long none = 0;
  g_firstArrivalNs.compare_exchange_strong(none, monotonicNs());
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] ssize_t n = ::write(pipeFds[1], &byte, 1);
}
}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, [this] {
    unsigned char byte = 0;
    while (::read(pipeFds[0], &byte, 1) == 1) emit terminationRequested(int(byte));
  });
  struct sigaction action{};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : kSignals) {
    // Started under nohup (SIGHUP) or in the background of a script (SIGINT), the signal was
    // ignored on purpose by whoever started us, and stays so.
    struct sigaction before{};
    if (number != SIGTERM && ::sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(number, &action, nullptr);
    m_installed.push_back(number);
  }
}

qint64 TerminationSignals::msSinceFirstSignal() {
  const long long arrived = g_firstArrivalNs.load();
  if (arrived == 0) return -1;
  return qint64((monotonicNs() - arrived) / 1000000);
}

void TerminationSignals::surviveBrokenPipes() {
  struct sigaction action{};
  action.sa_handler = onBrokenPipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGPIPE, &action, nullptr);
}

void TerminationSignals::surviveFileSizeLimits() {
  struct sigaction action{};
  action.sa_handler = onFileSizeLimit;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGXFSZ, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  for (const int number : m_installed) ::signal(number, SIG_DFL);
}
