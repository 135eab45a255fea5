#include "io/data_folder.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vord::platform {
namespace {

constexpr std::string_view kPathSeparators = "\\/:";
constexpr std::string_view kDataFolderName = "ZARNO";

}  // namespace

// An empty data folder (its place unknown) maps every name to the empty path,
// which no open accepts, rather than to the current directory.
std::filesystem::path MapDosPath(std::string_view dos_path,
                                 const std::filesystem::path& data_folder) {
  const std::size_t separator = dos_path.find_last_of(kPathSeparators);
  const std::string_view name =
      separator == std::string_view::npos ? dos_path : dos_path.substr(separator + 1);
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos ||
      data_folder.empty()) {
    return {};
  }
  return data_folder / std::filesystem::path(std::string(name));
}

// Empty when the executable's own path cannot be read.
std::filesystem::path DataFolderForExecutable() {
  std::array<char, 4096> buffer{};
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  const std::filesystem::path executable(
      std::string(buffer.data(), static_cast<std::size_t>(length)));
  const std::filesystem::path folder = executable.parent_path();

  const std::filesystem::path beside = folder / kDataFolderName;
  std::error_code error;
  if (std::filesystem::is_directory(beside, error)) return beside;
  return (folder / ".." / "share" / "vord" / kDataFolderName).lexically_normal();
}

}  // namespace vord::platform
