#pragma once

#include <QString>
#include <cstdint>

// A time as a rational value/timescale, as media timestamps are kept. Host times are taken from
// CLOCK_MONOTONIC in nanoseconds, the clock every capture source here stamps its buffers with.
class MediaTime {
 public:
  constexpr MediaTime() = default;  // invalid
  constexpr MediaTime(int64_t value, int32_t timescale) : m_value(value), m_timescale(timescale), m_valid(timescale > 0) {}

  static constexpr MediaTime invalid() { return MediaTime(); }
  static constexpr MediaTime zero() { return MediaTime(0, 1); }
  static MediaTime fromSeconds(double seconds, int32_t timescale);
  static MediaTime hostNow();                      // CLOCK_MONOTONIC, timescale 1e9
  static constexpr int32_t kHostTimescale = 1000000000;

  bool isValid() const { return m_valid; }
  int64_t value() const { return m_value; }
  int32_t timescale() const { return m_timescale; }
  double seconds() const { return m_valid ? double(m_value) / double(m_timescale) : 0.0; }

  // The same instant at another timescale, rounded half away from zero (exact 128-bit arithmetic).
  MediaTime convertScale(int32_t timescale) const;

  // Exact where possible: both operands are brought to the larger timescale (or their product
  // when neither divides the other). An invalid operand gives an invalid result.
  MediaTime operator+(const MediaTime& other) const;
  MediaTime operator-(const MediaTime& other) const;
  // Compares instants; invalid times compare equal to each other and below every valid time.
  int compare(const MediaTime& other) const;
  bool operator==(const MediaTime& o) const { return compare(o) == 0; }
  bool operator!=(const MediaTime& o) const { return compare(o) != 0; }
  bool operator<(const MediaTime& o) const { return compare(o) < 0; }
  bool operator<=(const MediaTime& o) const { return compare(o) <= 0; }
  bool operator>(const MediaTime& o) const { return compare(o) > 0; }
  bool operator>=(const MediaTime& o) const { return compare(o) >= 0; }

  QString toString() const;  // "4200/600", or "invalid"

 private:
  int64_t m_value = 0;
  int32_t m_timescale = 0;
  bool m_valid = false;
};

// The timestamps of one sample buffer entry, as capture sources and writers exchange them.
struct SampleTiming {
  MediaTime duration;                          // invalid when unknown
  MediaTime presentationTime = MediaTime::zero();
  MediaTime decodeTime;                        // invalid when it equals the presentation time
};
