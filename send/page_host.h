#pragma once
// What a sending page needs of the window that holds it. The pages are
// written against this and never against the main window's class, so a page
// builds and is tested without the window, the engine or the other pages.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/clock.h"
#include "send/sent_total.h"

namespace send {

// Shown by a page asked to send while the port is closed.
inline constexpr std::u16string_view kOpenPortBeforeSending = u"请先打开串口，然后才能发送";

class PageHost {
 public:
  virtual bool PortOpen() const = 0;
  // The clock fields as the window's clock last read them.
  virtual platform::ClockFields Clock() const = 0;
  // Hands bytes to the engine; what a full transmit ring has no room for is
  // dropped there.
  virtual void Transmit(std::span<const std::uint8_t> bytes) = 0;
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

// The end of every send: the bytes go to the engine, all of them count in
// the page's total (even those a full ring dropped), and the counter shows
// the new total.
inline void TransmitAndCount(PageHost& host, std::span<const std::uint8_t> bytes, int& pageTotal) {
  host.Transmit(bytes);
  pageTotal = AddToSentTotal(pageTotal, bytes.size());
  host.ShowSentTotal(pageTotal);
}

inline void TransmitAndCount(PageHost& host, std::string_view bytes, int& pageTotal) {
  TransmitAndCount(host, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                   pageTotal);
}

}  // namespace send
