#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

// Device names as the chooser's search compares them: decomposed, without combining marks,
// case-folded ("Null Óutput" and "null output" are the same).
QString foldedDeviceSearchText(const QString& text);
// Whether `name` contains the query, ignoring case and diacritics; an empty (or blank) query
// matches every name.
bool deviceNameMatchesQuery(const QString& name, const QString& query);
// The locale's case-insensitive order of names (negative: a before b).
int compareDeviceNames(const QString& a, const QString& b);

// Sorts `items` by the name `nameOf` gives, in that order; equal names keep their order.
template <typename T, typename NameOf>
void sortByDeviceName(std::vector<T>& items, NameOf nameOf) {
  std::stable_sort(items.begin(), items.end(),
                   [&](const T& a, const T& b) { return compareDeviceNames(nameOf(a), nameOf(b)) < 0; });
}
