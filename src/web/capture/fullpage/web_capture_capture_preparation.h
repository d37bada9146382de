#pragma once

#include "web/capture/fullpage/web_capture_step.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AppSettings;
class QWebEngineView;

// What the preparation left on a page, read back for the diagnostic log.
struct WebCaptureCapturePreparationDiagnostics {
  struct ElementBox {
    QString selectorHint;
    QString position;
    double top = 0;
    double left = 0;
    double width = 0;
    double height = 0;
    bool operator==(const ElementBox&) const = default;
  };

  int fixedElementCount = 0;
  int stickyElementCount = 0;
  int hiddenElementCount = 0;
  int pinnedElementCount = 0;
  int topAnchoredFixedCount = 0;
  double repeatingChromeHeight = 0;
  QList<ElementBox> hiddenBoxes;  // the first 20
  QList<ElementBox> pinnedBoxes;  // the first 20

  bool operator==(const WebCaptureCapturePreparationDiagnostics&) const = default;
};

// The page's network monitor, read as requests in flight and the quiet time since the last one.
struct WebCaptureNetworkActivitySnapshot {
  int inFlight = 0;
  double msSinceLastActivity = 0;
  bool operator==(const WebCaptureNetworkActivitySnapshot&) const = default;
};

// Changes a page so that a tall image of it looks like the page, not a screen: floating chat
// launchers and consent banners hidden, sticky and fixed top bars made ordinary content, wide
// bottom bars moved once to the end of the document, lazy media loaded at once and, when the
// user asks for it, motion stopped. Every change is recorded on the page ("data-quillora-"
// attributes, "__quillora" globals) so that the restore script undoes all of it. The settings
// are read each time a script is built.
class WebCaptureCapturePreparation {
 public:
  explicit WebCaptureCapturePreparation(AppSettings& settings) : m_settings(settings) {}

  WebCaptureTask<WebCaptureDone> prepare(QWebEngineView* view, bool pinStickyHeaders) const;
  static WebCaptureTask<WebCaptureDone> evaluateVoid(QString script, QWebEngineView* view);
  static WebCaptureTask<WebCaptureCapturePreparationDiagnostics> diagnostics(QWebEngineView* view);
  // Writes the "prep[<label>]" line; with diagnostics off it evaluates nothing.
  static WebCaptureTask<WebCaptureDone> logPreparationDiagnostics(QWebEngineView* view, bool diagnosticsEnabled,
                                                                  QString label);
  // Nothing when the page has no network monitor.
  static WebCaptureTask<std::optional<WebCaptureNetworkActivitySnapshot>> networkActivitySnapshot(
      QWebEngineView* view);

  QString preparationScript(bool pinStickyHeaders) const;
  static QString restoreScript();
  static QString encodeJSONStringArray(const QStringList& strings);
  // The overlay selectors, in their fixed order.
  static QStringList vendorSelectors();

  static WebCaptureStep<WebCaptureCapturePreparationDiagnostics> parseDiagnostics(const QVariant& reply);
  static QString diagnosticsLine(const QString& label, const WebCaptureCapturePreparationDiagnostics& diagnostics);

 private:
  AppSettings& m_settings;
};
