#include "platform/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

std::string ProgramFilePath() {
  std::vector<char> buf(4096);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::string SettingsFilePath() {
  std::string path = ProgramFilePath();
  const auto slash = path.rfind('/');
  path.erase(slash == std::string::npos ? 0 : slash);
  return path + "/Quilvan.ini";
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace platform
