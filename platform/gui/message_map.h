// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Message maps as data: each dialog class has one static table of rows
// {message or notification, control id, member handler[, row]}. A row for a
// window message (WM_SIZE, WM_TIMER, ...) has control id 0. Rows of like
// controls (the same notification from ten controls) can share one handler
// that takes the row number: each map row then carries its control's row.
#include <span>
#include <type_traits>
#include <variant>

#include "platform/gui/win_types.h"

namespace platform {

// One message as the dialog layer delivers it to a dialog.
struct Message {
  UINT event;  // window message, or a tagged notification (BN_CLICKED, ...)
  int id;      // control id for notifications, 0 for window messages
  WPARAM wParam;
  LPARAM lParam;
};

// The handler shapes a map row can hold; the row's message decides which
// one fits:
template <class T>
using MessageHandler = std::variant<void (T::*)(),                    // clicks, changes, WM_DESTROY
                                    void (T::*)(int),                 // like controls: the row
                                    void (T::*)(NMHDR*, LRESULT*),    // TCN_SELCHANGE
                                    void (T::*)(UINT_PTR),            // WM_TIMER: timer id
                                    void (T::*)(UINT, int, int),      // WM_SIZE: kind, cx, cy
                                    void (T::*)(MINMAXINFO*),         // WM_GETMINMAXINFO
                                    void (T::*)(UINT, LPARAM),        // WM_SYSCOMMAND
                                    LRESULT (T::*)(WPARAM, LPARAM)>;  // user messages

template <class T>
struct MessageMapEntry {
  UINT event;
  int id;
  MessageHandler<T> handler;
  int row = 0;  // the control's row among like controls, for a handler that takes it
};

// Runs the handler of the first row matching `msg`. Returns false when no row
// matches, so that the caller can fall back to the default processing.
template <class T>
bool DispatchThroughMap(T* self, std::type_identity_t<std::span<const MessageMapEntry<T>>> map,
                        const Message& msg, LRESULT& result) {
  for (const MessageMapEntry<T>& row : map) {
    if (row.event != msg.event || row.id != msg.id) continue;
    std::visit(
        [&](auto handler) {
          using H = decltype(handler);
          if constexpr (std::is_same_v<H, void (T::*)()>) {
            (self->*handler)();
          } else if constexpr (std::is_same_v<H, void (T::*)(int)>) {
            (self->*handler)(row.row);
          } else if constexpr (std::is_same_v<H, void (T::*)(NMHDR*, LRESULT*)>) {
            (self->*handler)(reinterpret_cast<NMHDR*>(msg.lParam), &result);
          } else if constexpr (std::is_same_v<H, void (T::*)(UINT_PTR)>) {
            (self->*handler)(static_cast<UINT_PTR>(msg.wParam));
          } else if constexpr (std::is_same_v<H, void (T::*)(UINT, int, int)>) {
            (self->*handler)(static_cast<UINT>(msg.wParam), LOWORD(msg.lParam), HIWORD(msg.lParam));
          } else if constexpr (std::is_same_v<H, void (T::*)(MINMAXINFO*)>) {
            (self->*handler)(reinterpret_cast<MINMAXINFO*>(msg.lParam));
          } else if constexpr (std::is_same_v<H, void (T::*)(UINT, LPARAM)>) {
            (self->*handler)(static_cast<UINT>(msg.wParam), msg.lParam);
          } else {
            result = (self->*handler)(msg.wParam, msg.lParam);
          }
        },
        row.handler);
    return true;
  }
  return false;
}

}  // namespace platform
