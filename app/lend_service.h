// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window's answer to lends on the session bus (names in lend_bus.h): the
// calls go to its LendHost on the window thread. Without a session bus the
// window simply cannot be asked.
#include <QObject>
#include <QString>

#include "app/lend_host.h"

namespace app {

class LendService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.quilvane.Quilvane.Lend")

 public:
  explicit LendService(LendHost& host);
  ~LendService() override;
  LendService(const LendService&) = delete;
  LendService& operator=(const LendService&) = delete;

  // True when the bus took the name and the object.
  bool Registered() const { return m_bRegistered; }

 public slots:  // NOLINT(readability-redundant-access-specifiers)
  bool Release(const QString& port);
  bool Reclaim(const QString& port);
  QString Held(QString& device);

 private:
  LendHost& m_host;
  QString m_serviceName;
  bool m_bRegistered = false;
};

}  // namespace app
