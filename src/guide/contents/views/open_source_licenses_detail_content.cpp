#include "guide/contents/views/open_source_licenses_detail_content.h"

#include "guide/contents/views/guide_content_parts.h"
#include "guide/views/guide_view_parts.h"
#include "settings/store/system_colors.h"
#include "ui/theme/views/themed_buttons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace open_source_licenses_detail {

QWidget* licenceDivider() {
  auto* frame = new QWidget;
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 4, 0, 4);
  auto* line = new QFrame;
  line->setObjectName(QStringLiteral("openSourceLicensesDivider"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  layout->addWidget(line);
  return frame;
}

QWidget* licenceParagraph(const QString& text) {
  return GuideViewParts::text(text, SettingsTextStyle::body);
}

}  // namespace open_source_licenses_detail

using namespace open_source_licenses_detail;

QUrl OpenSourceLicensesDetailContent::sevenZipWebsite() { return QUrl(QStringLiteral("https://www.7-zip.org/")); }
QUrl OpenSourceLicensesDetailContent::libwebpWebsite() {
  return QUrl(QStringLiteral("https://developers.google.com/speed/webp"));
}

OpenSourceLicensesDetailContent::OpenSourceLicensesDetailContent(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OpenSourceLicensesDetailContent"));
  m_column = new QWidget;
  m_column->setObjectName(QStringLiteral("openSourceLicensesColumn"));
  auto* stack = new QVBoxLayout(m_column);
  stack->setContentsMargins(28, 28, 28, 28);
  stack->setSpacing(24);
  stack->addWidget(componentBlock(
      QStringLiteral("7-Zip (command-line version)"), QStringLiteral("Developed by Igor Pavlov"),
      QStringLiteral("This application uses components of 7-Zip.\n7-Zip is licensed under the GNU Lesser General "
                     "Public License (LGPL)."),
      QStringLiteral("7-Zip website"), sevenZipWebsite(),
      QStringLiteral("This software uses 7-Zip in accordance with the LGPL. A copy of the license is installed with "
                     "this application.")));
  stack->addWidget(licenceDivider());
  stack->addWidget(componentBlock(
      QStringLiteral("libwebp (WebP image format tools)"), QStringLiteral("Developed by Google and contributors"),
      QStringLiteral("This application uses libwebp for WebP image encoding and decoding.\nlibwebp is licensed under "
                     "the BSD License."),
      QStringLiteral("libwebp website"), libwebpWebsite(),
      QStringLiteral("This software uses libwebp in accordance with the BSD license. A copy of the license is "
                     "installed with this application.")));
  stack->addWidget(licenceDivider());
  stack->addWidget(licenceParagraph(
      QStringLiteral("This application is provided free of charge and is not affiliated with, endorsed by, or sponsored "
                     "by the authors or organizations listed above.")));
  stack->addWidget(licenceParagraph(
      QStringLiteral("All third-party components remain the property of their respective copyright holders.")));
  stack->addWidget(licenceParagraph(
      QStringLiteral("Full license texts for all third-party components are included in:\n"
                     "\"share/doc/quillora/third-party-licenses/\" inside this application's installation folder.")));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GuideContentParts::limitedWidth(m_column, 1200, false));
}

QWidget* OpenSourceLicensesDetailContent::componentBlock(const QString& title, const QString& credit,
                                                         const QString& licence, const QString& linkLabel,
                                                         const QUrl& link, const QString& usage) {
  auto* block = new QWidget;
  block->setObjectName(QStringLiteral("openSourceLicensesComponent"));
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(GuideViewParts::text(title, SettingsTextStyle::title3, QFont::Bold));
  column->addWidget(GuideViewParts::text(credit, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));
  column->addWidget(licenceParagraph(licence));
  auto* button = new GlassyButton(linkLabel);
  button->setObjectName(QStringLiteral("openSourceLicensesLink"));
  button->setColor(GuideViewParts::adjusted(SystemColors::teal()));
  button->setProminent(true);
  button->setCompact(false);
  button->setAccessibleName(linkLabel);
  button->setToolTip(link.toString());
  button->setCursor(Qt::PointingHandCursor);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(button, &QAbstractButton::clicked, this, [link] { GuideContentParts::openGuideLink(link); });
  m_links << button;
  column->addWidget(button);
  column->addWidget(licenceParagraph(usage));
  return block;
}
