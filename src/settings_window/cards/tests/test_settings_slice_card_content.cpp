#include "platform/testing/test_registry.h"
#include "settings_window/cards/views/settings_slice_card_content.h"

#include "support/views/support_card_views.h"
#include "ui/theme/views/settings_card_host.h"

#include <QLabel>
#include <QTest>

class SettingsSliceCardContentTest : public QObject {
  Q_OBJECT
 private slots:
  void registeredViewIsShownWithItsCardKnown() {
    SettingsSliceCardContent::registerCardView(SettingsPopoutCardID::quitProtection,
                                               [] { return new QLabel(QStringLiteral("quit card")); });
    SettingsSliceCardContent content(SettingsPopoutCardID::quitProtection, nullptr, nullptr);
    auto* label = qobject_cast<QLabel*>(content.cardView());
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("quit card"));
    // Everything inside knows its card, and nothing above says where it is hosted.
    QCOMPARE(SettingsCardHost::hostedCardID(label), std::optional<QString>("quitProtection"));
    QCOMPARE(SettingsCardHost::hostMode(label), SettingsCardPopoutHostMode::fullSettings);
    QCOMPARE(content.identity(), QStringLiteral("false-false"));
  }

  void supportCardsComeFromTheirSlots() {
    SettingsSliceCardContent empty(SettingsPopoutCardID::supportLegal, nullptr, nullptr);
    QVERIFY(!empty.cardView());
    SupportCardViews::setFactory(SupportCardViews::Card::legal, [] { return new QLabel(QStringLiteral("legal")); });
    SettingsSliceCardContent legal(SettingsPopoutCardID::supportLegal, nullptr, nullptr);
    QVERIFY(qobject_cast<QLabel*>(legal.cardView()));
    SupportCardViews::setFactory(SupportCardViews::Card::legal, {});
  }
};

QUILLORA_TEST_MAIN(SettingsSliceCardContentTest)
#include "test_settings_slice_card_content.moc"
