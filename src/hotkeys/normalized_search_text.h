#pragma once

#include <QString>

// The cleaning every search of the application applies to its query and to the texts it looks
// in: trimmed, lower-cased (no locale), each "-" a space, runs of white space one space. So
// "  Multi-Display " and "multi display" are the same query.
QString normalizedSearchText(const QString& text);
