#pragma once

#include <QHashFunctions>
#include <QUuid>

// The identity of one annotation object. Every object gets a fresh one when it is made and when
// it is duplicated, so no two objects in the process share an id.
class ObjectID {
 public:
  ObjectID() : m_value(QUuid::createUuid()) {}

  QUuid value() const { return m_value; }

  friend bool operator==(const ObjectID& a, const ObjectID& b) { return a.m_value == b.m_value; }
  friend bool operator!=(const ObjectID& a, const ObjectID& b) { return !(a == b); }

 private:
  QUuid m_value;
};

inline size_t qHash(const ObjectID& id, size_t seed = 0) { return qHash(id.value(), seed); }
