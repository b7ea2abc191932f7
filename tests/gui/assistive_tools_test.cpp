// Whether an assistive tool is in use, as the desktop's AT-SPI status says
// it: a stand-in for the status service (org.a11y.Bus, interface
// org.a11y.Status) on the test's own session bus (CTest runs this test under
// dbus-run-session).
#include "platform/gui/assistive_tools.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QVariantMap>

#include "tests/gui/gui_test_support.h"

namespace {

constexpr char kPath[] = "/org/a11y/bus";
constexpr char kStatus[] = "org.a11y.Status";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// Answers GetAll for the status with its two properties; Change sends the
// PropertiesChanged signal a desktop sends.
class StatusService : public QDBusVirtualObject {
 public:
  QVariantMap values{{"IsEnabled", false}, {"ScreenReaderEnabled", false}};

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String(kProperties) || message.member() != "GetAll") {
      return false;
    }
    connection.send(message.createReply(QVariant(values)));
    return true;
  }
  void Change(const QString& name, bool value) {
    values[name] = value;
    QDBusMessage changed = QDBusMessage::createSignal(kPath, kProperties, "PropertiesChanged");
    changed << QString::fromLatin1(kStatus) << QVariantMap{{name, value}} << QStringList();
    QDBusConnection::sessionBus().send(changed);
  }
};

// The status as the watcher has it once the bus has answered.
bool Settled(bool expected) {
  return qvtest::WaitUntil([&] { return platform::ScreenReaderRunning() == expected; }, 3000);
}

TEST(AssistiveToolsTest, OnlyAScreenReaderCountsNotAccessibilityMerelySwitchedOn) {
  qvtest::App();
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected()) << "runs under dbus-run-session";
  StatusService service;
  service.values["IsEnabled"] = true;  // a desktop with accessibility on
  ASSERT_TRUE(bus.registerVirtualObject(kPath, &service));
  ASSERT_TRUE(bus.registerService("org.a11y.Bus"));

  EXPECT_FALSE(platform::ScreenReaderRunning());  // never waits for the bus
  EXPECT_TRUE(Settled(false)) << "accessibility on, no screen reader";
  service.Change("ScreenReaderEnabled", true);
  EXPECT_TRUE(Settled(true)) << "a screen reader started";
  service.Change("ScreenReaderEnabled", false);
  EXPECT_TRUE(Settled(false)) << "the screen reader stopped";
  service.Change("ScreenReaderEnabled", true);
  ASSERT_TRUE(Settled(true));
  if (!QAccessible::isActive()) {
    EXPECT_FALSE(platform::AssistiveToolEnabled()) << "Qt's accessibility is off";
  }
}

}  // namespace
