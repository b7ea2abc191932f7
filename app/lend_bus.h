// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a running window answers a lend on the session bus: each process
// owns the name kLendServicePrefix + its process id and serves the object
// kLendObjectPath with the interface kLendInterface:
//   Release(s port) -> (b released)   closes the port if it holds `port`
//   Reclaim(s port) -> (b reopened)   opens a port it released again
//   Held() -> (s name, s device)      the port open now; "" and "" for none
// `port` is a COM name, a device path or a link to the device.

namespace app {

inline constexpr char kLendServicePrefix[] = "io.github.quilvane.Quilvane.Instance";
inline constexpr char kLendObjectPath[] = "/io/github/quilvane/Quilvane";
inline constexpr char kLendInterface[] = "io.github.quilvane.Quilvane.Lend";

}  // namespace app
