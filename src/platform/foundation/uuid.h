#pragma once

#include <QString>

namespace Uuid {

// Upper-case, no braces: "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
QString make();
bool isValid(const QString& text);

}  // namespace Uuid
