#pragma once

#include <QWidget>
#include <functional>

// The support cards the settings card windows show for the support card ids. Each card has one
// slot; the support area fills them at start-up as it builds the card views. An empty slot gives
// no view (the card window then shows nothing in its place).
namespace SupportCardViews {

enum class Card {
  application,         // version, privacy, credits, the feature guide
  updates,             // channel, automatic checks, Check for Updates
  getHelp,             // knowledge base, contact, ticket status (not for administrators)
  adminPortal,         // the administrator's door to the Admin window
  diagnostics,         // the live capture-run transcript
  preferences,         // export and restore of the preferences
  factoryDefaults,     // restore the preferences, signing a signed-in account out
  legal,               // privacy policy and terms (not for administrators)
  openSourceLicenses,  // licences and attribution (not for administrators)
};

using Factory = std::function<QWidget*()>;

void setFactory(Card card, Factory factory);
bool hasFactory(Card card);
// A new view of the card; none while its slot is empty.
QWidget* make(Card card);

}  // namespace SupportCardViews
