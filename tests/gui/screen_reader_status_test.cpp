// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a screen reader runs, as the desktop's AT-SPI status says it: a
// stand-in for the status service (org.a11y.Bus, interface org.a11y.Status)
// on the test's own session bus (CTest runs this test under
// dbus-run-session).
#include "platform/gui/screen_reader_status.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QVariantMap>
#include <optional>

#include "platform/gui/assistive_tools.h"
#include "tests/gui/gui_test_support.h"

namespace {

constexpr char kPath[] = "/org/a11y/bus";
constexpr char kService[] = "org.a11y.Bus";
constexpr char kStatus[] = "org.a11y.Status";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kConnection[] = "status service";

// Answers GetAll for the status with its two properties, at once or, with
// holdAnswer, when SendHeldAnswer says so (with the values it had when
// asked); Change sends the PropertiesChanged signal a desktop sends. It
// has a bus connection of its own, as the desktop's service has: calls on
// the program's own connection would never pass the bus.
class StatusService : public QDBusVirtualObject {
 public:
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
  QVariantMap values{{"IsEnabled", true}, {"ScreenReaderEnabled", false}};
  bool holdAnswer = false;
  std::optional<QDBusMessage> heldAnswer;

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String(kProperties) || message.member() != "GetAll") {
      return false;
    }
    QDBusMessage answer = message.createReply(QVariant(values));
    if (holdAnswer) {
      heldAnswer = answer;
    } else {
      connection.send(answer);
    }
    return true;
  }
  void SendHeldAnswer() { bus.send(*heldAnswer); }
  void Change(const QString& name, bool value) {
    values[name] = value;
    QDBusMessage changed = QDBusMessage::createSignal(kPath, kProperties, "PropertiesChanged");
    changed << QString::fromLatin1(kStatus) << QVariantMap{{name, value}} << QStringList();
    bus.send(changed);
  }
};

class ScreenReaderStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "runs under dbus-run-session";
    ASSERT_TRUE(service.bus.registerVirtualObject(kPath, &service));
    ASSERT_TRUE(service.bus.registerService(kService));
  }
  void TearDown() override {
    service.bus.unregisterService(kService);
    service.bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(kConnection);
  }
  // The status as the watcher has it once the bus has answered: false is
  // also the value before any answer, so the wait is for the bus's word.
  static bool Settled(const platform::ScreenReaderStatus& status, bool expected) {
    return qvtest::WaitUntil([&] { return status.Heard() && status.Running() == expected; }, 3000);
  }

  StatusService service;
};

TEST_F(ScreenReaderStatusTest, FollowsTheScreenReaderNotAccessibilityMerelySwitchedOn) {
  platform::ScreenReaderStatus status;
  EXPECT_FALSE(status.Running());  // never waits for the bus
  EXPECT_FALSE(status.Heard());
  EXPECT_TRUE(Settled(status, false)) << "accessibility on, no screen reader";
  service.Change("ScreenReaderEnabled", true);
  EXPECT_TRUE(Settled(status, true)) << "a screen reader started";
  service.Change("IsEnabled", false);
  service.Change("ScreenReaderEnabled", false);
  EXPECT_TRUE(Settled(status, false)) << "the screen reader stopped";
}

TEST_F(ScreenReaderStatusTest, TakesTheAnswerWhenNoChangeCameFirst) {
  service.values["ScreenReaderEnabled"] = true;
  platform::ScreenReaderStatus status;
  EXPECT_TRUE(Settled(status, true)) << "a screen reader ran before the program started";
}

// The bus may hand a change over before an answer sent earlier; the older
// answer must not undo what the change said.
TEST_F(ScreenReaderStatusTest, AnAnswerOlderThanAChangeDoesNotUndoIt) {
  service.holdAnswer = true;
  platform::ScreenReaderStatus status;
  ASSERT_TRUE(qvtest::WaitUntil([&] { return service.heldAnswer.has_value(); }, 3000));
  service.Change("ScreenReaderEnabled", true);
  ASSERT_TRUE(Settled(status, true));
  service.SendHeldAnswer();  // says no screen reader, as it was when asked
  EXPECT_FALSE(qvtest::WaitUntil([&] { return !status.Running(); }, 500))
      << "the older answer undid the change";
}

TEST_F(ScreenReaderStatusTest, NoToolWhileQtAccessibilityIsOff) {
  service.values["ScreenReaderEnabled"] = true;
  ASSERT_TRUE(qvtest::WaitUntil([] { return platform::ScreenReaderRunning(); }, 3000));
  ASSERT_FALSE(QAccessible::isActive());
  EXPECT_FALSE(platform::AssistiveToolEnabled());
}

}  // namespace
