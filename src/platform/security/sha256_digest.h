#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

// The SHA-256 of a stream of bytes, through OpenSSL, which uses the processor's SHA instructions
// where it has them (several times the speed of QCryptographicHash here, and of a transfer over
// TLS). One digest is used by one thread at a time.
class Sha256Digest {
 public:
  Sha256Digest();
  ~Sha256Digest();
  Sha256Digest(const Sha256Digest&) = delete;
  Sha256Digest& operator=(const Sha256Digest&) = delete;

  void addData(QByteArrayView bytes);
  // The 32 bytes of the digest; the digest takes no more data after it.
  QByteArray result();

 private:
  struct Context;
  std::unique_ptr<Context> m_context;
};
