// SPDX-License-Identifier: GPL-3.0-or-later
// Part of the main window class (CQuilvaneDlg; the list of its files is in
// app/quilvane_dlg.h): file transfers from the single-send page's menu, and
// sending a file raw. A transfer runs on a thread of its own through the
// engine's send path; its reports reach this thread as posted tasks and feed
// its window and the counters. XMODEM and YMODEM are in app/xmodem_calls.cpp.
#include <QKeySequence>
#include <QShortcut>

#include "app/quilvane_dlg.h"
#include "platform/codepage.h"
#include "platform/gui/file_dialog.h"
#include "platform/gui/message_box.h"
#include "res/resource_ids_pages.h"
#include "transfer/file_source_disk.h"

using namespace platform;

namespace {

enum MenuItem : UINT_PTR {
  kSendFileRaw = 1,
  kSendXmodem,
  kSendYmodem,
  kReceiveXmodem,
  kReceiveYmodem,
};

constexpr struct {
  MenuItem id;
  const char16_t* caption;
} kMenuItems[] = {
    {kSendFileRaw, u"发送文件… (Ctrl+Shift+F)"},
    {kSendXmodem, u"XMODEM 发送…"},
    {kSendYmodem, u"YMODEM 发送…"},
    {kReceiveXmodem, u"XMODEM 接收…"},
    {kReceiveYmodem, u"YMODEM 接收…"},
};

}  // namespace

void CQuilvaneDlg::SetUpFileTransfers() {
  auto* edit = static_cast<CEdit*>(m_pageSingle.GetDlgItem(res::tab1::IDC_EDIT_SENDTEXT));
  edit->SetContextMenuItems(
      [] {
        CMenu menu;
        menu.AppendMenu(MF_SEPARATOR);
        for (const auto& item : kMenuItems) menu.AppendMenu(MF_STRING, item.id, item.caption);
        return menu;
      },
      [this](UINT_PTR id) {
        switch (id) {
          case kSendFileRaw:
            SendFileRaw();
            break;
          case kSendXmodem:
            SendFileXmodem(false);
            break;
          case kSendYmodem:
            SendFileXmodem(true);
            break;
          case kReceiveXmodem:
            ReceiveFileXmodem(false);
            break;
          case kReceiveYmodem:
            ReceiveFileXmodem(true);
            break;
          default:
            break;
        }
      });
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), GetWidget());
  QObject::connect(shortcut, &QShortcut::activated, GetWidget(), [this] { SendFileRaw(); });
}

bool CQuilvaneDlg::MayBeginTransfer(bool binary) {
  if (m_transfer || !m_transferWindow.isNull()) {
    // One transfer at a time: its window comes to the front.
    if (!m_transferWindow.isNull()) {
      m_transferWindow->raise();
      m_transferWindow->activateWindow();
    }
    return false;
  }
  if (m_bPortOpen == 0) {
    AfxMessageBox(CString(send::kOpenPortBeforeSending));
    return false;
  }
  // XON/XOFF takes 0x11 and 0x13 out of the data on the way: a binary
  // protocol's blocks would never check.
  const bool xonXoff = m_serial.LineInForce().value_or(m_serial.RequestedLine()).flowControl ==
                           SerialFlowControl::kXonXoff ||
                       m_lineControl.flowControl == static_cast<int>(SerialFlowControl::kXonXoff);
  if (binary && xonXoff) {
    AfxMessageBox(
        u"XON/XOFF 流控会吞掉数据中的 0x11 和 0x13，无法进行二进制传输。"
        u"请在线路控制条中改为无流控或 RTS/CTS。");
    return false;
  }
  return true;
}

files::TransferProgressWindow* CQuilvaneDlg::OpenTransferWindow(
    const std::u16string& caption, files::TransferProgressWindow::Direction direction) {
  auto* window =
      new files::TransferProgressWindow(GetWidget(), QString::fromStdU16String(caption), direction);
  m_transferWindow = window;
  return window;
}

void CQuilvaneDlg::SendFileRaw() {
  if (!MayBeginTransfer(false)) return;
  CFileDialog pick(TRUE, {}, {}, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, u"所有文件 (*.*)|*.*||",
                   this);
  pick.SetTitle(u"发送文件");
  if (pick.DoModal() != IDOK) return;
  const std::string path = EncodeUtf8(pick.GetPathName());
  std::string error;
  std::unique_ptr<transfer::FileSource> source = transfer::DiskFileSource::Open(path, error);
  if (!source) {
    AfxMessageBox(u"无法打开文件：" + pick.GetPathName() + u"\n" + DecodeUtf8(error));
    return;
  }
  files::TransferProgressWindow* window =
      OpenTransferWindow(u"发送文件", files::TransferProgressWindow::Direction::kSend);
  const QString name = QString::fromStdString(source->Name());
  const uint64_t size = source->Size();
  // The file stays open in the lambda until the user starts or cancels.
  auto held = std::make_shared<std::unique_ptr<transfer::FileSource>>(std::move(source));
  window->SetCancel([held] { held->reset(); });
  window->OfferRawSendOptions(name, size, m_rawSendOptions,
                              [this, held](transfer::RawSendOptions chosen) {
                                if (!*held) return;
                                m_rawSendOptions.pause = chosen.pause;
                                m_rawSendOptions.pauseLength = chosen.pauseLength;
                                StartRawSend(std::move(*held), chosen);
                              });
  PresentTransferWindow();
}

void CQuilvaneDlg::PresentTransferWindow() {
  if (m_transferWindow.isNull()) return;
  m_transferWindow->show();
  const QRect frame = GetWidget()->frameGeometry();
  m_transferWindow->move(frame.center() - m_transferWindow->rect().center());
}

void CQuilvaneDlg::StartRawSend(std::unique_ptr<transfer::FileSource> source,
                                transfer::RawSendOptions options) {
  if (m_bPortOpen == 0 || m_transferWindow.isNull()) {
    if (!m_transferWindow.isNull())
      m_transferWindow->ShowOutcome(QString::fromUtf16(u"串口已关闭"));
    return;
  }
  options.chunkBytes = transfer::RawChunkBytesFor(m_nBaudRate);
  auto session = std::make_unique<transfer::RawSendSession>(*source, options);
  StartTransfer({std::move(source), nullptr}, std::move(session),
                transfer::EngineLink::Input::kToReceiveArea);
}

void CQuilvaneDlg::StartTransfer(files::TransferJob::FileEnds ends,
                                 std::unique_ptr<transfer::Session> session,
                                 transfer::EngineLink::Input input) {
  auto link = std::make_unique<transfer::EngineLink>(
      m_serial, input, transfer::EngineLink::RingLimitFor(m_nBaudRate));
  m_pTransferLink = link.get();
  m_transfer = std::make_unique<files::TransferJob>(
      std::move(ends), std::move(session), std::move(link), [this](const files::JobReport& report) {
        PostTask([this, report] { OnTransferReport(report); });
      });
  m_transferWindow->SetCancel([this] {
    if (m_transfer) m_transfer->Cancel();
  });
  m_transferWindow->ShowRunning({});
  m_transfer->Start();
}

void CQuilvaneDlg::OnTransferReport(const files::JobReport& report) {
  if (!m_transfer) return;  // ended by a closing port before this came
  CountTransferBytes();
  if (!m_transferWindow.isNull()) m_transferWindow->ShowReport(report);
  if (!report.finished) return;
  m_transfer->Join();
  CountTransferBytes();
  m_transfer.reset();  // a protocol's tap goes with the link: the receive area goes on
  m_pTransferLink = nullptr;
  m_transferQuestion.reset();
  if (!m_transferWindow.isNull()) {
    m_transferWindow->ShowOutcome(QString::fromStdString(report.result.text));
  }
}

void CQuilvaneDlg::CountTransferBytes() {
  if (m_pTransferLink == nullptr) return;
  const uint64_t sent = m_pTransferLink->TakeWritten();
  if (sent > 0) {
    m_pageSingle.m_nSentTotal =
        send::AddToSentTotal(m_pageSingle.m_nSentTotal, static_cast<size_t>(sent));
    ShowSentTotal(m_pageSingle.m_nSentTotal);
  }
  const int received = m_serial.TakeTappedCount();
  if (received > 0) {
    m_nRxCount =
        static_cast<int>(static_cast<unsigned>(m_nRxCount) + static_cast<unsigned>(received));
    m_editRxCount.SetWindowText(FormatDecimal(m_nRxCount));
  }
}

void CQuilvaneDlg::EndTransfer(const std::string& why) {
  if (!m_transfer) {
    // A send offered but not started has nothing of the port to let go.
    if (!m_transferWindow.isNull() && !m_transferWindow->Running()) {
      m_transferWindow->ShowOutcome(QString::fromStdString(why));
    }
    return;
  }
  m_pTransferLink->Fail(why);
  // A receive waiting for an overwrite answer must not wait for this thread.
  if (m_transferQuestion) m_transferQuestion->Cancel();
  m_transfer->Join();
  CountTransferBytes();
  m_transfer.reset();
  m_pTransferLink = nullptr;
  m_transferQuestion.reset();
  if (!m_transferWindow.isNull()) m_transferWindow->ShowOutcome(QString::fromStdString(why));
}
