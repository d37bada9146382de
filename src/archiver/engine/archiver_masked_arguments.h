#pragma once

#include <QString>
#include <QStringList>

// A tool's argument list as it may appear in a log line: the value after "-P" (zip, unzip) and a
// password glued to "-p" (7-Zip) become "****"; names after "--" are left as they are.
QStringList archiverMaskedArguments(const QStringList& arguments);
// The tool and its masked arguments, each quoted when it holds a space.
QString archiverLoggedCommand(const QString& tool, const QStringList& arguments);
