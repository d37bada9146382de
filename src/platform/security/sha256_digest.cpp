#include "platform/security/sha256_digest.h"

#include <openssl/evp.h>

struct Sha256Digest::Context {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  QByteArray result;
  bool finished = false;
  ~Context() { EVP_MD_CTX_free(md); }
};

Sha256Digest::Sha256Digest() : m_context(std::make_unique<Context>()) {
  EVP_DigestInit_ex(m_context->md, EVP_sha256(), nullptr);
}

Sha256Digest::~Sha256Digest() = default;

void Sha256Digest::addData(QByteArrayView bytes) {
  if (m_context->finished || bytes.isEmpty()) return;
  EVP_DigestUpdate(m_context->md, bytes.data(), size_t(bytes.size()));
}

QByteArray Sha256Digest::result() {
  if (!m_context->finished) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->md, digest, &length);
    m_context->result = QByteArray(reinterpret_cast<const char*>(digest), int(length));
    m_context->finished = true;
  }
  return m_context->result;
}
