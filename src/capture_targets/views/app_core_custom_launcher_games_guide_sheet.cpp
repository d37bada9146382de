#include "capture_targets/views/app_core_custom_launcher_games_guide_sheet.h"

#include "capture_targets/views/window_picker_look.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* guideSheetText(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);  // wraps in full, never cut off
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  label->setFont(font);
  return label;
}

}  // namespace

AppCoreCustomLauncherGamesGuideSheet::AppCoreCustomLauncherGamesGuideSheet(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AppCoreCustomLauncherGamesGuideSheet"));
  auto* column = new QVBoxLayout(this);
  // Its window gives it no margins: its own keep the lines off the frame, as the other sheets do.
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(20);
  auto* intro = guideSheetText(
      tr("Set up custom launcher games in Settings → Recording → Recognized Game Apps (under Application Audio "
         "Capture): add your launcher, start the game, then record here. Games started from Steam, and apps your "
         "desktop lists as games, are recognized without that setup."),
      12, QFont::Normal, this);
  intro->setProperty("guideSecondary", true);
  column->addWidget(intro);
  auto* windowMode = new QVBoxLayout;
  windowMode->setSpacing(8);
  m_heading = guideSheetText(tr("Recording in window mode"), 12, QFont::DemiBold, this);
  windowMode->addWidget(m_heading);
  // No sentence about a screen-sharing indicator: an X11 desktop draws none while we record.
  auto* fullscreen = guideSheetText(
      tr("If the game is fullscreen, use windowed or borderless window mode so Quillora can target the game window. "
         "Fullscreen exclusive modes are not available for per-window capture."),
      11, QFont::Normal, this);
  fullscreen->setProperty("guideSecondary", true);
  windowMode->addWidget(fullscreen);
  column->addLayout(windowMode);
  column->addStretch(1);
}

void AppCoreCustomLauncherGamesGuideSheet::paintEvent(QPaintEvent* event) {
  // The heading takes the theme's primary text colour for the current scheme; the rest the
  // secondary colour, deepened where it would not read on the window (4.5:1, 7:1 under High
  // Contrast): the theme's own is a translucent grey, 3.9:1 on Terrace.
  const QColor primary = WindowPickerLook::primaryText(this);
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const QColor window = ThemePaint::composited(palette().color(QPalette::Window), ctx.dark() ? Qt::black : Qt::white);
  const double ratio = ctx.profile() == QuilloraUIThemeChromeProfile::highContrast ? 7.0 : 4.5;
  QColor secondary = ThemePaint::composited(WindowPickerLook::secondaryText(this), window);
  if (ThemePaint::contrastRatio(secondary, window) < ratio) secondary = ThemePaint::readableText(secondary, window, ratio);
  for (QLabel* label : findChildren<QLabel*>()) {
    QPalette palette = label->palette();
    const QColor wanted = label == m_heading ? primary : secondary;
    if (palette.color(QPalette::WindowText) == wanted) continue;
    palette.setColor(QPalette::WindowText, wanted);
    label->setPalette(palette);
  }
  QWidget::paintEvent(event);
}
