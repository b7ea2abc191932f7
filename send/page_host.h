// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a sending page needs of the window that holds it. The pages are
// written against this and never against the main window's class, so a page
// builds and is tested without the window, the engine or the other pages.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/clock.h"
#include "send/sent_total.h"

namespace send {

// Shown by a page asked to send while the port is closed.
inline constexpr std::u16string_view kOpenPortBeforeSending = u"请先打开串口，然后才能发送";

// Shown in the hint line when the transmit ring had no room for a send
// within the engine's short wait: the device is slower than the sends, or
// stalls.
inline constexpr std::u16string_view kSendNotFinished = u"发送缓冲区已满，本次发送未完成";

class PageHost {
 public:
  virtual bool PortOpen() const = 0;
  // The clock fields as the window's clock last read them.
  virtual platform::ClockFields Clock() const = 0;
  // Hands bytes to the engine and returns how many it queued: all of them,
  // or none when the transmit ring found no room for them within a short
  // wait (a send longer than the ring: its first part).
  virtual int Transmit(std::span<const std::uint8_t> bytes) = 0;
  // Whether bytes an earlier Transmit queued still wait for the device.
  virtual bool TransmitPending() const = 0;
  // Shows a page's sent total in the window's sent counter.
  virtual void ShowSentTotal(int total) = 0;
  virtual void ShowHint(std::u16string_view text) = 0;
  // Timed send: from Start until Stop the window calls the single-send page's
  // send every `periodMs` milliseconds. Stop when none runs does nothing.
  virtual void StartTimedSend(unsigned periodMs) = 0;
  virtual void StopTimedSend() = 0;

 protected:
  ~PageHost() = default;
};

// The end of every send: the bytes go to the engine, what it queued counts
// in the page's total, and the counter shows the new total. A send the
// engine did not take whole says so in the hint line. Returns whether all of
// it was queued.
inline bool TransmitAndCount(PageHost& host, std::span<const std::uint8_t> bytes, int& pageTotal) {
  const int queued = host.Transmit(bytes);
  pageTotal = AddToSentTotal(pageTotal, static_cast<std::size_t>(queued));
  host.ShowSentTotal(pageTotal);
  const bool whole = static_cast<std::size_t>(queued) == bytes.size();
  if (!whole) host.ShowHint(kSendNotFinished);
  return whole;
}

inline bool TransmitAndCount(PageHost& host, std::string_view bytes, int& pageTotal) {
  return TransmitAndCount(host, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                          pageTotal);
}

}  // namespace send
