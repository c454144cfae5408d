// A temporary folder tree for one test, removed with everything in it afterwards.
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/com/text.h"

namespace tessoma::testing {

// Names passed to the methods are relative to the root. The makers create missing parent folders
// and return the full path. Copying is forbidden because the destructor deletes the folder, and
// two owners would delete it twice.
class TempTree {
 public:
  TempTree() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp writes the final name over the X characters, so the
    // string must be writable.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessoma-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    // Links in the temporary folder's own path are resolved here, so tests can compare these paths
    // with resolved ones.
    root_ = std::filesystem::canonical(pattern);
  }
  ~TempTree() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor. Links are
    // removed without touching their targets.
    std::filesystem::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // Joining an empty name would add a trailing slash, so the root is returned as it is.
  std::filesystem::path Path(std::string_view rel) const { return rel.empty() ? root_ : root_ / rel; }
  std::u16string U16(std::string_view rel) const { return FromUtf8(Path(rel).string()); }

  std::filesystem::path MakeDir(std::string_view rel) const {
    std::filesystem::create_directories(Path(rel));
    return Path(rel);
  }
  std::filesystem::path WriteFile(std::string_view rel, std::string_view contents = "not a library") const {
    Parent(rel);
    std::ofstream(Path(rel), std::ios::binary) << contents;
    return Path(rel);
  }
  std::filesystem::path CopyFile(const std::filesystem::path& from, std::string_view rel) const {
    Parent(rel);
    std::filesystem::copy_file(from, Path(rel), std::filesystem::copy_options::overwrite_existing);
    return Path(rel);
  }
  // The target is stored as given: a relative one is resolved from the link's own folder, and it
  // need not exist.
  std::filesystem::path Symlink(const std::filesystem::path& target, std::string_view rel) const {
    Parent(rel);
    std::filesystem::create_symlink(target, Path(rel));
    return Path(rel);
  }
  std::filesystem::path MakeFifo(std::string_view rel) const {
    Parent(rel);
    if (mkfifo(Path(rel).c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return Path(rel);
  }

 private:
  void Parent(std::string_view rel) const { std::filesystem::create_directories(Path(rel).parent_path()); }

  std::filesystem::path root_;
};

}  // namespace tessoma::testing
