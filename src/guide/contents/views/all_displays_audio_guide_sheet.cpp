#include "guide/contents/views/all_displays_audio_guide_sheet.h"

#include "guide/contents/views/guide_content_parts.h"
#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "guide/views/guide_view_parts.h"
#include "settings/store/system_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace all_displays_audio_detail {

using GuideContentParts::markdownText;
using Tone = SettingsText::Tone;

QColor sheetGreen() { return GuideViewParts::adjusted(SystemColors::green()); }

QWidget* sheetParagraph(const QString& markdown, Tone tone = Tone::primary,
                        SettingsTextStyle style = SettingsTextStyle::body) {
  return markdownText(markdown, style, tone);
}

// A section heading: the green symbol and the plain heading, on one line.
QWidget* sheetHeading(const QString& symbol, const QString& title) {
  auto* heading = new QWidget;
  heading->setObjectName(QStringLiteral("allDisplaysAudioHeading"));
  auto* row = GuideViewParts::row(heading, 8);
  row->addWidget(GuideViewParts::symbol(symbol, 13, sheetGreen()), 0, Qt::AlignVCenter);
  row->addWidget(GuideViewParts::headline(title), 1, Qt::AlignVCenter);
  return heading;
}

QWidget* sheetDivider() {
  auto* frame = new QWidget;
  frame->setObjectName(QStringLiteral("allDisplaysAudioDivider"));
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 4, 0, 4);
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  layout->addWidget(line);
  return frame;
}

QWidget* sheetColumn(int spacing, const QList<QWidget*>& children) {
  auto* column = new QWidget;
  auto* layout = GuideViewParts::column(column, spacing);
  for (QWidget* child : children) layout->addWidget(child);
  return column;
}

QWidget* introduction() {
  return sheetColumn(
      14, {sheetParagraph(QStringLiteral("When you use **more than one monitor** and record **all of them at once**, "
                                         "Quillora saves **separate video files**—usually **one file per screen**.")),
           sheetParagraph(QStringLiteral(
               "You still only record **one** microphone or app **audio track** at a time. The **1 file** and **Every "
               "file** controls decide whether that **audio track** is placed on **every** video file, or on **just "
               "one** of them (with the others left as video-only, no duplicate track).")),
           sheetParagraph(QStringLiteral("The sections below explain **when** this appears and what **each choice** does."))});
}

QWidget* calloutCard() {
  auto* card = new GuideSurface(10);
  card->setObjectName(QStringLiteral("allDisplaysAudioCallout"));
  card->setOpacities(0.04, 0.08);
  auto* row = GuideViewParts::row(card, 14, QMargins(14, 14, 14, 14));
  QColor bar = sheetGreen();
  bar.setAlphaF(0.85f);
  row->addWidget(new GuideAccentBar(bar, 4, 3));
  auto* text = sheetColumn(
      6, {GuideViewParts::headline(QStringLiteral("In plain words")),
          sheetParagraph(QStringLiteral("Think of **several videos** saving at once, but **one** mic or app **audio "
                                        "track** to attach. You choose: add that **audio track** to **every** file, or "
                                        "to **one** file only so the others stay **picture-only** (no audio track on "
                                        "those)."),
                         Tone::secondary)});
  row->addWidget(text, 1, Qt::AlignTop);
  return card;
}

QWidget* bulletRows() {
  auto* column = new QWidget;
  auto* layout = GuideViewParts::column(column, 10);
  for (const QString& bullet : AllDisplaysAudioGuideSheet::bulletTexts()) {
    auto* rowWidget = new QWidget;
    rowWidget->setObjectName(QStringLiteral("allDisplaysAudioBullet"));
    auto* row = GuideViewParts::row(rowWidget, 10);
    row->addWidget(GuideViewParts::text(QStringLiteral("•"), SettingsTextStyle::body, QFont::Bold, Tone::secondary), 0,
                   Qt::AlignTop);
    row->addWidget(sheetParagraph(bullet), 1, Qt::AlignTop);
    layout->addWidget(rowWidget);
  }
  return column;
}

QWidget* choiceCard(const QString& anchor, const QString& title, const QString& text) {
  QWidget* card = sheetColumn(6, {markdownText(title, SettingsTextStyle::subheadline, Tone::primary, QFont::DemiBold),
                                  sheetParagraph(text, Tone::secondary)});
  card->setObjectName(QStringLiteral("allDisplaysAudioChoice_") + anchor);
  FeatureGuideAnchor::mark(card, anchor);
  return card;
}

QWidget* soundSource(const QString& symbol, const QString& text) {
  auto* rowWidget = new QWidget;
  auto* row = GuideViewParts::row(rowWidget, 8);
  row->addWidget(GuideViewParts::symbol(symbol, 13, sheetGreen()), 0, Qt::AlignTop);
  row->addWidget(sheetParagraph(text), 1, Qt::AlignTop);
  return rowWidget;
}

}  // namespace all_displays_audio_detail

using namespace all_displays_audio_detail;

QStringList AllDisplaysAudioGuideSheet::anchorIds() {
  return {QStringLiteral("intro"), QStringLiteral("oneFileMode"), QStringLiteral("everyFileMode")};
}

QStringList AllDisplaysAudioGuideSheet::bulletTexts() {
  return {QStringLiteral("You’re using **more than one screen** and you chose to record **all of them** in one go."),
          QStringLiteral("Quillora is set to **MobilityCore** or **App Core** (those names appear on the **Recording** "
                         "tab)."),
          QStringLiteral("**Sound is turned on** for that style: the **microphone** for MobilityCore, or **app sound** "
                         "options when **App Core** is selected—in **Quillora → Settings → Recording**."),
          QStringLiteral("For **App Core**, use the **Application Audio Capture** section on that same tab after you pick "
                         "**App Core**.")};
}

AllDisplaysAudioGuideSheet::AllDisplaysAudioGuideSheet(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AllDisplaysAudioGuideSheet"));
  m_column = new QWidget;
  m_column->setObjectName(QStringLiteral("allDisplaysAudioColumn"));
  auto* stack = GuideViewParts::column(m_column, 28, QMargins(28, 24, 28, 16));

  QLabel* title = markdownText(QStringLiteral("When you record every screen, where does the sound go?"),
                               SettingsTextStyle::title3, Tone::primary, QFont::Bold);
  title->setObjectName(QStringLiteral("allDisplaysAudioTitle"));
  FeatureGuideAnchor::mark(title, QStringLiteral("intro"));
  stack->addWidget(title);
  stack->addWidget(introduction());
  stack->addWidget(calloutCard());
  stack->addWidget(sheetHeading(QStringLiteral("eye"), QStringLiteral("You’ll only see this when…")));
  stack->addWidget(bulletRows());
  stack->addWidget(sheetDivider());
  stack->addWidget(sheetHeading(QStringLiteral("slider.horizontal.3"), QStringLiteral("The two choices")));
  stack->addWidget(sheetParagraph(QStringLiteral("These match the **1 file** and **Every file** buttons in Quillora."),
                                  Tone::secondary, SettingsTextStyle::subheadline));
  stack->addWidget(sheetColumn(
      16, {choiceCard(QStringLiteral("oneFileMode"), QStringLiteral("**1 file** — one audio track on one recording"),
                      QStringLiteral("Attaches your microphone or app **audio track** to **one** of the screen recordings. "
                                     "The **other** recordings are saved as **video only**, with no audio track of "
                                     "their own. You pick that monitor by the **display names** your desktop shows in "
                                     "its display settings; displays listed by **number** follow the **left-to-right** "
                                     "order of your display arrangement.")),
           choiceCard(QStringLiteral("everyFileMode"), QStringLiteral("**Every file** — same audio track on each"),
                      QStringLiteral("Duplicates **the same** microphone or app **audio track** onto **every** display’s "
                                     "file. You still get **one video file per screen**; each file carries an "
                                     "**identical audio track**."))}));
  stack->addWidget(sheetDivider());
  stack->addWidget(sheetHeading(QStringLiteral("rectangle.3.group"), QStringLiteral("Choosing the screen (for “1 file” only)")));
  stack->addWidget(sheetParagraph(QStringLiteral(
      "After you pick **1 file**, choose **which monitor’s video** should carry the **audio track**. The **main "
      "screen** is usually the default; if you choose another, Quillora **remembers** it for the next recording. The "
      "list uses the display names your desktop shows, and the short **hover help** of the controls names the display "
      "that gets the audio track.")));
  stack->addWidget(sheetDivider());
  stack->addWidget(sheetHeading(QStringLiteral("cpu"), QStringLiteral("Mic recording vs app sound")));
  stack->addWidget(sheetColumn(
      10, {soundSource(QStringLiteral("mic.fill"),
                       QStringLiteral("**MobilityCore** records with your **microphone**. Turn the mic on in **Quillora → "
                                      "Settings → Recording**. If the **wrong microphone** is active, pick the input "
                                      "device in **your desktop's sound settings**.")),
           soundSource(QStringLiteral("speaker.wave.3"),
                       QStringLiteral("**App Core** records **sound from your apps**, with an optional **microphone**. "
                                      "Set that up in **Quillora → Settings → Recording**: choose **App Core**, then use "
                                      "the **Application Audio Capture** section on that tab—not from the desktop's "
                                      "sound settings for App Core."))}));
  stack->addWidget(sheetDivider());
  stack->addWidget(sheetHeading(QStringLiteral("macwindow.on.rectangle"), QStringLiteral("Multiple Windows and Multiple Regions")));
  stack->addWidget(sheetParagraph(QStringLiteral(
      "**Multiple Windows** and **Multiple Regions** use a similar idea: you get **one file per window or region**, but "
      "still only **one microphone track**. Before recording starts, you pick **which slot** gets the mic—the UI "
      "differs from All Displays, but the one-mic-slot concept is the same.")));
  stack->addWidget(sheetDivider());
  stack->addWidget(sheetHeading(QStringLiteral("gearshape"), QStringLiteral("Where to change these settings")));
  stack->addWidget(sheetParagraph(QStringLiteral(
      "The same choices are in **Quillora → Settings → Recording** (when this section appears) and in the **speaker** "
      "menu on the **floating toolbar** next to Record. Changes **stay matched** between both places.")));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GuideContentParts::limitedWidth(m_column, 720, true));
}
