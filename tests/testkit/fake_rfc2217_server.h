// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A serial server of the tests' own on 127.0.0.1 that speaks just enough
// Telnet and RFC 2217 to be told apart from a good one: it records what the
// client asks and sends, and can refuse the option, stay silent, or answer
// a baud rate other than the one asked. One client at a time.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/serial_wake_event.h"

namespace qvtest {

struct FakeServerBehaviour {
  bool acceptComPort = true;                  // DO COM-PORT-OPTION, else DONT
  bool silent = false;                        // answers nothing at all (as a raw port)
  std::optional<std::uint32_t> baudAnswer;    // answered to every SET-BAUDRATE
  std::optional<std::uint8_t> controlAnswer;  // answered to every SET-CONTROL
};

class FakeRfc2217Server {
 public:
  // Listens on `port` (0: a free one the system picks).
  explicit FakeRfc2217Server(FakeServerBehaviour behaviour, int port = 0);
  ~FakeRfc2217Server();
  FakeRfc2217Server(const FakeRfc2217Server&) = delete;
  FakeRfc2217Server& operator=(const FakeRfc2217Server&) = delete;

  int Port() const { return m_port; }
  std::string Url() const { return "rfc2217://127.0.0.1:" + std::to_string(m_port); }

  // COM-PORT-OPTION subnegotiation payloads from the client, in order.
  std::vector<std::vector<std::uint8_t>> Requests();
  // Data bytes from the client, IAC IAC read as one 255.
  std::vector<std::uint8_t> Data();
  // Sends bytes to the client as they are (the caller escapes them), in
  // pieces of `piece` bytes with a pause between, so that the client reads
  // them apart.
  bool SendRaw(const std::vector<std::uint8_t>& bytes, size_t piece = 0);
  bool Connected();
  // Connections accepted so far.
  int Accepted();
  // Closes the client's connection.
  void Hangup();

 private:
  void Run();
  // Takes apart what `m_input` holds whole; returns the answers.
  std::vector<std::uint8_t> Consume();

  FakeServerBehaviour m_behaviour;
  int m_listen = -1;
  int m_port = 0;
  platform::WakeEvent m_stop;
  std::mutex m_mutex;  // guards the recorded values and m_client
  int m_client = -1;
  int m_accepted = 0;
  std::vector<std::uint8_t> m_input;
  std::vector<std::vector<std::uint8_t>> m_requests;
  std::vector<std::uint8_t> m_data;
  std::thread m_thread;
};

}  // namespace qvtest
