/*
 * Makes uniquely named scratch directories that vanish with their owner, and reads and writes
 * whole files in binary mode.
 */
#include "support/TempDir.h"

#include <fstream>
#include <random>
#include <sstream>

namespace testsupport {

TempDir::TempDir(const std::string& prefix) {
  std::random_device rd;
  std::mt19937_64 gen(rd());
  for (;;) {
    auto candidate = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(gen() % 100000000));
    // False means the name already exists, so another number is drawn; other failures throw and
    // end the loop.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
}

TempDir::~TempDir() {
  // With an error code remove_all reports failures here instead of throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace testsupport
