#pragma once

#include <QByteArray>
#include <QString>

// Small secrets (session tokens) kept by the desktop's Secret Service. Every call is synchronous
// and bounded: the work runs on a keychain thread of its own and the caller waits at most
// five seconds. Nothing is ever written to a file as a fallback: without a Secret Service a call
// fails and the caller keeps the secret in memory.
class SecretStore {
 public:
  enum class Status { success, itemNotFound, failed };
  struct Result {
    Status status = Status::failed;
    int code = 0;       // the backend's numeric code (for logs); -1 when the wait ran out
    QByteArray value;   // read only
    bool ok() const { return status == Status::success; }
  };

  virtual ~SecretStore() = default;
  virtual Result read(const QString& service, const QString& account) = 0;
  virtual Result write(const QString& service, const QString& account, const QByteArray& value) = 0;
  virtual Result remove(const QString& service, const QString& account) = 0;
};
