#pragma once

#include <QColor>
#include <QList>
#include <QString>

class UserDefaults;

// The Media Studio's two modes, and `lastUsed`, a request resolved before it is stored anywhere.
class MediaStudioMode {
 public:
  enum Value { batch, archive, lastUsed };

  constexpr MediaStudioMode(Value value = batch) : m_value(value) {}
  constexpr operator Value() const { return m_value; }

  static QList<MediaStudioMode> allCases() { return {batch, archive, lastUsed}; }
  QString rawValue() const;  // "batch", "archive", "lastUsed"
  QString title() const;     // "Batch", "Archive", "Last Used"
  QColor accent() const;     // teal, indigo, teal; through the colour-vision mapping

  // "MediaStudioLastMode": "archive" gives archive, anything else batch; the legacy "edit" is
  // rewritten to "batch" as it is read.
  static MediaStudioMode storedLastMode(UserDefaults& defaults);
  // batch and archive only; lastUsed writes nothing.
  void rememberAsLastMode(UserDefaults& defaults) const;

  static constexpr const char* kLastModeKey = "MediaStudioLastMode";

 private:
  Value m_value;
};
