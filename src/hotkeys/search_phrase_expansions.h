#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// What a cleaned search phrase also means, in the order a query tries them: the vocabulary the
// features guide's search and the Hot Keys tab's search share.
const QHash<QString, QStringList>& searchPhraseExpansions();
