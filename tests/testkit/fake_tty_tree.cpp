// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testkit/fake_tty_tree.h"

#include <stdlib.h>

#include <fstream>
#include <system_error>

namespace qvtest {

namespace fs = std::filesystem;

FakeTtyTree::FakeTtyTree() {
  char pattern[] = "/tmp/qv_sysfs_XXXXXX";
  if (mkdtemp(pattern) != nullptr) m_root = pattern;
  fs::create_directories(TtyRoot());
}

FakeTtyTree::~FakeTtyTree() {
  std::error_code ignored;
  fs::remove_all(m_root, ignored);
}

void FakeTtyTree::AddVirtual(const std::string& name) {
  fs::create_directories(m_root / "class/tty" / name);
}

void FakeTtyTree::AddDevice(const std::string& name, const std::string& devicePath) {
  const fs::path tty = m_root / "class/tty" / name;
  fs::create_directories(tty);
  fs::create_directories(m_root / "devices" / devicePath);
  fs::create_directory_symlink(fs::path("../../../devices") / devicePath, tty / "device");
}

void FakeTtyTree::AddUart(const std::string& name, const char* type) {
  AddDevice(name, "platform/serial8250/" + name);
  if (type != nullptr) Write(m_root / "class/tty" / name / "type", std::string(type) + "\n");
}

void FakeTtyTree::AddUsbDevice(const std::string& usbPath, const std::string& vendor,
                               const std::string& product, const std::string& name,
                               const std::string& serial) {
  const fs::path dir = m_root / "devices" / usbPath;
  fs::create_directories(dir);
  if (!vendor.empty()) Write(dir / "idVendor", vendor + "\n");
  if (!product.empty()) Write(dir / "idProduct", product + "\n");
  if (!name.empty()) Write(dir / "product", name + "\n");
  if (!serial.empty()) Write(dir / "serial", serial + "\n");
}

void FakeTtyTree::RemoveTty(const std::string& name) {
  fs::remove_all(m_root / "class/tty" / name);
}

void FakeTtyTree::Write(const fs::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

}  // namespace qvtest
