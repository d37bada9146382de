#pragma once

#include <QtGlobal>
#include <cstddef>

// The keyed 64-bit hash of row hashes and fingerprints. Its key is drawn at random once per run:
// only equality within one capture carries meaning, and no value is ever stored.
namespace WebCaptureStitchHash {
qint64 of(const void* bytes, size_t length);
}
