#pragma once

#include "settings/store/setting_enums.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

enum class CameraCoreResolution { p720, p1080 };
enum class CameraCoreFrameRate { fps30, fps60 };
enum class CameraCoreCodec { h264, h265 };
enum class CameraCoreEncodingTier { high, medium, low };
// CameraCoreFilterID (the nine looks, raw value = case name) is the settings store's.

// Raw values, as stored and exchanged; each list in case order.
template <class Enumeration>
struct CameraCoreRawValues;
template <>
struct CameraCoreRawValues<CameraCoreResolution> {
  static QStringList all() { return {QStringLiteral("720p"), QStringLiteral("1080p")}; }
};
template <>
struct CameraCoreRawValues<CameraCoreFrameRate> {
  static QStringList all() { return {QStringLiteral("30"), QStringLiteral("60")}; }
};
template <>
struct CameraCoreRawValues<CameraCoreCodec> {
  static QStringList all() { return {QStringLiteral("h264"), QStringLiteral("h265")}; }
};
template <>
struct CameraCoreRawValues<CameraCoreEncodingTier> {
  static QStringList all() { return {QStringLiteral("high"), QStringLiteral("medium"), QStringLiteral("low")}; }
};

// Each helper takes only the camera's enumerations: other areas have raw-value helpers of the
// same names, and a file may include both.
template <class Enumeration>
concept CameraCoreRawValued = requires { CameraCoreRawValues<Enumeration>::all(); };

template <CameraCoreRawValued Enumeration>
QString rawValue(Enumeration value) {
  return CameraCoreRawValues<Enumeration>::all().value(int(value));
}
template <CameraCoreRawValued Enumeration>
std::optional<Enumeration> fromRawValue(const QString& raw) {
  const qsizetype index = CameraCoreRawValues<Enumeration>::all().indexOf(raw);
  if (index < 0) return std::nullopt;
  return Enumeration(index);
}
template <CameraCoreRawValued Enumeration>
QList<Enumeration> allCases() {
  QList<Enumeration> cases;
  for (int i = 0; i < CameraCoreRawValues<Enumeration>::all().size(); ++i) cases.append(Enumeration(i));
  return cases;
}

// 1280 x 720 or 1920 x 1080: the frame size assumed until real frames tell.
QSize nominalFrameSize(CameraCoreResolution resolution);
double requestedFrameRate(CameraCoreFrameRate rate);  // 30.0 or 60.0

struct CameraCoreQuality {
  CameraCoreResolution resolution = CameraCoreResolution::p720;
  CameraCoreFrameRate frameRate = CameraCoreFrameRate::fps30;
  CameraCoreCodec codec = CameraCoreCodec::h264;

  bool operator==(const CameraCoreQuality&) const = default;
};
