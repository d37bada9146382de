// The support views' wide button runs its action only while enabled.

#include "platform/testing/test_registry.h"

#include "support/views/support_wide_button.h"

#include <QtTest>

class TestSupportWideButton : public QObject {
  Q_OBJECT
 private slots:
  void actionFollowsTheDisabledFlag() {
    int runs = 0;
    SupportWideButton enabled(QStringLiteral("Sign In"), true, false, [&] { ++runs; });
    SupportWideButton disabled(QStringLiteral("Sign In"), true, true, [&] { ++runs; });
    QTest::mouseClick(&disabled, Qt::LeftButton);
    disabled.click();
    QCOMPARE(runs, 0);
    QTest::mouseClick(&enabled, Qt::LeftButton);
    QCOMPARE(runs, 1);
    QCOMPARE(enabled.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  }
};

QUILLORA_TEST_MAIN(TestSupportWideButton)
#include "test_support_wide_button.moc"
