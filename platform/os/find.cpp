// Folder listings over opendir/readdir. The entry type comes from d_type, so an entry costs a
// stat only when it is a symbolic link or the file system does not report types.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/com/error.h"
#include "platform/com/hresult.h"
#include "platform/handle/posix.h"
#include "platform/os.h"
#include "platform/os/utf.h"

namespace tessoma {

using os_detail::NextCodePoint;
using os_detail::Utf16ToUtf8;
using os_detail::Utf8ToUtf16;

namespace {

// A name pattern compiled once per listing; names are matched in their UTF-8 form.
class NamePattern {
 public:
  // Sorts the pattern into the cheapest test that decides it. Stars alone, or "*.*", accept every
  // name, even one without a dot; a pattern without wildcards becomes a plain byte comparison. An
  // empty pattern falls into that second kind and so matches no real entry.
  explicit NamePattern(std::u16string_view pattern) {
    if (pattern == u"*.*" || (!pattern.empty() && pattern.find_first_not_of(u'*') == std::u16string_view::npos)) {
      kind_ = Kind::kAll;
    } else if (pattern.find_first_of(u"*?") == std::u16string_view::npos) {
      kind_ = Kind::kExact;
      exact_ = Utf16ToUtf8(pattern);
    } else {
      kind_ = Kind::kGlob;
      glob_ = Decode(Utf16ToUtf8(pattern));
    }
  }

  bool Matches(std::string_view name) const {
    switch (kind_) {
      case Kind::kAll: return true;
      case Kind::kExact: return name == exact_;
      case Kind::kGlob: return Glob(Decode(name));
    }
    return false;
  }

 private:
  enum class Kind { kAll, kExact, kGlob };

  // Matching runs on code points so that "?" takes one whole character: "é" is two bytes in UTF-8
  // but counts once. NextCodePoint moves i forward.
  static std::u32string Decode(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) out.push_back(NextCodePoint(text, i));
    return out;
  }

  // Wildcard match with one backtrack point: the last "*" seen. A pattern's "*" is always a
  // wildcard, even where the name holds a "*" of its own.
  bool Glob(const std::u32string& name) const {
    // p and n walk the pattern and the name; star is the last "*" and mark the place in the name
    // where its run currently ends. For "*ab" against "aab", "b" fails at the second "a", so mark
    // moves to 1 and matching resumes after the star, where "ab" fits.
    std::size_t p = 0, n = 0, star = std::u32string::npos, mark = 0;
    while (n < name.size()) {
      if (p < glob_.size() && glob_[p] == U'*') {
        star = p++;
        mark = n;
      } else if (p < glob_.size() && (glob_[p] == U'?' || glob_[p] == name[n])) {
        ++p;
        ++n;
      } else if (star != std::u32string::npos) {
        // The last star takes one more character. Earlier stars need no second try, since the last
        // one can absorb whatever they would have taken.
        p = star + 1;
        n = ++mark;
      } else {
        return false;
      }
    }
    while (p < glob_.size() && glob_[p] == U'*') ++p;
    return p == glob_.size();
  }

  Kind kind_ = Kind::kExact;
  std::string exact_;
  std::u32string glob_;
};

// This value has the directory bit set too, so compare against it before testing single bits, as
// Scan does.
constexpr std::uint32_t kNotListed = 0xFFFFFFFFu;

// FILE_ATTRIBUTE_NORMAL is given only when no other bit applies. With the link bit as extra, a
// file gives 0x400 and a folder 0x410.
std::uint32_t AttributesOf(const struct stat& st, std::uint32_t extra) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY | extra;
  if (S_ISREG(st.st_mode)) return extra ? extra : FILE_ATTRIBUTE_NORMAL;
  return kNotListed;
}

std::uint32_t LinkAttributes(int dirFd, const char* name) {
  struct stat st {};
  // Flags of 0 make fstatat follow the link, so st describes the target.
  if (fstatat(dirFd, name, &st, 0) != 0) return kNotListed;  // leads nowhere
  return AttributesOf(st, FILE_ATTRIBUTE_REPARSE_POINT);
}

// The listing attributes of one entry, or kNotListed.
std::uint32_t Classify(int dirFd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_DIR: return FILE_ATTRIBUTE_DIRECTORY;
    case DT_REG: return FILE_ATTRIBUTE_NORMAL;
    case DT_LNK: return LinkAttributes(dirFd, entry.d_name);
    case DT_UNKNOWN: {
      struct stat st {};
      // Looks at the entry itself first, because following it at once would hide that it is a
      // link. An entry that has vanished since it was read is left out.
      if (fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return kNotListed;
      if (S_ISLNK(st.st_mode)) return LinkAttributes(dirFd, entry.d_name);
      return AttributesOf(st, 0);
    }
    default: return kNotListed;
  }
}

// Codes without a case of their own become the general failure; the raised description still
// carries the system's text for the original error.
std::uint32_t Win32CodeOf(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return 5;  // ERROR_ACCESS_DENIED
    case EMFILE:
    case ENFILE: return 4;  // ERROR_TOO_MANY_OPEN_FILES
    case ENOMEM: return 8;  // ERROR_NOT_ENOUGH_MEMORY
    case ENAMETOOLONG: return 206;  // ERROR_FILENAME_EXCED_RANGE
    case ELOOP: return 1921;  // ERROR_CANT_RESOLVE_FILENAME
    default: return 31;  // ERROR_GEN_FAILURE
  }
}

[[noreturn]] void RaiseListingFailure(int error, std::string_view folder) {
  Raise(HRESULT_FROM_WIN32(Win32CodeOf(error)),
        u"cannot list " + Utf8ToUtf16(folder) + u": " + Utf8ToUtf16(std::strerror(error)));
}

struct RawEntry {
  std::string name;
  std::uint32_t attributes;
};

// Calls onEntry(name, attributes) for every listed entry of the folder, in directory order.
template <typename OnEntry>
void Scan(const std::string& folder, OnEntry&& onEntry) {
  // Closed on every way out, a callback that throws included.
  UniqueDir owned = UniqueDir::Adopt(opendir(folder.empty() ? "." : folder.c_str()));
  DIR* dir = owned.get();
  if (!dir) {
    // Saved at once, because later calls may overwrite errno.
    int error = errno;
    if (error == ENOENT || error == ENOTDIR) return;
    RaiseListingFailure(error, folder);
  }
  // The descriptor belongs to dir and is closed with it. Entries are looked up relative to it, so
  // their full paths need not be built.
  int fd = dirfd(dir);
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // the two apart.
    errno = 0;
    dirent* entry = readdir(dir);
    if (!entry) {
      int error = errno;
      if (error) RaiseListingFailure(error, folder);
      return;
    }
    if (entry->d_name[0] == '.') continue;  // hidden, and "." and ".."
    std::uint32_t attributes = Classify(fd, *entry);
    // The view points into readdir's buffer, which the next call may reuse, so a callback must
    // copy a name it keeps.
    if (attributes != kNotListed) onEntry(std::string_view(entry->d_name), attributes);
  }
}

std::vector<FindData> Sorted(std::vector<RawEntry>& raw) {
  // Sorted while still UTF-8, whose byte order is code point order. UTF-16 units would put
  // U+1F600, which starts with 0xD83D, before U+FF5E.
  std::sort(raw.begin(), raw.end(), [](const RawEntry& a, const RawEntry& b) { return a.name < b.name; });
  std::vector<FindData> out;
  out.reserve(raw.size());
  for (RawEntry& e : raw) out.push_back(FindData{e.attributes, Utf8ToUtf16(e.name)});
  return out;
}

}  // namespace

bool MatchesNamePattern(std::u16string_view name, std::u16string_view pattern) {
  return NamePattern(pattern).Matches(Utf16ToUtf8(name));
}

std::vector<FindData> FindFiles(std::u16string_view pathPattern, bool includeDirectories) {
  std::size_t slash = pathPattern.rfind(u'/');
  std::u16string_view folder = slash == std::u16string_view::npos ? std::u16string_view() : pathPattern.substr(0, slash);
  if (slash == 0) folder = u"/";
  NamePattern pattern(slash == std::u16string_view::npos ? pathPattern : pathPattern.substr(slash + 1));
  std::vector<RawEntry> raw;
  Scan(Utf16ToUtf8(folder), [&](std::string_view name, std::uint32_t attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !includeDirectories) return;
    if (pattern.Matches(name)) raw.push_back(RawEntry{std::string(name), attributes});
  });
  return Sorted(raw);
}

FolderListing ListFolder(std::u16string_view folder, std::u16string_view pattern) {
  NamePattern compiled(pattern);
  std::vector<RawEntry> files, folders;
  Scan(Utf16ToUtf8(folder), [&](std::string_view name, std::uint32_t attributes) {
    // Folders skip the pattern, so a tree search for "*.png" can still descend into one named
    // "photos".
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) folders.push_back(RawEntry{std::string(name), attributes});
    else if (compiled.Matches(name)) files.push_back(RawEntry{std::string(name), attributes});
  });
  return FolderListing{Sorted(files), Sorted(folders)};
}

}  // namespace tessoma
