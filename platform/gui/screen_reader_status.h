// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's AT-SPI status (org.a11y.Status of org.a11y.Bus on the
// session bus) as far as it says whether a screen reader runs.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace platform {

// Asks the status once and follows its changes from construction on. Until
// the bus has answered, and without a session bus, Running() is false.
// IsEnabled (accessibility switched on, which many desktops leave on for
// good) does not count: only a screen reader follows every change as it
// comes.
class ScreenReaderStatus : public QObject {
  Q_OBJECT

 public:
  ScreenReaderStatus();
  bool Running() const { return m_bRunning; }
  // True once the bus has answered the question (or failed to) or told of a
  // change: Running() is then the bus's word, not the default.
  bool Heard() const { return m_bHeard; }

 private slots:
  void OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

 private:
  void Take(const QVariantMap& values);

  bool m_bRunning = false;
  bool m_bHeardChange = false;
  bool m_bHeard = false;
};

}  // namespace platform
