#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// A named symbol of the application's set in one colour, for the browsers' buttons.
QIcon webCaptureSymbolIcon(const QString& name, const QColor& color, int side = 16);
