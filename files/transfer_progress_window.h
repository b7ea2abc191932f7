// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window of one file transfer, beside the main window and not modal:
// receiving, the log and the counters go on behind it. Before a raw send it
// offers the pause per line or per character, before XMODEM and YMODEM the
// block size, the check and the retry count, and a start button; while the
// transfer runs it shows the file, bytes done of the total, the rate, the
// time left and the errors; at the end the outcome. Its button cancels
// ("取消") and, once the transfer ended, closes ("关闭").
#include <QWidget>
#include <chrono>
#include <functional>

#include "files/transfer_job.h"
#include "transfer/raw_send.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace files {

// The XMODEM and YMODEM choices the window offers.
struct ProtocolOptions {
  bool longBlocks = false;    // XMODEM sends 1K blocks
  bool checksumOnly = false;  // receiving asks for checksums, not CRC first
  int retries = 10;
};

class TransferProgressWindow : public QWidget {
 public:
  enum class Direction { kSend, kReceive };
  TransferProgressWindow(QWidget* mainWindow, const QString& caption, Direction direction);

  // A raw send waits for its start button with the pause row shown; the
  // choice is kept for the next send. Without it the window starts running.
  void OfferRawSendOptions(const QString& fileName, uint64_t size, transfer::RawSendOptions initial,
                           std::function<void(transfer::RawSendOptions)> start);
  // XMODEM or YMODEM waits for its start button with the choices that apply
  // shown: the block size for an XMODEM send, the check for a receive, the
  // retry count always.
  enum class Offer { kBlockSize, kCheck, kRetriesOnly };
  void OfferProtocolOptions(const QString& what, Offer offer, ProtocolOptions initial,
                            std::function<void(ProtocolOptions)> start);
  // A batch of `count` files: the file line tells which one goes (0: the
  // count is not known, a receive).
  void ShowFileCount(int count) {
    m_fileCount = count;
    m_batch = true;
  }
  void ShowRunning(const QString& fileName);
  void ShowReport(const JobReport& report);
  void ShowOutcome(const QString& text);
  // Called when the user cancels (the button or closing the window) while
  // the transfer runs, or before it started.
  void SetCancel(std::function<void()> cancel) { m_cancel = std::move(cancel); }
  bool Running() const { return m_running; }

  QPushButton* Button() const { return m_button; }
  QPushButton* StartButton() const { return m_start; }
  QComboBox* PauseChoice() const { return m_pauseChoice; }
  QSpinBox* PauseLength() const { return m_pauseMs; }
  QComboBox* BlockSizeChoice() const { return m_blockSize; }
  QComboBox* CheckChoice() const { return m_check; }
  QSpinBox* Retries() const { return m_retries; }
  QLabel* FileLabel() const { return m_file; }
  QLabel* BytesLabel() const { return m_bytes; }
  QLabel* OutcomeLabel() const { return m_outcome; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnButton();
  void SetOptionsShown(bool shown);

  QLabel* m_file;
  QProgressBar* m_bar;
  QLabel* m_bytes;
  QLabel* m_rate;
  QLabel* m_timeLeft;
  QLabel* m_errors;
  QLabel* m_outcome;
  QWidget* m_options;
  QWidget* m_pauseRow;
  QComboBox* m_pauseChoice;
  QSpinBox* m_pauseMs;
  QWidget* m_protocolRows;
  QComboBox* m_blockSize;
  QComboBox* m_check;
  QSpinBox* m_retries;
  QPushButton* m_start;
  QPushButton* m_button;
  std::function<void()> m_cancel;
  bool m_running = false;  // started, not ended
  bool m_ended = false;
  bool m_batch = false;
  int m_fileCount = 0;
};

// "1:05" for 65 seconds, "1:01:05" past an hour; "--" when unknown.
QString FormatTimeLeft(double seconds);

}  // namespace files
