// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/screen_reader_status.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace platform {

namespace {

// Keeps a flag for whether a screen reader runs, fed over D-Bus from two sources: one asynchronous
// GetAll and the PropertiesChanged signal. Both end in Take, which stores a value only when the
// property is present. A change heard first bars the later answer from overwriting it.
constexpr char kService[] = "org.a11y.Bus";
constexpr char kPath[] = "/org/a11y/bus";
constexpr char kStatus[] = "org.a11y.Status";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kScreenReader[] = "ScreenReaderEnabled";

}  // namespace

ScreenReaderStatus::ScreenReaderStatus() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Subscribed before the question is sent, so that a change between the two is not missed.
  bus.connect(kService, kPath, kProperties, "PropertiesChanged", this,
              SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
  QDBusMessage getAll = QDBusMessage::createMethodCall(kService, kPath, kProperties, "GetAll");
  getAll << QString::fromLatin1(kStatus);
  auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(getAll), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    const QDBusPendingReply<QVariantMap> reply = *w;
    // Qt may hand over a change signal before an answer that was sent
    // earlier; a change heard first is the newer word.
    if (!reply.isError() && !m_bHeardChange) Take(reply.value());
    // Set for an error reply too, so whoever waits for Heard() is not held up by a missing
    // service.
    m_bHeard = true;
    w->deleteLater();
  });
}

void ScreenReaderStatus::OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList&) {
  if (interface != QLatin1String(kStatus)) return;
  // Only a change that names this property outranks the answer; one about IsEnabled alone must not
  // make GetAll's value be dropped.
  if (changed.contains(kScreenReader)) m_bHeardChange = true;
  m_bHeard = true;
  Take(changed);
}

void ScreenReaderStatus::Take(const QVariantMap& values) {
  if (values.contains(kScreenReader)) m_bRunning = values.value(kScreenReader).toBool();
}

}  // namespace platform
