#include "ui/theme/views/quillora_share_toolbar_button.h"

#include "platform/foundation/log.h"
#include "platform/foundation/process_runner.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

namespace QuilloraSharePickerPresenter {
namespace {

bool fileExists(const QUrl& url) { return url.isLocalFile() && QFileInfo::exists(url.toLocalFile()); }

void sendByEmail(const QList<QUrl>& urls) {
  const QString tool = emailTool();
  if (tool.isEmpty()) return;
  ProcessRequest request;
  request.program = tool;
  for (const QUrl& url : urls) request.arguments << QStringLiteral("--attach") << url.toLocalFile();
  request.timeoutMs = 120000;
  auto* runner = new ProcessRunner(qApp);
  runner->start(request, [runner](const ProcessResult& result) {
    if (!result.succeeded()) qlog(QStringLiteral("⚠️ Share: xdg-email did not start the mail composer"));
    runner->deleteLater();
  });
}

}  // namespace

QString emailTool() {
  for (const char* path : {"/usr/bin/xdg-email", "/usr/local/bin/xdg-email"}) {
    const QFileInfo tool(QString::fromLatin1(path));
    if (tool.isFile() && tool.isExecutable()) return tool.absoluteFilePath();
  }
  return {};
}

QMenu* present(const QList<QUrl>& fileURLs, QWidget* anchor) {
  QList<QUrl> urls;
  for (const QUrl& url : fileURLs)
    if (fileExists(url)) urls << url;
  if (urls.isEmpty()) return nullptr;

  auto* menu = new QMenu(anchor);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QStringLiteral("QuilloraSharePicker"));
  menu->addAction(QObject::tr("Copy"), menu, [urls] {
    auto* data = new QMimeData;
    data->setUrls(urls);  // text/uri-list, what file managers paste
    QGuiApplication::clipboard()->setMimeData(data);
  });
  menu->addAction(QObject::tr("Copy Path"), menu, [urls] {
    QStringList paths;
    for (const QUrl& url : urls) paths << url.toLocalFile();
    QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
  });
  menu->addAction(QObject::tr("Open With Default Application"), menu, [urls] {
    for (const QUrl& url : urls) QDesktopServices::openUrl(url);
  });
  if (!emailTool().isEmpty())
    menu->addAction(QObject::tr("Send by Email…"), menu, [urls] { sendByEmail(urls); });
  menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
  return menu;
}

}  // namespace QuilloraSharePickerPresenter

QuilloraShareToolbarButton::QuilloraShareToolbarButton(const std::optional<QUrl>& fileURL,
                                                       const std::optional<QString>& accessibilityName,
                                                       QWidget* parent)
    : GlassyButton(tr("Share…"), parent), m_fileURL(fileURL) {
  setCompact(true);
  setAccessibilityName(accessibilityName);
  connect(this, &QAbstractButton::clicked, this, &QuilloraShareToolbarButton::requestPicker);
  refreshEnabled();
}

void QuilloraShareToolbarButton::setFileURL(const std::optional<QUrl>& fileURL) {
  m_fileURL = fileURL;
  refreshEnabled();
}

void QuilloraShareToolbarButton::setAccessibilityName(const std::optional<QString>& name) {
  setAccessibleName(name ? tr("Share %1").arg(*name) : tr("Share capture"));
}

QList<QUrl> QuilloraShareToolbarButton::shareableFileURLs() const {
  if (!m_fileURL || !m_fileURL->isLocalFile() || !QFileInfo::exists(m_fileURL->toLocalFile())) return {};
  return {*m_fileURL};
}

void QuilloraShareToolbarButton::refreshEnabled() {
  const bool enabled = !shareableFileURLs().isEmpty();
  if (enabled != isEnabled()) setEnabled(enabled);
}

bool QuilloraShareToolbarButton::event(QEvent* event) {
  // The button does not watch its file: it looks again whenever it is shown or drawn.
  if (event->type() == QEvent::Show || event->type() == QEvent::Paint) refreshEnabled();
  return GlassyButton::event(event);
}

void QuilloraShareToolbarButton::requestPicker() {
  refreshEnabled();
  m_presentSharePicker = true;
  m_picker = QuilloraSharePickerPresenter::present(shareableFileURLs(), this);
  // One request, one picker: cleared on the next turn whether or not anything was shown.
  QTimer::singleShot(0, this, [this] { m_presentSharePicker = false; });
}
