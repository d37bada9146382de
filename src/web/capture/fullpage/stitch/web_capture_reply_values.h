#pragma once

#include <QString>
#include <QVariant>

// Values read from page-script replies and written into script text, one rule for the pipeline.

// A number or a Boolean (1 or 0) gives its value; anything else, or a value that is not finite, 0.
double webCaptureReplyNumber(const QVariant& value);

// The shortest decimal text that reads back as the same double, with at least one digit after
// the point ("100.0", "100.5", "100.33333333333333").
QString webCaptureDecimalText(double value);
