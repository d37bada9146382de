#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

// How many pictures may wait for a slow encoder so that none waits longer than a bound: the
// bound over the encoder's recent time per picture. The pace is the median of its last calls, the
// one in its hands counted once it has taken longer than any of them: one call that stalls (a
// busy spell) then leaves the queue open, while an encoder that became slower is followed within
// a few pictures, and its first picture taking long (a cold start on a busy machine) tells at once.
class EncoderPace {
 public:
  using Clock = std::chrono::steady_clock;

  // `boundSeconds` 0: no bound (the queue's own capacity). Until the encoder's first call has
  // ended, the pace is guessed from the rate.
  void reset(double boundSeconds, double initialSecondsPerPicture) {
    m_boundSeconds = boundSeconds;
    m_recent = {};
    m_recent[0] = initialSecondsPerPicture;
    m_count = initialSecondsPerPicture > 0 ? 1 : 0;
    m_next = 0;
    m_measured = false;
    m_encodingSince.reset();
  }
  void began(Clock::time_point at) { m_encodingSince = at; }
  void took(double seconds) {
    m_encodingSince.reset();
    if (!m_measured) {
      m_measured = true;
      m_count = 0;
      m_next = 0;
    }
    m_recent[size_t(m_next)] = seconds;
    m_next = (m_next + 1) % kWindow;
    m_count = std::min(m_count + 1, kWindow);
  }
  // Never none: the encoder hands its own pictures out only as it is given more.
  int capacity(int queueCapacity, Clock::time_point now) const {
    if (m_boundSeconds <= 0 || m_count == 0) return queueCapacity;
    std::array<double, kWindow + 1> samples{};
    int n = 0;
    for (int i = 0; i < m_count; ++i) samples[size_t(n++)] = m_recent[size_t(i)];
    if (m_encodingSince) {
      const double inHand = std::chrono::duration<double>(now - *m_encodingSince).count();
      if (inHand > *std::max_element(samples.begin(), samples.begin() + n)) samples[size_t(n++)] = inHand;
    }
    // The upper median: of the guess and a first call taking longer, the call.
    std::nth_element(samples.begin(), samples.begin() + n / 2, samples.begin() + n);
    const double pace = samples[size_t(n / 2)];
    if (pace <= 0) return queueCapacity;
    return std::clamp(int(m_boundSeconds / pace), 1, std::max(queueCapacity, 1));
  }

 private:
  static constexpr int kWindow = 9;
  double m_boundSeconds = 0;
  std::array<double, kWindow> m_recent{};
  int m_count = 0;
  int m_next = 0;
  bool m_measured = false;
  std::optional<Clock::time_point> m_encodingSince;
};
