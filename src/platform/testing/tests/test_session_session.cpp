#include "platform/testing/test_registry.h"
#include "platform/testing/test_environment.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

class TestSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void qtSeesTwoMonitorsSideBySide() {
    QUILLORA_REQUIRE_SESSION();
    QList<QRect> rects;
    for (QScreen* s : QGuiApplication::screens()) rects << s->geometry();
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    QCOMPARE(rects, (QList<QRect>{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}));
  }

  void randrListsTheSameTwoMonitors() {
    QUILLORA_REQUIRE_SESSION();
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QVERIFY(c && !xcb_connection_has_error(c));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* reply = xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, screen->root, 1), nullptr);
    QVERIFY(reply);
    QList<QRect> rects;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it))
      rects << QRect(it.data->x, it.data->y, it.data->width, it.data->height);
    std::free(reply);
    xcb_disconnect(c);
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    QCOMPARE(rects, (QList<QRect>{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}));
  }
};

QUILLORA_TEST_MAIN(TestSessionTest)
#include "test_session_session.moc"
