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

// Keeps whether a screen reader runs, as the bus last told it. IsEnabled
// (a desktop's accessibility switched on, which many leave on for good) does
// not count: whatever reads the area through its accessible interface finds
// it up to date, and only a screen reader follows every change as it comes.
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
  bool Enabled() const { return m_bScreenReader; }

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
  }

  bool m_bScreenReader = false;
};

}  // namespace

bool ScreenReaderRunning() {
  static StatusWatcher* watcher = new StatusWatcher;  // lives as long as the bus connection
  return watcher->Enabled();
}

bool AssistiveToolEnabled() {
  if (!QAccessible::isActive()) return false;
  static const bool alwaysOn = qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
  return alwaysOn || ScreenReaderRunning();
}

}  // namespace platform

#include "assistive_tools.moc"
