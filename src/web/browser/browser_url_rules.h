#pragma once

#include <QUrl>

// Address rules every in-application browser shares. An empty QUrl stands for "no URL".

// Whether a browser tab may show the address: about:blank and about:srcdoc (the other about:
// names are Chromium's internal pages), and http or https addresses with a host.
bool isBrowsableURL(const QUrl& url);

// Whether the address means "no page": none, empty, about:blank (any case), or an about: URL
// whose path is empty or "blank".
bool isBlankPageURL(const QUrl& url);
