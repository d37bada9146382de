#include "platform/desktop/session_manager_end.h"

#include "platform/foundation/log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace SessionManagerEnd {

namespace {

class QuitFilter : public QObject {
 public:
  explicit QuitFilter(std::function<void()> end, QObject* parent) : QObject(parent), m_end(std::move(end)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit) return false;
    qlog(QStringLiteral("🛑 Quillora: the desktop asked us to quit; finishing the work in flight first"));
    if (m_end) m_end();
    return true;  // the ending leaves the loop itself, once the work is finished
  }

 private:
  std::function<void()> m_end;
};

}  // namespace

void install(std::function<void()> end) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  app->installEventFilter(new QuitFilter(std::move(end), app));
}

}  // namespace SessionManagerEnd
