#include "settings_window/tabs/recording/views/app_core_audio_education_sheet.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/views/guide_window_controller.h"
#include "platform/foundation/log.h"
#include "settings/store/system_colors.h"
#include "ui/controls/views/settings_text.h"
#include "support/backend/support_destination.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_root.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app_core_audio_guide_detail {

constexpr int kGuideMaxWidth = 960;

QLabel* paragraph(const QString& text, SettingsText::Tone tone) {
  auto* label = new SettingsText(text, SettingsTextStyle::body, QFont::Normal, tone);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QWidget* textSection(const QString& heading, const QStringList& paragraphs, QWidget* headingRow = nullptr) {
  auto* section = new QWidget;
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  if (headingRow) {
    column->addWidget(headingRow);
  } else {
    auto* title = new SettingsText(heading, SettingsTextStyle::title3, QFont::Bold, SettingsText::Tone::primary);
    title->setObjectName(QStringLiteral("AppCoreAudioGuideHeading"));
    title->setWordWrap(true);
    column->addWidget(title);
  }
  auto* body = new QVBoxLayout;
  body->setSpacing(8);
  for (const QString& text : paragraphs) body->addWidget(paragraph(text, SettingsText::Tone::primary));
  column->addLayout(body);
  return section;
}

// A question with its two-paragraph answer on a rounded control-background card.
class QuestionCard : public QWidget {
 public:
  QuestionCard(const QString& question, const QString& first, const QString& second) {
    setObjectName(QStringLiteral("AppCoreAudioGuideQuestion"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    auto* questionRow = new QHBoxLayout;
    questionRow->setSpacing(6);
    questionRow->addWidget(new SettingsText(tr("Q:"), SettingsTextStyle::body, QFont::DemiBold, SettingsText::Tone::primary),
                           0, Qt::AlignTop);
    m_question = new SettingsText(question, SettingsTextStyle::body, QFont::DemiBold, SettingsText::Tone::primary);
    m_question->setWordWrap(true);
    questionRow->addWidget(m_question, 1);
    column->addLayout(questionRow);
    auto* answerRow = new QHBoxLayout;
    answerRow->setSpacing(6);
    auto* a = new SettingsText(tr("A:"), SettingsTextStyle::callout, QFont::DemiBold, SettingsText::Tone::secondary);
    a->setMinimumWidth(22);
    answerRow->addWidget(a, 0, Qt::AlignTop);
    auto* answer = new QVBoxLayout;
    answer->setSpacing(8);
    answer->addWidget(paragraph(first, SettingsText::Tone::secondary));
    answer->addWidget(paragraph(second, SettingsText::Tone::secondary));
    answerRow->addLayout(answer, 1);
    column->addLayout(answerRow);
  }
  QString question() const { return m_question->text(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ThemePaint::fill(p, ThemePaint::roundedRect(QRectF(rect()), 12), ThemeEnvironment::context(this).k.surface2);
  }

 private:
  SettingsText* m_question;
};

QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  return line;
}

}  // namespace app_core_audio_guide_detail

using namespace app_core_audio_guide_detail;

AppCoreAudioEducationSheet::AppCoreAudioEducationSheet(const QColor& tealAccent, const QColor& perAppRoutingIconAccent,
                                                       QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("AppCoreAudioEducationSheet"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(28, 24, 28, 24);
  auto* page = new QWidget;
  page->setMaximumWidth(kGuideMaxWidth);
  outer->addStretch(0);
  outer->addWidget(page, 1);
  outer->addStretch(0);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(22);

  column->addWidget(textSection(
      tr("What AppCore is"),
      {tr("AppCore is Quillora’s screen recording engine built around reliable application audio. It captures your "
          "displays together with application audio (what apps are playing). Optional microphone and camera "
          "picture-in-picture are configured elsewhere in Recording settings.")}));
  column->addWidget(textSection(
      tr("Application audio is always on"),
      {tr("With AppCore, application audio capture is always enabled. You choose how that audio is sourced using the "
          "mode below—not whether to record it.")}));
  column->addWidget(textSection(
      tr("Full System Audio"),
      {tr("How it works: Quillora captures the display through X11 and records the sound server’s output monitor—the "
          "mix of everything applications are playing."),
       tr("Best for: everyday recordings where you want what you hear on this computer without configuring virtual "
          "devices."),
       tr("Tradeoffs: the track reflects the system mix; narrowing capture to a custom bus requires changing the "
          "sound server’s output routing yourself.")}));
  column->addWidget(textSection(
      tr("Per-App Audio (advanced)"),
      {tr("How it works: Quillora still captures video from the screen, but the application-audio track is recorded "
          "from one PulseAudio or PipeWire source you pick (the monitor of a null sink, a USB interface, or similar). "
          "Only audio that reaches that source appears on the app-audio track."),
       tr("Best for: creators who already use a patchbay, a digital audio workstation, or virtual sinks to build a "
          "dedicated mix bus."),
       tr("Why it’s advanced: you are responsible for routing. Quillora lists the sources the sound server offers; "
          "what appears depends on your drivers and sound server setup.")}));
  column->addWidget(textSection(
      tr("Audio Only capture"),
      {tr("Requires Per-App Audio. Under Application Audio Capture, choose Audio Only in the Capture shape control."),
       tr("Use Open Capture Window from the tray menu, floating toolbar, or recording hotkey. The capture window shows "
          "a live waveform of your routed bus (and a microphone lane when enabled) so you can verify levels before "
          "recording."),
       tr("Press Record inside the window to start. Pause, Stop, and post-stop scrub work in the same window. "
          "Quillora saves an M4A file with the application-audio track and an optional separate microphone track. No "
          "screen is captured.")}));

  auto* routingHeading = new QWidget;
  auto* routingRow = new QHBoxLayout(routingHeading);
  routingRow->setContentsMargins(0, 0, 0, 0);
  routingRow->setSpacing(10);
  auto* routingIcon = new SettingsSymbol(QStringLiteral("waveform.path"), 24, [perAppRoutingIconAccent](const QWidget*) {
    SettingsSymbol::Look look;
    look.color = perAppRoutingIconAccent;
    look.pointSize = 17;
    return look;
  });
  routingIcon->setObjectName(QStringLiteral("AppCoreAudioGuideRoutingIcon"));
  routingRow->addWidget(routingIcon);
  auto* routingTitle = new SettingsText(tr("Routing Options"), SettingsTextStyle::title3, QFont::Bold, SettingsText::Tone::primary);
  routingTitle->setObjectName(QStringLiteral("AppCoreAudioGuideHeading"));
  routingRow->addWidget(routingTitle);
  routingRow->addStretch(1);
  column->addWidget(textSection(
      QString(),
      {tr("Enable Quillora microphone capture for a simpler setup. When you use Per-App Audio, you can turn it off and "
          "route microphone and app audio through a virtual sink or an audio interface. Quillora records app audio and "
          "microphone audio on separate tracks by default for cleaner editing and control.")},
      routingHeading));
  column->addWidget(textSection(
      tr("About the Audio input device list"),
      {tr("This list is where you choose the source Quillora uses for the application-audio track—the routed “app "
          "sound” bus you want on the recording. It is not where you choose microphone audio for narration; "
          "microphone capture for AppCore is enabled separately in Recording settings, on its own track."),
       tr("Quillora records one chosen input at a time. If several sources need balancing, that happens outside "
          "Quillora—the frequently asked questions below cover typical cases.")}));
  column->addWidget(textSection(
      tr("Why AppCore can be the better default"),
      {tr("AppCore keeps the pipeline focused: strong defaults for application audio, optional microphone on a "
          "separate track, and a capture path tuned for Quillora.")}));
  column->addWidget(textSection(
      tr("Virtual devices and device names"),
      {tr("If you rename a virtual sink or source, the sound server may keep reporting the previous name until the "
          "device is removed and added again."),
       tr("After that, open Quillora → Recording → Application Audio Capture, then choose Refresh in the Audio input "
          "device list so Quillora reloads the updated device list.")}));

  auto* dividerBox = new QVBoxLayout;
  dividerBox->setContentsMargins(0, 4, 0, 4);
  dividerBox->addWidget(divider());
  column->addLayout(dividerBox);

  auto* questionsHeading = new QHBoxLayout;
  questionsHeading->setSpacing(8);
  questionsHeading->addWidget(new SettingsSymbol(QStringLiteral("questionmark.circle.fill"), 20, [](const QWidget*) {
    SettingsSymbol::Look look;
    look.color = SystemColors::teal();
    look.pointSize = 13;
    return look;
  }));
  questionsHeading->addWidget(
      new SettingsText(tr("Frequently Asked Questions"), SettingsTextStyle::body, QFont::DemiBold, SettingsText::Tone::primary));
  questionsHeading->addStretch(1);
  column->addLayout(questionsHeading);

  auto* questions = new QVBoxLayout;
  questions->setSpacing(20);
  questions->addWidget(new QuestionCard(
      tr("Can I use the Audio input device list to pick a virtual device when I have several microphones at "
         "different levels?"),
      tr("Yes, when those microphones are mixed into one source first. Quillora’s list picks a single input; it is not "
         "a multi-mic mixer with per-channel faders."),
      tr("If your routing tool, virtual sink, or digital audio workstation combines multiple mics at the levels you "
         "want and exposes one source to the sound server, you can select that source for Per-App Audio. Quillora "
         "records whatever arrives on that input, and the balancing stays outside Quillora.")));
  questions->addWidget(new QuestionCard(
      tr("I don’t want to rely on Quillora’s built-in microphone controls the way they work today—I need real level "
         "control. Can I set levels in my audio routing app and use that with Quillora?"),
      tr("Yes, for anything that is part of the signal on the input you select in the Audio input device list: set "
         "gains upstream, then choose that single input here."),
      tr("The separate narration microphone track (Recording settings) still follows that mic path unless you "
         "deliberately include your voice in the same routed bus you capture as application audio.")));
  questions->addWidget(new QuestionCard(
      tr("Do I have to use either an external mixer or a software mixer for Per-App Audio?"),
      tr("No. Per-App Audio does not require a mixer product. It requires one input that carries the application audio "
         "you want Quillora to record."),
      tr("People often use virtual sinks, loopback modules, or audio interfaces—with or without a literal "
         "mixer—because applications play to outputs, and Per-App mode records from an input you choose. The "
         "requirement is correct routing to an input, not owning a mixer.")));
  questions->addWidget(new QuestionCard(
      tr("What if I don’t want to do any kind of setup for Per-App Audio?"),
      tr("Skip Per-App Audio and use Full System Audio for AppCore instead. That mode records application audio from "
         "what the sound server is already playing, with no virtual sink or custom routing bus to configure."),
      tr("Per-App Audio is optional and aimed at people who already want that extra control; it always expects you to "
         "pick an input and accept that you are responsible for what reaches it. For the simplest path, stay on Full "
         "System Audio and turn on Per-App only when the extra setup is worth it.")));
  column->addLayout(questions);

  auto* support = new QVBoxLayout;
  support->setSpacing(0);
  support->addSpacing(20);
  support->addWidget(divider());
  support->addSpacing(12);
  auto* supportSection = textSection(
      tr("Support"), {tr("Need help setting up AppCore audio or virtual routing? Visit Quillora Support for setup "
                         "help, troubleshooting, and contact options.")});
  m_contact = new GlassyButton(tr("Contact Us"));
  m_contact->setObjectName(QStringLiteral("AppCoreAudioGuideContactUs"));
  m_contact->setSymbol(QStringLiteral("envelope.fill"));
  m_contact->setColor(tealAccent);
  QFont font = m_contact->font();
  font.setPointSizeF(13);
  font.setWeight(QFont::DemiBold);
  m_contact->setFont(font);
  // Said here, where it was pressed, when the page could not be opened.
  m_contactProblem = new QLabel;
  m_contactProblem->setObjectName(QStringLiteral("AppCoreAudioGuideContactProblem"));
  m_contactProblem->setTextFormat(Qt::PlainText);
  m_contactProblem->setWordWrap(true);
  m_contactProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_contactProblem->hide();
  connect(m_contact, &QAbstractButton::clicked, this, [this] {
    const QString problem = openSupportContactPage(m_open);
    m_contactProblem->setText(problem);
    m_contactProblem->setVisible(!problem.isEmpty());
  });
  auto* contactRow = new QHBoxLayout;
  contactRow->addWidget(m_contact);
  contactRow->addStretch(1);
  static_cast<QVBoxLayout*>(supportSection->layout())->addLayout(contactRow);
  static_cast<QVBoxLayout*>(supportSection->layout())->addWidget(m_contactProblem);
  support->addWidget(supportSection);
  column->addLayout(support);
  column->addStretch(1);
}

QStringList AppCoreAudioEducationSheet::headings() const {
  QStringList texts;
  for (const QLabel* label : findChildren<QLabel*>(QStringLiteral("AppCoreAudioGuideHeading"))) texts << label->text();
  return texts;
}

QStringList AppCoreAudioEducationSheet::questions() const {
  QStringList texts;
  for (const QWidget* card : findChildren<QWidget*>(QStringLiteral("AppCoreAudioGuideQuestion")))
    texts << static_cast<const QuestionCard*>(card)->question();
  return texts;
}

QString AppCoreAudioEducationSheet::openSupportContactPage(const std::function<bool(const QUrl&)>& open) {
  const QUrl address = SupportDestinations::url(SupportDestination::contactUs);
  QString problem;
  if (!address.isValid() || address.scheme().isEmpty())
    problem = tr("The support page's address is not set in this copy of Quillora.");
  else if (!(open ? open(address) : QDesktopServices::openUrl(address)))
    problem = tr("No web browser could open the support page. Its address is %1.").arg(address.toString());
  if (!problem.isEmpty()) qlog(QStringLiteral("⚠️ AppCoreAudioGuide: ") + problem);
  return problem;
}

QString AppCoreAudioEducationSheet::contactProblem() const {
  return m_contactProblem && !m_contactProblem->isHidden() ? m_contactProblem->text() : QString();
}

void AppCoreAudioEducationSheet::registerContent() {
  GuideWindowController::registerContentFactory(GuideWindowID::appCoreAudioEducation, [](GuideWindowID, GuideWindowSession&) {
    return new AppCoreAudioEducationSheet(SystemColors::teal(), colorblindAdjustedColor(SystemColors::purple()));
  });
}
