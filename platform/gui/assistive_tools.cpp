#include "platform/gui/assistive_tools.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>
#include <QVariantMap>

namespace platform {

namespace {

constexpr char kService[] = "org.a11y.Bus";
constexpr char kPath[] = "/org/a11y/bus";
constexpr char kStatus[] = "org.a11y.Status";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// Keeps the two status properties as the bus last told them.
class StatusWatcher : public QObject {
  Q_OBJECT

 public:
  StatusWatcher() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.connect(kService, kPath, kProperties, "PropertiesChanged", this,
                SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage getAll = QDBusMessage::createMethodCall(kService, kPath, kProperties, "GetAll");
    getAll << QString::fromLatin1(kStatus);
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(getAll), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
      const QDBusPendingReply<QVariantMap> reply = *w;
      if (!reply.isError()) Take(reply.value());
      w->deleteLater();
    });
  }
  bool Enabled() const { return m_bScreenReader || m_bToolkit; }

 private slots:
  void OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList&) {
    if (interface == QLatin1String(kStatus)) Take(changed);
  }

 private:
  void Take(const QVariantMap& values) {
    if (values.contains("ScreenReaderEnabled")) {
      m_bScreenReader = values.value("ScreenReaderEnabled").toBool();
    }
    if (values.contains("IsEnabled")) m_bToolkit = values.value("IsEnabled").toBool();
  }

  bool m_bScreenReader = false;
  bool m_bToolkit = false;
};

}  // namespace

bool AssistiveToolEnabled() {
  if (!QAccessible::isActive()) return false;
  static const bool alwaysOn = qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
  if (alwaysOn) return true;
  static StatusWatcher* watcher = new StatusWatcher;  // lives as long as the bus connection
  return watcher->Enabled();
}

}  // namespace platform

#include "assistive_tools.moc"
