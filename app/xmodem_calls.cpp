// SPDX-License-Identifier: GPL-3.0-or-later
// Part of the main window class (CQuilvaneDlg, see app/quilvane_dlg.h):
// XMODEM and YMODEM from the single-send page's menu. The user picks the
// files (or the folder and, for XMODEM, the name), the window offers the
// protocol's choices, and the transfer reads the engine's tap so the
// receive area shows none of the protocol's bytes.
#include <filesystem>

#include "app/quilvane_dlg.h"
#include "platform/codepage.h"
#include "platform/gui/file_dialog.h"
#include "platform/gui/message_box.h"
#include "transfer/file_source_disk.h"
#include "transfer/folder_sink.h"
#include "transfer/xmodem_receive.h"
#include "transfer/xmodem_send.h"

using namespace platform;

namespace {

using Direction = files::TransferProgressWindow::Direction;
using Offer = files::TransferProgressWindow::Offer;

// The settings keep the flags as ints, so a nonzero value counts as set. The braces fill the
// fields by position: longBlocks, checksumOnly, retries must keep this order here and in
// ToSettings.
files::ProtocolOptions ToWindow(const settings::TransferOptions& kept) {
  return {kept.longBlocks != 0, kept.checksumOnly != 0, kept.retries};
}

settings::TransferOptions ToSettings(const files::ProtocolOptions& chosen) {
  return {chosen.longBlocks ? 1 : 0, chosen.checksumOnly ? 1 : 0, chosen.retries};
}

}  // namespace

void CQuilvaneDlg::SendFileXmodem(bool ymodem) {
  // Passing true also refuses while XON/XOFF flow control is in force: the protocol's blocks may
  // contain those two byte values as data.
  if (!MayBeginTransfer(true)) return;
  CFileDialog pick(TRUE, {}, {},
                   OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | (ymodem ? OFN_ALLOWMULTISELECT : 0),
                   u"所有文件 (*.*)|*.*||", this);
  pick.SetTitle(ymodem ? u"YMODEM 发送" : u"XMODEM 发送");
  if (pick.DoModal() != IDOK) return;
  // Shared, because the cancel and start callbacks below both work on this list after the method
  // has returned.
  auto held = std::make_shared<std::vector<std::unique_ptr<transfer::FileSource>>>();
  uint64_t total = 0;
  for (const CString& path : pick.GetPathNames()) {
    std::string error;
    std::unique_ptr<transfer::FileSource> source =
        transfer::DiskFileSource::Open(EncodeUtf8(path), error);
    // One file that can't be opened gives up the whole batch. No window exists yet, and the
    // sources opened so far are released with the list.
    if (!source) {
      AfxMessageBox(u"无法打开文件：" + path + u"\n" + DecodeUtf8(error));
      return;
    }
    total += source->Size();
    held->push_back(std::move(source));
  }
  const int count = static_cast<int>(held->size());
  files::TransferProgressWindow* window =
      OpenTransferWindow(ymodem ? u"YMODEM 发送" : u"XMODEM 发送", Direction::kSend);
  if (ymodem) window->ShowFileCount(count);
  // A single file shows its name, several show their sum: files of 1000, 2000 and 500 bytes give a
  // count of 3 and a total of 3500.
  const QString what = count == 1
                           ? QString::fromStdString(held->front()->Name())
                           : QString::fromUtf16(u"%1 个文件，共 %2 字节").arg(count).arg(total);
  // Cancelling before the start closes the files by emptying the shared list, which is also how
  // the start callback learns of it.
  window->SetCancel([held] { held->clear(); });
  window->OfferProtocolOptions(
      what, ymodem ? Offer::kRetriesOnly : Offer::kBlockSize, ToWindow(m_transferOptions),
      [this, held, ymodem](files::ProtocolOptions chosen) {
        // Empty after a cancel or an earlier start, so a late or second call starts nothing.
        if (held->empty()) return;
        m_transferOptions = ToSettings(chosen);
        // Checked again because the port may have closed while the window waited for the user's
        // choices.
        if (m_bPortOpen == 0) {
          m_transferWindow->ShowOutcome(QString::fromUtf16(u"串口已关闭"));
          return;
        }
        transfer::XmodemSendOptions options;
        options.longBlocks = ymodem || chosen.longBlocks;  // YMODEM goes in 1K blocks
        options.batch = ymodem;
        options.retries = chosen.retries;
        // The sender takes over the open files. The clear() after it makes the shared list empty
        // whatever the move left behind, which the check at the top of this callback relies on.
        auto session = std::make_unique<transfer::XmodemSender>(std::move(*held), options);
        held->clear();
        // The file ends stay empty, since the session itself owns its sources.
        StartTransfer({}, std::move(session), transfer::EngineLink::Input::kToTransfer);
      });
  PresentTransferWindow();
}

void CQuilvaneDlg::ReceiveFileXmodem(bool ymodem) {
  if (!MayBeginTransfer(true)) return;
  std::string folder;
  std::string name;
  if (ymodem) {
    // YMODEM names its files: only the folder is asked.
    CFileDialog pick(TRUE, {}, {}, OFN_PICKFOLDER, {}, this);
    pick.SetTitle(u"YMODEM 接收到文件夹");
    if (pick.DoModal() != IDOK) return;
    folder = EncodeUtf8(pick.GetPathName());
  } else {
    // XMODEM sends no name. An existing file is asked about when the first
    // block comes, as for YMODEM, so the dialog does not ask too.
    CFileDialog pick(FALSE, {}, {}, OFN_HIDEREADONLY, u"所有文件 (*.*)|*.*||", this);
    pick.SetTitle(u"XMODEM 接收为");
    if (pick.DoModal() != IDOK) return;
    // Splits the picked path for the sink: /tmp/in.bin gives the folder /tmp and the name in.bin.
    // For YMODEM the name stays empty.
    const std::filesystem::path path(EncodeUtf8(pick.GetPathName()));
    folder = path.parent_path().string();
    name = path.filename().string();
  }
  files::TransferProgressWindow* window =
      OpenTransferWindow(ymodem ? u"YMODEM 接收" : u"XMODEM 接收", Direction::kReceive);
  if (ymodem) window->ShowFileCount(0);
  // Folder and name are captured by value, as the callback runs after this method's locals are
  // gone.
  window->OfferProtocolOptions(
      QString::fromStdString(ymodem ? folder : name), Offer::kCheck, ToWindow(m_transferOptions),
      [this, ymodem, folder, name](files::ProtocolOptions chosen) {
        m_transferOptions = ToSettings(chosen);
        if (m_bPortOpen == 0) {
          m_transferWindow->ShowOutcome(QString::fromUtf16(u"串口已关闭"));
          return;
        }
        // Must exist before the transfer starts: the sink asks through AskOverwrite, which answers
        // no while there is no question object. PostTask carries the message box to the window's
        // thread.
        m_transferQuestion = std::make_unique<files::WindowQuestion>(
            [this](std::function<void()> task) { PostTask(std::move(task)); });
        auto sink = std::make_unique<transfer::FolderSink>(
            folder, [this](const std::string& file) { return AskOverwrite(file); });
        transfer::XmodemReceiveOptions options;
        options.batch = ymodem;
        options.fileName = name;
        // Checksum only makes no CRC requests; otherwise the limit is 3.
        options.crcRequests = chosen.checksumOnly ? 0 : 3;
        options.retries = chosen.retries;
        // The receiver gets the sink by dereference and doesn't own it. The sink's pointer moves
        // into the file ends afterwards, which leaves the object at its address, so the session
        // has to be built first.
        auto session = std::make_unique<transfer::XmodemReceiver>(*sink, options);
        StartTransfer({nullptr, std::move(sink)}, std::move(session),
                      transfer::EngineLink::Input::kToTransfer);
      });
  PresentTransferWindow();
}

// Runs on the transfer's thread, so the box is handed to the question object rather than opened
// here, with the name copied into the task. Without a question object the answer is false, and the
// existing file is not to be replaced.
bool CQuilvaneDlg::AskOverwrite(const std::string& name) {
  files::WindowQuestion* question = m_transferQuestion.get();
  if (question == nullptr) return false;
  return question->Ask([name] {
    return AfxMessageBox(u"“" + DecodeUtf8(name) + u"”已存在，要覆盖吗？",
                         MB_YESNO | MB_ICONQUESTION) == IDYES;
  });
}
