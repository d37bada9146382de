#include "support/windows/views/support_blocked_link_notice.h"

#include "ui/theme/theme_symbol.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace blocked_link_notice_detail {

constexpr int kOuterInset = 12;
constexpr int kInnerInset = 12;

QString noticeSymbolName() {
  return ThemeSymbol::exists(QStringLiteral("exclamationmark.circle.fill")) ? QStringLiteral("exclamationmark.circle.fill")
                                                                              : QStringLiteral("exclamationmark.circle");
}

// The notice's leading symbol in the text colour.
class NoticeSymbol final : public QWidget {
 public:
  explicit NoticeSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ThemeSymbol::paint(painter, QRectF(rect()), noticeSymbolName(), 16, palette().color(QPalette::WindowText));
  }
};

}  // namespace blocked_link_notice_detail

using namespace blocked_link_notice_detail;

SupportBlockedLinkNotice::SupportBlockedLinkNotice(const QString& text, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), m_text(text), m_onDismiss(std::move(onDismiss)) {
  setObjectName(QStringLiteral("supportBlockedLinkNotice"));
  setAccessibleName(text);
  setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kOuterInset + kInnerInset, kOuterInset + kInnerInset, kOuterInset + kInnerInset,
                          kOuterInset + kInnerInset);
  row->setSpacing(10);
  row->setAlignment(Qt::AlignTop);
  auto* symbol = new NoticeSymbol(this);
  symbol->setAccessibleName(QString());
  row->addWidget(symbol, 0, Qt::AlignTop);
  m_label = new QLabel(text, this);
  m_label->setObjectName(QStringLiteral("supportBlockedLinkNoticeText"));
  m_label->setTextFormat(Qt::PlainText);
  m_label->setWordWrap(true);
  m_label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  QFont font = m_label->font();
  font.setPointSizeF(font.pointSizeF() * 0.95);  // callout
  m_label->setFont(font);
  row->addWidget(m_label, 1, Qt::AlignTop);
  m_dismiss = new QToolButton(this);
  m_dismiss->setObjectName(QStringLiteral("supportBlockedLinkNoticeDismiss"));
  m_dismiss->setAutoRaise(true);
  m_dismiss->setIcon(QIcon::fromTheme(QStringLiteral("xmark"), QIcon(QStringLiteral(":/icons/quillora-symbols/scalable/xmark.svg"))));
  m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
  m_dismiss->setToolTip(QStringLiteral("Dismiss"));
  connect(m_dismiss, &QToolButton::clicked, this, [this] {
    if (m_onDismiss) m_onDismiss();
  });
  row->addWidget(m_dismiss, 0, Qt::AlignTop);
}

int SupportBlockedLinkNotice::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

void SupportBlockedLinkNotice::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF banner = QRectF(rect()).adjusted(kOuterInset + 0.5, kOuterInset + 0.5, -kOuterInset - 0.5, -kOuterInset - 0.5);
  QPainterPath path;
  path.addRoundedRect(banner, 10, 10);
  QColor material = palette().color(QPalette::Window);
  material.setAlphaF(0.94);
  painter.fillPath(path, material);
  QColor border = palette().color(QPalette::WindowText);
  border.setAlphaF(0.12);
  painter.setPen(QPen(border, 1));
  painter.drawPath(path);
}

SupportWebNoticeHost::SupportWebNoticeHost(QWidget* webView, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("supportWebNoticeHost"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (webView) {
    // The same view every time the window's content is built: taken from where it was.
    layout->addWidget(webView);
    webView->show();
  }
}

void SupportWebNoticeHost::setNotice(const std::optional<QString>& text, std::function<void()> onDismiss) {
  // The same notice stays as it is (no flicker when the window refreshes for something else).
  if (m_notice && text && m_notice->text() == *text) return;
  delete m_notice;
  m_notice = nullptr;
  if (!text) return;
  m_notice = new SupportBlockedLinkNotice(*text, std::move(onDismiss), this);
  placeNotice();
  m_notice->show();
  m_notice->raise();
}

void SupportWebNoticeHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeNotice();
}

void SupportWebNoticeHost::placeNotice() {
  if (!m_notice) return;
  const int height = std::min(this->height(), m_notice->heightForWidth(width()));
  m_notice->setGeometry(0, this->height() - height, width(), height);
}
