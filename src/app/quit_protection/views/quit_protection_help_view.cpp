#include "app/quit_protection/views/quit_protection_help_view.h"

#include "ui/theme/theme_symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quit_protection_help_detail {

// A paragraph's leading symbol, in the colour of the text beside it.
class HelpSymbol : public QWidget {
 public:
  HelpSymbol(const QString& name, QWidget* parent = nullptr) : QWidget(parent), m_name(name) {
    setFixedSize(20, 20);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ThemeSymbol::paint(p, QRectF(rect()), m_name, 16, palette().color(QPalette::WindowText));
  }

 private:
  QString m_name;
};

}  // namespace quit_protection_help_detail

using namespace quit_protection_help_detail;

const QList<QuitProtectionHelpView::Section>& QuitProtectionHelpView::sections() {
  using P = Paragraph;
  static const QList<Section> all{
      {QStringLiteral("What is Quit Protection?"),
       {QStringLiteral("**Enable Quit Protection** is on by default. It keeps Quillora from closing while a capture is "
                       "active or its file is still being saved."),
        QStringLiteral("**Silent Settings Quit Protection** is a separate option, off by default; it is described "
                       "below."),
        QStringLiteral("• **Active recording**: a screen, window, region, camera or web recording, including a web "
                       "tab that is starting, recording, paused or stopping."),
        QStringLiteral("• **File saving**: a recording whose file is still being written."),
        QStringLiteral("• **Open recording interfaces**: a browser window, the camera window, the camera overlay or "
                       "recording control bar, or a region kill switch."),
        QStringLiteral("• **Settings only when camera is enabled**: the Settings window or a settings slice is open "
                       "while the camera is on.")}},
      {QStringLiteral("When does Enable Quit Protection activate?"),
       {P(QStringLiteral("**During recording**\nAny recording in progress holds the quit back until it stops."), QStringLiteral("video.fill")),
        P(QStringLiteral("**During file saving**\nQuillora waits until the recording's file is completely written."), QStringLiteral("square.and.arrow.down")),
        P(QStringLiteral("**Open recording interfaces**\nBrowser and camera windows, recording overlays and region "
                       "kill switches keep Quillora open while they are on screen."), QStringLiteral("slider.horizontal.3")),
        P(QStringLiteral("**Settings when camera is enabled**\nWith the camera on, an open Settings window holds "
                       "the quit back too."), QStringLiteral("gearshape.fill"))}},
      {QStringLiteral("What happens when quit is blocked?"),
       {P(QStringLiteral("**Overlay (optional)**\nA small overlay in the middle of the screen shows the reason. "
                       "Whether it appears and how long it stays are settings. It does not appear when a quit is "
                       "cancelled silently."), QStringLiteral("exclamationmark.triangle.fill")),
        P(QStringLiteral("**System banner**\nA notification banner repeats the reason when Quillora may show "
                       "notifications. A silent cancel shows neither overlay nor banner."), QStringLiteral("bell.fill"))}},
      {QStringLiteral("How to safely close Quillora"),
       {QStringLiteral("1. Stop active recordings, web recording tabs included."),
        QStringLiteral("2. Wait for the camera icon in the system tray to return to normal."),
        QStringLiteral("3. Close browser and camera windows and dismiss visible overlays."),
        QStringLiteral("4. Close Settings when the camera is enabled."),
        QStringLiteral("5. Close the windows covered by Silent Settings Quit Protection when that option is on."),
        QStringLiteral("6. Wait a few seconds for files to finish saving."),
        QStringLiteral("7. **Quit normally** — no protection will activate")}},
      {QStringLiteral("Troubleshooting"),
       {P(QStringLiteral("**App won’t quit even after stopping?**\nWait a few seconds for file saving to complete."), QStringLiteral("questionmark.circle")),
        P(QStringLiteral("**Why can’t I quit during recording?**\nTo prevent corrupted or incomplete video files."), QStringLiteral("questionmark.circle")),
        P(QStringLiteral("**How do I turn protection off?**\nTurn off Enable Quit Protection on the App Behavior "
                       "tab. The silent option is a separate switch on the same card."), QStringLiteral("questionmark.circle"))}},
      {QStringLiteral("Silent Settings Quit Protection (optional, off by default)"),
       {QStringLiteral("This option is separate from Enable Quit Protection and stays off until you turn it on."),
        QStringLiteral("Once on, **All Windows** is on by default: Quit is cancelled with no overlay and no banner "
                       "while any settings window is open, minimised windows included."),
        QStringLiteral("With All Windows off, a checklist decides which windows count; nothing is ticked at first."),
        QStringLiteral("Even with Enable Quit Protection off, the silent option still cancels the quit."),
        QStringLiteral("• The main Settings window\n• Settings Sections\n• Every settings slice and parked card (one "
                       "choice covers both presentations of a card)\n• Settings Window & Menu")}},
  };
  return all;
}

QuitProtectionHelpView::QuitProtectionHelpView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("QuitProtectionHelpView"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* page = new QWidget;
  page->setMaximumWidth(640);
  auto* stack = new QVBoxLayout(page);
  stack->setContentsMargins(28, 24, 28, 24);
  stack->setSpacing(22);
  for (const Section& section : sections()) {
    auto* block = new QVBoxLayout;
    block->setSpacing(10);
    auto* heading = new QLabel(section.heading);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(17);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setWordWrap(true);
    block->addWidget(heading);
    for (const Paragraph& paragraph : section.paragraphs) {
      // Markdown joins single line breaks; two spaces keep the headline on its own line.
      QString text = paragraph.text;
      text.replace(QLatin1Char('\n'), QStringLiteral("  \n"));
      auto* body = new QLabel(text);
      body->setTextFormat(Qt::MarkdownText);
      body->setWordWrap(true);
      body->setTextInteractionFlags(Qt::TextSelectableByMouse);
      if (paragraph.symbol.isEmpty()) {
        block->addWidget(body);
        continue;
      }
      auto* row = new QHBoxLayout;
      row->setSpacing(8);
      row->addWidget(new HelpSymbol(paragraph.symbol), 0, Qt::AlignTop);
      row->addWidget(body, 1);
      block->addLayout(row);
    }
    stack->addLayout(block);
  }
  stack->addStretch(1);
  scroll->setWidget(page);
}
