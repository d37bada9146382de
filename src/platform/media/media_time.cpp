#include "platform/media/media_time.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace {

int64_t roundedQuotient(__int128 numerator, __int128 denominator) {
  // Half away from zero, denominator > 0.
  const __int128 half = denominator / 2;
  const bool exactHalf = denominator % 2 == 0;
  __int128 q = numerator / denominator;
  __int128 r = numerator % denominator;
  if (r < 0) r = -r;
  if (r > half || (exactHalf && r == half)) q += numerator < 0 ? -1 : 1;
  if (q > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
  if (q < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
  return int64_t(q);
}

int32_t commonTimescale(int32_t a, int32_t b) {
  if (a == b) return a;
  if (a > b && a % b == 0) return a;
  if (b > a && b % a == 0) return b;
  const int64_t product = int64_t(a) * int64_t(b);
  if (product <= std::numeric_limits<int32_t>::max()) return int32_t(product);
  return std::max(a, b);  // loses precision only for unusual timescale pairs
}

}  // namespace

MediaTime MediaTime::fromSeconds(double seconds, int32_t timescale) {
  return MediaTime(int64_t(std::llround(seconds * timescale)), timescale);
}

MediaTime MediaTime::hostNow() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return MediaTime(int64_t(ts.tv_sec) * kHostTimescale + ts.tv_nsec, kHostTimescale);
}

MediaTime MediaTime::convertScale(int32_t timescale) const {
  if (!m_valid || timescale <= 0) return MediaTime();
  if (timescale == m_timescale) return *this;
  return MediaTime(roundedQuotient(__int128(m_value) * timescale, m_timescale), timescale);
}

MediaTime MediaTime::operator+(const MediaTime& other) const {
  if (!m_valid || !other.m_valid) return MediaTime();
  const int32_t ts = commonTimescale(m_timescale, other.m_timescale);
  return MediaTime(convertScale(ts).m_value + other.convertScale(ts).m_value, ts);
}

MediaTime MediaTime::operator-(const MediaTime& other) const {
  if (!m_valid || !other.m_valid) return MediaTime();
  const int32_t ts = commonTimescale(m_timescale, other.m_timescale);
  return MediaTime(convertScale(ts).m_value - other.convertScale(ts).m_value, ts);
}

int MediaTime::compare(const MediaTime& other) const {
  if (!m_valid || !other.m_valid) return int(m_valid) - int(other.m_valid);
  const __int128 l = __int128(m_value) * other.m_timescale;
  const __int128 r = __int128(other.m_value) * m_timescale;
  return l < r ? -1 : (l > r ? 1 : 0);
}

QString MediaTime::toString() const {
  if (!m_valid) return QStringLiteral("invalid");
  return QStringLiteral("%1/%2").arg(m_value).arg(m_timescale);
}
