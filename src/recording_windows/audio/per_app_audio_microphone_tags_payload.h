#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// A tag colour as stored: red, green, blue and opacity, each 0…1 once the program made it.
struct PerAppAudioMicrophoneTagColorComponents {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;

  // Each component clamped to 0…1; not a number becomes 0.
  static PerAppAudioMicrophoneTagColorComponents clamped(double r, double g, double b, double a);
  // From a chosen colour: its RGB reading (an extended-range colour keeps its raw components,
  // then clamped).
  static PerAppAudioMicrophoneTagColorComponents fromColor(const QColor& color);
  // The colour every tag view paints.
  QColor color() const;

  bool operator==(const PerAppAudioMicrophoneTagColorComponents&) const = default;
};

struct PerAppAudioMicrophoneTagDefinition {
  QString id;
  QString title;
  PerAppAudioMicrophoneTagColorComponents color;
  bool operator==(const PerAppAudioMicrophoneTagDefinition&) const = default;
};

// The user's microphone tags: the library in creation order and, per input device, the tags
// assigned to it in assignment order. After every operation each assigned id names a
// definition, no device lists an id twice and no device keeps an empty list.
struct PerAppAudioMicrophoneTagsPayload {
  QList<PerAppAudioMicrophoneTagDefinition> definitions;
  QMap<QString, QStringList> deviceTagIDs;

  bool operator==(const PerAppAudioMicrophoneTagsPayload&) const = default;

  // Stored form: compact JSON with every key required. None when the bytes are not that.
  static std::optional<PerAppAudioMicrophoneTagsPayload> decode(const QByteArray& json);
  QByteArray encode() const;

  // The definitions assigned to the device (exact identifier, no trimming), in its order.
  QList<PerAppAudioMicrophoneTagDefinition> tags(const QString& deviceUID) const;
  bool isTagAssigned(const QString& tagID, const QString& deviceUID) const;

  void pruneAssignments();
  void removeTagFromAllDevices(const QString& tagID);
  // A blank title (after trimming) changes nothing.
  void addTag(const QString& title, const QColor& color);
  void deleteTag(const QString& tagID);
  void setTagAssigned(const QString& tagID, const QString& deviceUID, bool assigned);
};
