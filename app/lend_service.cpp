// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lend_service.h"

#include <unistd.h>

#include <QDBusConnection>

#include "app/lend_bus.h"

namespace app {

// Puts one window's port on the session bus, under a name ending in the process id so that several
// processes can register side by side. Incoming calls reach the slots, which convert the strings
// and pass them to the host; the host is held by reference and must outlive the service.
LendService::LendService(LendHost& host)
    : m_host(host),
      m_serviceName(QString::fromLatin1(kLendServicePrefix) + QString::number(getpid())) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // The object first: a client that sees the name may call at once.
  if (!bus.registerObject(QString::fromLatin1(kLendObjectPath), this,
                          QDBusConnection::ExportAllSlots)) {
    return;
  }
  if (!bus.registerService(m_serviceName)) {
    // Registration is all or nothing: m_bRegistered stays false here, so the destructor would not
    // remove the object.
    bus.unregisterObject(QString::fromLatin1(kLendObjectPath));
    return;
  }
  m_bRegistered = true;
}

LendService::~LendService() {
  if (!m_bRegistered) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(m_serviceName);
  bus.unregisterObject(QString::fromLatin1(kLendObjectPath));
}

bool LendService::Release(const QString& port) {
  return m_host.ReleasePort(port.toStdString());
}

bool LendService::Reclaim(const QString& port) {
  return m_host.ReclaimPort(port.toStdString());
}

QString LendService::Held(QString& device) {
  // Qt D-Bus returns a non-const reference parameter as a further output, after the return value.
  device = QString::fromStdString(m_host.HeldPortDevice());
  return QString::fromStdString(m_host.HeldPortName());
}

}  // namespace app
