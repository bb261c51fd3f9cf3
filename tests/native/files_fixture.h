// files_fixture.h: real temporary directories and files for the file tests.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace stowra::files::testing {

// A fresh directory under the system temp dir, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / std::string(name); }
  // Names of the directory's entries, sorted.
  std::vector<std::string> entries() const;

 private:
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0644);
std::string read_file(const std::filesystem::path& path);
mode_t mode_of(const std::filesystem::path& path);

// Runs `body` in a forked child that first drops to the unprivileged user
// nobody (65534), so permission checks apply even when the tests run as root.
// Returns the child's exit status: 0 when `body` returned true.
int run_as_nobody(const std::function<bool()>& body);

}  // namespace stowra::files::testing
