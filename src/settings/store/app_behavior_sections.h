#pragma once

#include "platform/foundation/user_defaults.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// The expanded states of the App Behaviour tab's sections, stored under
// "NotificationsTab.section." + identifier + ".expanded". The settings store calls the migrations
// while it loads and the reset during a factory reset; the settings tabs own the keys. Writing a
// state posts nothing.

inline QString appBehaviorSectionExpandedKey(const QString& section) {
  return QStringLiteral("NotificationsTab.section.") + section + QStringLiteral(".expanded");
}

struct AppBehaviorSectionCollapseState {
  static QString storageKey(const QString& sectionID) { return appBehaviorSectionExpandedKey(sectionID); }

  // No section is expanded by default.
  static const QSet<QString>& defaultExpandedSectionIDs() {
    static const QSet<QString> ids;
    return ids;
  }
  static bool defaultExpanded(const QString& sectionID) { return defaultExpandedSectionIDs().contains(sectionID); }

  // The sections a factory reset (and V6) collapses, in the order they are written.
  static const QStringList& resetSectionIDs() {
    static const QStringList ids{QStringLiteral("quilloraTools"), QStringLiteral("archiver7Zip"),
                                 QStringLiteral("inAppBrowserInternetAccess")};
    return ids;
  }

  // The sections of the tab's first layout, which V1 carried over.
  static const QStringList& firstLayoutSectionIDs() {
    static const QStringList ids{
        QStringLiteral("overlaySettings"),       QStringLiteral("onScreenToolkit"),
        QStringLiteral("toolkitMagnifier"),      QStringLiteral("toolkitScreenReader"),
        QStringLiteral("toolkitMediaCompressor"), QStringLiteral("toolkitAudioConverter"),
        QStringLiteral("quilloraTools"),         QStringLiteral("archiver7Zip"),
        QStringLiteral("afterCaptureFinder"),    QStringLiteral("informationDisplay"),
        QStringLiteral("settingsAccess"),        QStringLiteral("recordingDisplayOptions")};
    return ids;
  }

  static QString migrationFlag(int version) {
    return QStringLiteral("Quillora.AppBehaviorSectionCollapseMigrationV") + QString::number(version);
  }

  // The stored state when it converts to a Boolean without loss (a Boolean, or the number 0 or
  // 1); the default otherwise. Writes nothing.
  static bool isExpanded(const QString& sectionID, const UserDefaults& defaults) {
    if (const std::optional<bool> exact = losslessBool(defaults.object(storageKey(sectionID)))) return *exact;
    return defaultExpanded(sectionID);
  }

  // Stores the default when the key holds nothing (a value of any kind is never overwritten),
  // then reads as isExpanded does.
  static bool isExpandedStoringDefault(const QString& sectionID, UserDefaults& defaults) {
    const QString key = storageKey(sectionID);
    if (!defaults.object(key).isValid()) defaults.set(key, defaultExpanded(sectionID));
    return isExpanded(sectionID, defaults);
  }

  static void resetToDefaults(UserDefaults& defaults) {
    for (const QString& section : resetSectionIDs()) defaults.set(storageKey(section), defaultExpanded(section));
  }

  // The eight one-time migrations, V1 to V8, each guarded by its flag and flagged even when it
  // found nothing to change.
  static void runMigrations(UserDefaults& defaults) {
    runOnce(defaults, 1, [&] {
      if (defaults.hasStoredValue(QStringLiteral("RecordingEngine"))) {
        // An earlier run stored settings: sections it knew keep their state, the rest open.
        for (const QString& section : firstLayoutSectionIDs())
          if (!defaults.hasStoredValue(storageKey(section))) defaults.set(storageKey(section), true);
      } else {
        QVariantMap collapsed;
        for (const QString& section : firstLayoutSectionIDs()) collapsed.insert(storageKey(section), false);
        defaults.registerDefaults(collapsed);
      }
    });
    runOnce(defaults, 2, [&] {
      for (const char* section : {"toolkitMagnifier", "toolkitScreenReader", "toolkitMediaCompressor", "toolkitAudioConverter"})
        defaults.remove(storageKey(QString::fromLatin1(section)));
    });
    runOnce(defaults, 3, [&] { defaults.remove(storageKey(QStringLiteral("informationDisplay"))); });
    runOnce(defaults, 4, [&] {
      if (booleanRead(defaults, QStringLiteral("onScreenToolkit")) || booleanRead(defaults, QStringLiteral("afterCaptureFinder")))
        defaults.set(storageKey(QStringLiteral("settingsAccess")), true);
      defaults.remove(storageKey(QStringLiteral("onScreenToolkit")));
      defaults.remove(storageKey(QStringLiteral("afterCaptureFinder")));
    });
    runOnce(defaults, 5, [&] {
      if (booleanRead(defaults, QStringLiteral("overlaySettings")))
        defaults.set(storageKey(QStringLiteral("settingsAccess")), true);
      defaults.remove(storageKey(QStringLiteral("overlaySettings")));
    });
    runOnce(defaults, 6, [&] { resetToDefaults(defaults); });
    runOnce(defaults, 7, [&] {
      defaults.remove(storageKey(QStringLiteral("settingsAccess")));
      defaults.remove(storageKey(QStringLiteral("recordingDisplayOptions")));
    });
    runOnce(defaults, 8, [&] { defaults.remove(storageKey(QStringLiteral("factoryDefaults"))); });
  }

 private:
  static std::optional<bool> losslessBool(const QVariant& value) {
    switch (value.metaType().id()) {
      case QMetaType::Bool:
        return value.toBool();
      case QMetaType::LongLong:
      case QMetaType::Int:
      case QMetaType::Double: {
        const double number = value.toDouble();
        if (number == 0.0) return false;
        if (number == 1.0) return true;
        return std::nullopt;
      }
      default:
        return std::nullopt;
    }
  }

  // The defaults domain's Boolean read: a Boolean as it is, a number when it is not zero,
  // anything else (or nothing) false.
  static bool flagOrStateRead(const UserDefaults& defaults, const QString& key) {
    const QVariant value = defaults.object(key);
    switch (value.metaType().id()) {
      case QMetaType::Bool:
        return value.toBool();
      case QMetaType::LongLong:
      case QMetaType::Int:
      case QMetaType::Double:
        return value.toDouble() != 0.0;
      default:
        return false;
    }
  }
  static bool booleanRead(const UserDefaults& defaults, const QString& sectionID) {
    return flagOrStateRead(defaults, storageKey(sectionID));
  }

  template <typename Work>
  static void runOnce(UserDefaults& defaults, int version, Work work) {
    const QString flag = migrationFlag(version);
    if (flagOrStateRead(defaults, flag)) return;
    work();
    defaults.set(flag, true);
  }
};
