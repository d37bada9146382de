#include "recording_windows/audio/audio_input_device_search.h"

#include <QChar>
#include <QCollator>

QString foldedDeviceSearchText(const QString& text) {
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString folded;
  folded.reserve(decomposed.size());
  for (const QChar c : decomposed)
    if (!c.isMark()) folded.append(c);
  return folded.toCaseFolded();
}

bool deviceNameMatchesQuery(const QString& name, const QString& query) {
  const QString wanted = query.trimmed();
  if (wanted.isEmpty()) return true;
  return foldedDeviceSearchText(name).contains(foldedDeviceSearchText(wanted));
}

int compareDeviceNames(const QString& a, const QString& b) {
  static thread_local QCollator collator = [] {
    QCollator made;
    made.setCaseSensitivity(Qt::CaseInsensitive);
    return made;
  }();
  return collator.compare(a, b);
}
