// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial engine: opens a COM port, moves queued bytes to it with a writer
// thread, and moves received bytes into a ring with a reader thread, which
// then notifies the owner window synchronously with WM_COMM_RXDATA. The
// window drains m_rxRing under m_rxMutex in its handler of that message.
//
// Threads: the window thread calls every public operation; the writer and the
// reader run while a port is open. Locks m_txMutex and m_rxMutex are never
// held together, and the reader holds none while it waits for the window.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/cross_thread_send.h"
#include "platform/message_target.h"
#include "platform/serial/serial_device.h"
#include "platform/serial/serial_wake_event.h"
#include "serial/byte_ring.h"
#include "serial/rx_read_times.h"

constexpr unsigned WM_COMM_RXDATA = platform::WM_USER + 1;
// Sent once per opening, synchronously like WM_COMM_RXDATA and after every
// byte received before it, when the device has gone away (hang-up, EIO,
// ENXIO, ENODEV). The reader then waits for ClosePort.
constexpr unsigned WM_COMM_HANGUP = platform::WM_USER + 2;
// Posted (not sent) when the far end's modem lines changed or a serial
// server refused a control; the handler reads LineState and
// TakeControlRefusals. At most one waits at a time.
constexpr unsigned WM_COMM_LINESTATE = platform::WM_USER + 4;

#ifndef QV_SERIAL_READ_BLOCK
// Bytes the reader takes per read: the whole driver queue. Under a flood
// several reads make one notification (kBatchBytes), so a flood costs the
// fewest hand-offs (see bench/receive).
#define QV_SERIAL_READ_BLOCK 4096
#endif

// Where received bytes go instead of the receive ring while a file transfer
// runs. Called on the reader thread with m_rxMutex held: it must not block.
class RxTap {
 public:
  virtual void Received(const uint8_t* bytes, int size) = 0;

 protected:
  ~RxTap() = default;
};

class CMySerialPort : private platform::LineEvents {
 public:
  static constexpr int kWriteBlock = 1024;  // bytes per write cycle at most
  static constexpr int kReadBlock = QV_SERIAL_READ_BLOCK;
  // How long the reader lets bytes gather before it reads a block that is not
  // full: bounds the hand-offs to the window at about 1000 / kGatherMs a
  // second while a byte still reaches the window within this time. One
  // screen frame: the window shows at most one change a frame anyway.
  static constexpr int kGatherMs = 16;
  // Under a flood (a read or the last batch brought kFloodBytes or more) the
  // reader goes on reading for up to kBatchMs, up to kBatchBytes, before it
  // notifies, and does not wait for bytes to gather.
  static constexpr int kFloodBytes = kReadBlock * 3 / 4;
  static constexpr int kBatchBytes = 16384;
  static constexpr int kBatchMs = 2;
  // While every gather brings kStreamBytes or more (about 640 000 baud and
  // up), the reader goes on reading at its pace but tells the window at most
  // every kStreamHandOffMs, up to kBatchBytes at once: the window shows such
  // a stream at its slower whole-view frame rate anyway, and each hand-off
  // costs both threads a wake-up. Slower streams and single lines keep
  // kGatherMs.
  static constexpr int kStreamBytes = 1024;
  static constexpr int kStreamHandOffMs = 40;
  static_assert(kBatchBytes >= kReadBlock && kBatchBytes <= 65536, "a batch fits the ring");
  static_assert(kReadBlock >= 1 && kReadBlock <= 4096, "the driver queues at most 4096 bytes");
  // The longest an EnqueueTx waits for room in the transmit ring: long
  // enough for the writer to take a block or two from a slow device, short
  // enough that the window thread, which calls it, never seems to freeze.
  static constexpr int kTxRoomWaitMs = 150;

  // Shows the constructor's failure message. The window sets it to a message
  // box; the default writes the text to stderr.
  static void (*s_showMessage)(const std::u16string& text);

  // The far end's lines as last reported; `known` false until a backend
  // reported them (a pty, a raw TCP port: never).
  struct LineState {
    bool known = false;
    platform::ModemStatus status;
  };

  CMySerialPort();
  ~CMySerialPort() override;
  CMySerialPort(const CMySerialPort&) = delete;
  CMySerialPort& operator=(const CMySerialPort&) = delete;

  // Opens "COM<portNumber>" and sets the line; 1 on success, 0 on failure.
  // An engine that is open is closed first. Does not start the threads.
  int OpenPort(platform::MessageTarget* owner, int portNumber, int baudRate, char parity,
               int dataBits, int stopBitsIndex);
  // What the next OpenPort applies beside the four settings.
  struct LineControl {
    platform::SerialFlowControl flow = platform::SerialFlowControl::kNone;
    // DTR and RTS right after opening, in one request; both off at first:
    // the lines are held low.
    platform::ModemLines lines;
    // Closing leaves the lines as they are; else the driver drops them (HUPCL).
    bool keepLinesOnClose = false;
    // A rate the driver rejects fails the opening (a typed rate), where a
    // listed one leaves the driver's line in force.
    bool rateMustBeTaken = false;
  };
  void SetLineControl(const LineControl& control);
  // While a port is open (window thread; the threads may run): drives DTR
  // and RTS in one request, starts or ends a break. False where the port
  // cannot (a pty has no modem lines, a raw TCP port neither).
  bool SetModemLines(platform::ModemLines lines);
  bool SetBreak(bool on);
  bool HasLineControl() const { return m_device.HasLineControl(); }
  // Whether the opening could set DTR and RTS (a pty has none).
  bool HasModemLines() const { return m_bModemLines; }
  // The line the device has (the rate the driver made); nothing when closed.
  std::optional<platform::SerialLineSettings> LineInForce() { return m_device.LineInForce(); }
  // The line asked for at the last OpenPort.
  const platform::SerialLineSettings& RequestedLine() const { return m_lineSettings; }
  LineState CurrentLineState() const;
  // What serial servers refused since the last call ("DTR on, answered DTR
  // off"), oldest first.
  std::vector<std::string> TakeControlRefusals();

  // Starts the writer and the reader; 1 when both started. 0 when no port is
  // open, the threads already run, or a thread cannot be started.
  int StartThreads();
  // Stops and joins both threads, then closes the port and empties both
  // rings. With no port open it only clears the run flag and the rings.
  void ClosePort();
  // Queues bytes for the writer and returns how many it queued: 0 when no
  // port is open or length <= 0. A block that fits the ring goes in whole or
  // not at all: when the ring lacks room, the call waits up to kTxRoomWaitMs
  // for the writer to make it, and queues nothing if it did not (at once
  // when the writer is paused or not started). A block longer than the ring
  // takes the room there is and then what the writer makes until the same
  // deadline; the rest is not queued. Nothing is dropped inside the engine.
  int EnqueueTx(const uint8_t* data, int length);
  // A transfer's write, from its own thread: queues all of `data`, waiting as
  // long as it takes for the writer to make room, with at most `ringLimit`
  // bytes in the ring so that what is queued stays close to what the device
  // has taken. Returns what it queued: less when `stop` became true (its
  // setter calls WakeTransferWrites) or the threads stopped (the port closes).
  int EnqueueTxAll(const uint8_t* data, int length, int ringLimit, const std::atomic<bool>& stop);
  void WakeTransferWrites();
  // Received bytes go to `tap` instead of the ring until SetRxTap(nullptr);
  // once that returns the tap is not called any more. The window still gets
  // WM_COMM_RXDATA, with nothing new in the ring.
  void SetRxTap(RxTap* tap);
  // Bytes the tap got since the last call: the window counts them as
  // received although the ring never held them.
  int TakeTappedCount() { return m_nTapped.exchange(0); }

  // Pause: the writer, then the reader, stop at the top of their next cycle
  // and wait for ResumeThreads or ClosePort (the reader also before it
  // notifies). Neither is ever stopped inside a locked section. Only a
  // notification already posted to the window thread is still delivered.
  void SuspendThreads();
  void ResumeThreads();

  // Bytes waiting in the transmit ring.
  int TxPending() const;
  // Why the last OpenPort failed, and the device path it tried ("" when the
  // COM name mapped to nothing).
  const platform::SerialOpenError& LastOpenError() const { return m_device.LastOpenError(); }
  const std::string& LastOpenPath() const { return m_device.LastOpenPath(); }
  // True once the reader has seen the device go away (hang-up) in this
  // opening; it then waits for ClosePort without reading. The owner learns
  // it from WM_COMM_HANGUP.
  bool LineHungUp() const { return m_bLineHungUp.load(); }
  // Why the device went away: the failed read or write, or a bare hang-up.
  platform::SystemError HangUpReason() const;

  std::mutex m_rxMutex;       // guards m_rxRing and m_rxReadTimes
  ByteRing m_rxRing;          // received, not yet displayed
  RxReadTimes m_rxReadTimes;  // when the reader read what m_rxRing holds

 private:
  static unsigned WriterThreadProc(CMySerialPort* self);
  static unsigned ReaderThreadProc(CMySerialPort* self);

  void StopThreads();  // clears the run flag, wakes and joins both threads
  void ResetRings();
  // Into m_rxRing, marking the time when the ring was empty or a gather
  // begins; returns size.
  int StoreReceived(const uint8_t* bytes, int size, bool gatherBegins);
  int ReadRestOfBatch(uint8_t* block, int batch);
  bool WaitWhilePaused();  // false when the port is closing
  // The device is gone: tells the owner, then waits for ClosePort.
  void ReportHangUp();
  void WakeThreads();
  // platform::LineEvents, from a backend's thread: kept, and the owner told
  // by one posted WM_COMM_LINESTATE.
  void ModemStatusChanged(const platform::ModemStatus& status) override;
  void ControlRefused(const std::string& text) override;
  void PostLineState();
  // A new opening or a closing: nothing known, nothing posted.
  void ResetLineState();

  std::atomic<int> m_bRunning{0};   // run flag of both worker threads
  platform::WakeEvent m_readWake;   // ends the reader's wait for input
  platform::WakeEvent m_writeWake;  // ends the writer's wait for the device
  platform::SerialDevice m_device;
  platform::MessageTarget* m_pOwner = nullptr;
  int m_nPort = 0;
  platform::SerialLineSettings m_lineSettings;
  LineControl m_lineControl;
  bool m_bModemLines = false;      // the opening set DTR and RTS
  mutable std::mutex m_lineMutex;  // guards m_lineState and m_refusals
  LineState m_lineState;
  std::vector<std::string> m_refusals;
  std::atomic<bool> m_lineStatePosted{false};
  // Counts openings and closings: a WM_COMM_LINESTATE posted for an earlier
  // one is dropped.
  std::atomic<unsigned> m_lineGeneration{0};
  mutable std::mutex m_txMutex;        // guards m_txRing
  std::condition_variable m_txCv;      // bytes queued, pause or close
  std::condition_variable m_txRoomCv;  // the writer took bytes from m_txRing
  ByteRing m_txRing;                   // bytes waiting to be written
  uint8_t m_writeBuf[kWriteBlock];
  int m_nWriteLen = 0;
  std::thread m_writerThread;
  std::thread m_readerThread;

  platform::CrossThreadSender m_sender;  // delivers WM_COMM_RXDATA
  std::mutex m_ctlMutex;                 // pairs with m_ctlCv
  std::condition_variable m_ctlCv;       // resume or close
  std::atomic<bool> m_bPaused{false};
  std::atomic<bool> m_bLineHungUp{false};
  RxTap* m_pRxTap = nullptr;  // guarded by m_rxMutex
  // A transfer is waiting for replies: the reader does not let bytes gather.
  std::atomic<bool> m_bTapped{false};
  std::atomic<int> m_nTapped{0};
};
