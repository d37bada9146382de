#pragma once

#include "ui/controls/views/settings_text.h"

#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;

// Pieces the guide window contents share: the fallback of a window whose opener left out its
// context, padding, Markdown texts and the one way a link in a guide text is followed.
namespace GuideContentParts {

// The text a window shows in place of its content while the context it needs is missing:
// verbatim, subheadline, secondary, with the standard padding and nothing else.
QWidget* contextFallback(const QString& text);
// `content` inset by `horizontal` left and right and `vertical` top and bottom.
QWidget* padded(QWidget* content, int horizontal, int vertical);
// `content` limited to `maxWidth`, leading (or centred) in whatever width it is given.
QWidget* limitedWidth(QWidget* content, int maxWidth, bool centred);

// Inline Markdown (a run between double asterisks is bold) in a text style and tone, wrapping;
// its links go through openGuideLink.
QLabel* markdownText(const QString& markdown, SettingsTextStyle style, SettingsText::Tone tone,
                     QFont::Weight weight = QFont::Normal);

// Lets the layouts measure every wrapping text under `root` at the width it gets, so that a text
// is exactly as tall as its lines (a settings text alone is sized by a guessed width).
void measureWrappedTextsByWidth(QWidget* root);

// Follows a link of a guide text: web addresses open in the default browser; anything else is
// logged and left alone, so a guide text can never start a program or open a local file.
void openGuideLink(const QUrl& url);

// Marks a selectable button so that assistive technology reads it as selected while `selected`.
void setAccessibleSelected(QWidget* button, bool selected);
bool isAccessibleSelected(const QWidget* button);

}  // namespace GuideContentParts
