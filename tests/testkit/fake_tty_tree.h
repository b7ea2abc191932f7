// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fake sysfs tty class folder in a temporary folder, as port discovery
// reads it: <tmp>/class/tty/<name>/device -> ../../../devices/<...>.
#include <filesystem>
#include <string>

namespace qvtest {

class FakeTtyTree {
 public:
  FakeTtyTree();   // an empty tty folder
  ~FakeTtyTree();  // removes it all
  FakeTtyTree(const FakeTtyTree&) = delete;
  FakeTtyTree& operator=(const FakeTtyTree&) = delete;

  const std::filesystem::path& Root() const { return m_root; }
  std::string TtyRoot() const { return (m_root / "class" / "tty").string(); }

  // A tty without hardware behind it (virtual terminal, pty, console).
  void AddVirtual(const std::string& name);
  // A tty whose device folder is <tmp>/devices/<devicePath>.
  void AddDevice(const std::string& name, const std::string& devicePath);
  // An on-board UART; `type` nullptr leaves the type attribute out.
  void AddUart(const std::string& name, const char* type);
  // A USB device folder with its identity; "" leaves an attribute out.
  void AddUsbDevice(const std::string& usbPath, const std::string& vendor,
                    const std::string& product, const std::string& name,
                    const std::string& serial = "");
  // The tty goes away (its device folder stays, as a USB parent would).
  void RemoveTty(const std::string& name);

  static void Write(const std::filesystem::path& file, const std::string& text);

 private:
  std::filesystem::path m_root;
};

}  // namespace qvtest
