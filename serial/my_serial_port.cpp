// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/my_serial_port.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/codepage.h"
#include "platform/serial/serial_thread_priority.h"
#include "serial/line_setting_tables.h"

namespace {

constexpr char16_t kEventFailedText[] = u"建立事件失败!";

void PrintMessage(const std::u16string& text) {
  std::fprintf(stderr, "%s\n", platform::EncodeUtf8(text).c_str());
}

}  // namespace

void (*CMySerialPort::s_showMessage)(const std::u16string& text) = PrintMessage;

CMySerialPort::CMySerialPort() {
  // A wake-up object that cannot be created is reported once per object
  // and the engine goes on (its waits then poll).
  if (!m_readWake.Create()) s_showMessage(kEventFailedText);
  if (!m_writeWake.Create()) s_showMessage(kEventFailedText);
  m_rxRing.Reset();
  m_txRing.Reset();
}

CMySerialPort::~CMySerialPort() {
  // The owner closes the port first; this is the safety net, so that no
  // thread outlives the engine.
  if (m_device.IsOpen() || m_writerThread.joinable() || m_readerThread.joinable()) ClosePort();
}

int CMySerialPort::OpenPort(platform::MessageTarget* owner, int portNumber, int baudRate,
                            char parity, int dataBits, int stopBitsIndex) {
  // Whatever ran for a previous opening ends before the new handle exists.
  StopThreads();
  m_device.Close();
  m_pOwner = owner;
  m_nPort = portNumber;
  m_lineSettings.baudRate = baudRate;
  m_lineSettings.dataBits = dataBits;
  m_lineSettings.parity = serial::ParityFromLetter(parity);
  m_lineSettings.stopBits = serial::StopBitsFromIndex(stopBitsIndex);
  ResetLineState();
  if (!m_device.OpenComPort(portNumber)) return 0;
  m_device.WatchLine(this);
  // A listed rate or a format the driver rejects is not detected: the port
  // stays open with the driver's settings. A serial server that answers with another
  // value than the one asked closes the port, and LastOpenError says which.
  m_device.ApplyLineSettings(m_lineSettings, m_lineControl.rateMustBeTaken);
  if (!m_device.IsOpen()) return 0;
  // One request for both lines (a pty has none to set).
  m_bModemLines = m_device.SetModemLines(m_lineControl.lines);
  m_device.Purge();
  ResetRings();
  return 1;
}

int CMySerialPort::StartThreads() {
  if (!m_device.IsOpen() || m_writerThread.joinable() || m_readerThread.joinable()) return 0;
  m_sender.Rearm();
  m_readWake.Drain();
  m_writeWake.Drain();
  m_bPaused = false;
  m_bLineHungUp = false;
  // Cleared once here rather than by each thread as it starts, where the
  // reader's purge could discard the writer's first block.
  m_device.Purge();
  // Raised before the threads exist, so that a ClosePort right after this can
  // never be undone by a thread that starts late.
  m_bRunning = 1;
  try {
    m_writerThread = std::thread(WriterThreadProc, this);
  } catch (const std::system_error&) {
    m_bRunning = 0;
    return 0;
  }
  try {
    m_readerThread = std::thread(ReaderThreadProc, this);
  } catch (const std::system_error&) {
    return 0;  // the writer keeps running until ClosePort
  }
  return 1;
}

void CMySerialPort::ClosePort() {
  StopThreads();
  if (m_device.IsOpen()) {
    m_device.Purge();
    m_device.Close();
  }
  ResetRings();
  ResetLineState();
  m_bModemLines = false;
}

void CMySerialPort::SetLineControl(const LineControl& control) {
  m_lineControl = control;
  m_lineSettings.flowControl = control.flow;
  m_lineSettings.dropLinesOnClose = !control.keepLinesOnClose;
}

bool CMySerialPort::SetModemLines(platform::ModemLines lines) {
  return m_device.SetModemLines(lines);
}

bool CMySerialPort::SetBreak(bool on) {
  return m_device.SetBreak(on);
}

CMySerialPort::LineState CMySerialPort::CurrentLineState() const {
  const std::lock_guard<std::mutex> lock(m_lineMutex);
  return m_lineState;
}

std::vector<std::string> CMySerialPort::TakeControlRefusals() {
  const std::lock_guard<std::mutex> lock(m_lineMutex);
  m_lineStatePosted = false;
  return std::exchange(m_refusals, {});
}

void CMySerialPort::ResetLineState() {
  ++m_lineGeneration;
  const std::lock_guard<std::mutex> lock(m_lineMutex);
  m_lineState = {};
  m_refusals.clear();
  m_lineStatePosted = false;
}

void CMySerialPort::ModemStatusChanged(const platform::ModemStatus& status) {
  {
    const std::lock_guard<std::mutex> lock(m_lineMutex);
    m_lineState = {true, status};
  }
  PostLineState();
}

void CMySerialPort::ControlRefused(const std::string& text) {
  {
    const std::lock_guard<std::mutex> lock(m_lineMutex);
    constexpr size_t kMaxRefusals = 16;  // a server refusing in a loop shows the first ones
    if (m_refusals.size() < kMaxRefusals) m_refusals.push_back(text);
  }
  PostLineState();
}

void CMySerialPort::PostLineState() {
  platform::MessageTarget* const owner = m_pOwner;
  if (owner == nullptr || m_lineStatePosted.exchange(true)) return;
  const unsigned generation = m_lineGeneration;
  owner->PostTask([this, owner, generation] {
    if (generation == m_lineGeneration) owner->HandleMessage(WM_COMM_LINESTATE, 0, 0);
  });
}

int CMySerialPort::EnqueueTx(const uint8_t* data, int length) {
  if (!m_device.IsOpen() || data == nullptr || length <= 0) return 0;
  // Only a running writer makes room. The window thread, the only caller, is
  // also the one that starts, pauses and closes, so this holds for the call.
  const bool writerMakesRoom = m_bRunning != 0 && !m_bPaused && m_writerThread.joinable();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTxRoomWaitMs);
  std::unique_lock<std::mutex> lock(m_txMutex);
  // A block that fits the ring waits for room for all of it, so that a device
  // never gets part of a frame; a longer one takes what room there is.
  const int needed = length <= m_txRing.capacity ? length : 1;
  const auto hasRoom = [&] { return m_txRing.capacity - m_txRing.count >= needed; };
  int queued = 0;
  while (queued < length) {
    if (!hasRoom() && !(writerMakesRoom && m_txRoomCv.wait_until(lock, deadline, hasRoom))) {
      break;
    }
    queued += m_txRing.PushSome(data + queued, length - queued);
    m_txCv.notify_one();
  }
  return queued;
}

int CMySerialPort::EnqueueTxAll(const uint8_t* data, int length, int ringLimit,
                                const std::atomic<bool>& stop) {
  if (data == nullptr || length <= 0) return 0;
  std::unique_lock<std::mutex> lock(m_txMutex);
  const int limit = std::clamp(ringLimit, 1, m_txRing.capacity);
  int queued = 0;
  while (queued < length) {
    m_txRoomCv.wait(lock, [&] { return stop || m_bRunning == 0 || m_txRing.count < limit; });
    if (stop || m_bRunning == 0) break;
    const int room = limit - m_txRing.count;
    queued += m_txRing.PushSome(data + queued, std::min(room, length - queued));
    m_txCv.notify_one();
  }
  return queued;
}

void CMySerialPort::WakeTransferWrites() {
  { std::lock_guard<std::mutex> lock(m_txMutex); }
  m_txRoomCv.notify_all();
}

void CMySerialPort::SetRxTap(RxTap* tap) {
  std::lock_guard<std::mutex> lock(m_rxMutex);
  m_pRxTap = tap;
  m_bTapped = tap != nullptr;
}

void CMySerialPort::SuspendThreads() {
  {
    std::lock_guard<std::mutex> lock(m_ctlMutex);
    m_bPaused = true;
  }
  WakeThreads();
}

void CMySerialPort::ResumeThreads() {
  {
    std::lock_guard<std::mutex> lock(m_ctlMutex);
    m_bPaused = false;
  }
  m_ctlCv.notify_all();
}

int CMySerialPort::TxPending() const {
  std::lock_guard<std::mutex> lock(m_txMutex);
  return m_txRing.count;
}

void CMySerialPort::StopThreads() {
  m_bRunning = 0;
  // A reader waiting for the window thread (which may be this very thread)
  // gives up its wait now.
  m_sender.Cancel();
  {
    std::lock_guard<std::mutex> lock(m_ctlMutex);
    m_bPaused = false;
  }
  m_ctlCv.notify_all();
  WakeThreads();
  if (m_writerThread.joinable()) m_writerThread.join();
  if (m_readerThread.joinable()) m_readerThread.join();
  m_bLineHungUp = false;
}

void CMySerialPort::WakeThreads() {
  // Taking the lock orders the flag change before the writer's next look at
  // its condition, so the notification cannot be missed.
  { std::lock_guard<std::mutex> lock(m_txMutex); }
  m_txCv.notify_all();
  m_txRoomCv.notify_all();  // a transfer waiting for room sees the close
  m_readWake.Signal();
  if (m_bRunning == 0) m_writeWake.Signal();
}

void CMySerialPort::ResetRings() {
  {
    std::lock_guard<std::mutex> lock(m_txMutex);
    m_txRing.Reset();
  }
  std::lock_guard<std::mutex> lock(m_rxMutex);
  m_rxRing.Reset();
}

// Under a flood the device queue refills about as fast as it is read: what
// comes within kBatchMs joins the notification, up to kBatchBytes, so the
// window is woken once per batch rather than once per block. Returns the
// batch's size.
int CMySerialPort::ReadRestOfBatch(uint8_t* block, int batch) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kBatchMs);
  while (batch + kReadBlock <= kBatchBytes && m_bRunning != 0 && !m_bPaused) {
    if (m_device.QueuedInput() < kReadBlock / 2) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      // A wake-up (pause, close) or a hang-up is seen again by the caller.
      if (m_device.WaitForInput(m_readWake.Fd(), static_cast<int>(left)) !=
          platform::SerialWaitResult::kInput) {
        break;
      }
    }
    const int more = m_device.Read(block, kReadBlock);
    if (more <= 0) break;
    batch += StoreReceived(block, more, false);
  }
  return batch;
}

int CMySerialPort::StoreReceived(const uint8_t* bytes, int size, bool gatherBegins) {
  std::lock_guard<std::mutex> lock(m_rxMutex);
  if (m_pRxTap != nullptr) {
    m_pRxTap->Received(bytes, size);
    m_nTapped += size;
    return size;
  }
  if (m_rxRing.count == 0 && size > 0) {
    m_rxReadTimes.Start(std::chrono::system_clock::now());
  } else if (gatherBegins && size > 0) {
    m_rxReadTimes.Add(m_rxRing.count, std::chrono::system_clock::now());
  }
  m_rxRing.PushSome(bytes, size);  // full: the rest is dropped
  return size;
}

bool CMySerialPort::WaitWhilePaused() {
  std::unique_lock<std::mutex> lock(m_ctlMutex);
  m_ctlCv.wait(lock, [this] { return !m_bPaused || m_bRunning == 0; });
  return m_bRunning != 0;
}

platform::SystemError CMySerialPort::HangUpReason() const {
  if (const platform::SystemError read = m_device.ReadFailure(); read.Failed()) return read;
  if (const platform::SystemError write = m_device.WriteFailure(); write.Failed()) return write;
  return {"poll (hang-up)", 0};
}

void CMySerialPort::ReportHangUp() {
  m_bLineHungUp = true;
  // Every batch read before was handed over synchronously, so the owner has
  // displayed it by now. Its handler closes the port, which cancels this
  // wait; the wait below then ends at once.
  m_sender.Send(m_pOwner, WM_COMM_HANGUP, 0, 0);
  std::unique_lock<std::mutex> lock(m_ctlMutex);
  m_ctlCv.wait(lock, [this] { return m_bRunning == 0; });
}

unsigned CMySerialPort::WriterThreadProc(CMySerialPort* self) {
  platform::LowerCurrentThreadPriority();
  platform::NameCurrentThread("serial writer");
  bool toldWriteFailure = false;  // once per opening: a gone device fails every write
  while (self->WaitWhilePaused()) {
    {
      std::unique_lock<std::mutex> lock(self->m_txMutex);
      self->m_txCv.wait(lock, [self] {
        return self->m_bRunning == 0 || self->m_bPaused || self->m_txRing.count > 0;
      });
      if (self->m_bRunning == 0) break;
      if (self->m_bPaused) continue;  // back to the top, outside the lock
      self->m_nWriteLen = 0;
      uint8_t b;
      while (self->m_nWriteLen < kWriteBlock && self->m_txRing.Pop(b)) {
        self->m_writeBuf[self->m_nWriteLen++] = b;
      }
    }
    self->m_txRoomCv.notify_all();  // an EnqueueTx may wait for this room
    // Bytes the device does not take before the deadline are lost.
    self->m_device.Write(self->m_writeBuf, self->m_nWriteLen, self->m_writeWake.Fd(),
                         &self->m_bRunning);
    if (!toldWriteFailure && self->m_device.WriteFailure().Failed()) {
      platform::ReportSystemError(self->LastOpenPath(), self->m_device.WriteFailure());
      toldWriteFailure = true;
    }
    // A device that went away is reported by the reader, after what it still
    // has to read.
    if (self->m_device.Gone()) self->m_readWake.Signal();
  }
  return 0;
}

unsigned CMySerialPort::ReaderThreadProc(CMySerialPort* self) {
  using Clock = std::chrono::steady_clock;
  platform::LowerCurrentThreadPriority();
  platform::NameCurrentThread("serial reader");
  uint8_t block[kReadBlock];
  bool streaming = false;
  int held = 0;  // bytes stored that the window has not been told of yet
  Clock::time_point lastHandOff;
  // Tells the window of what the ring holds, unless a pause has come.
  auto handOff = [&] {
    held = 0;
    if (!self->WaitWhilePaused()) return false;
    self->m_sender.Send(self->m_pOwner, WM_COMM_RXDATA, 0, 0);
    lastHandOff = Clock::now();
    return true;
  };
  while (self->WaitWhilePaused()) {
    // Held bytes go to the window when the stream pauses for a gather.
    switch (self->m_device.WaitForInput(self->m_readWake.Fd(), held > 0 ? kGatherMs : -1)) {
      case platform::SerialWaitResult::kWoken:
        self->m_readWake.Drain();  // pause or close: look at the flags again
        if (held > 0 && self->m_bRunning != 0 && !self->m_bPaused && !handOff()) return 0;
        // The writer found the device gone and nothing is left to read.
        if (self->m_device.Gone() && self->m_bRunning != 0 && !self->m_bPaused &&
            self->m_device.QueuedInput() <= 0) {
          self->ReportHangUp();
        }
        continue;
      case platform::SerialWaitResult::kHangUp:
        if (held > 0 && !handOff()) return 0;
        self->ReportHangUp();
        continue;
      case platform::SerialWaitResult::kInput:
        break;
    }
    int queued = self->m_device.QueuedInput();
    // Whatever else arrives within a few milliseconds comes along in the
    // same block: at moderate rates the reader would otherwise wake, and
    // hand off to the window, for every few bytes. While batches come three
    // quarters of a block or more the stream is fast enough to fill them on
    // its own (a gather at the fastest line rate brings less than that).
    // A transfer waits for a reply of a few bytes: they go at once.
    if (!streaming && queued >= 0 && queued < kReadBlock && !self->m_bTapped) {
      if (self->m_readWake.WaitFor(kGatherMs)) continue;  // pause or close first
      queued = self->m_device.QueuedInput();
    }
    const int got =
        self->m_device.Read(block, queued > 0 && queued < kReadBlock ? queued : kReadBlock);
    if (got < 0) {  // the device went away
      streaming = false;
      if (held > 0 && !handOff()) return 0;
      self->ReportHangUp();
      continue;
    }
    if (got == 0) continue;
    int batch = held + self->StoreReceived(block, got, true);
    if (streaming || got >= kFloodBytes) batch = self->ReadRestOfBatch(block, batch);
    const int cycleBytes = batch - held;
    streaming = cycleBytes >= kFloodBytes;
    // A steady stream is handed over every kStreamHandOffMs or so, in two or
    // three gathers at once; the reads themselves keep their pace.
    if (cycleBytes >= kStreamBytes && batch + kReadBlock <= kBatchBytes &&
        Clock::now() - lastHandOff < std::chrono::milliseconds(kStreamHandOffMs)) {
      held = batch;
      continue;
    }
    // A pause that came during the read holds the notification too, so the
    // window shows nothing new once it has paused.
    if (!handOff()) break;
  }
  return 0;
}
