// Module file name, library loading and symbol lookup over /proc/self/exe and the dynamic loader.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <mutex>

#include "platform/os.h"
#include "platform/os/library_file.h"
#include "platform/os/utf.h"

namespace tessoma {

using os_detail::Utf16ToUtf8;
using os_detail::Utf8ToUtf16;

namespace {

// Kept per thread, so a call on one thread cannot overwrite the code another is about to read.
thread_local std::uint32_t tLastError = ERROR_SUCCESS;

std::mutex& ProgramPathLock() {
  static std::mutex lock;
  return lock;
}
std::optional<std::u16string>& ProgramPathOverride() {
  static std::optional<std::u16string> path;
  return path;
}

// readlink adds no terminator and cuts a long target silently. A result that fills the buffer may
// be cut, so it is read again at double the size. Empty on failure.
std::string ReadProgramLink() {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// A null handle and the program's own handle both end at the override if one is set, else at the
// /proc/self/exe link. A library's handle never sees the override.
std::u16string ModulePath(HMODULE hModule) {
  if (hModule) {
    link_map* map = nullptr;
    if (dlinfo(hModule, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
    // The program's own handle (dlopen of null) carries an empty name.
    if (map->l_name && map->l_name[0]) return Utf8ToUtf16(map->l_name);
  }
  {
    // Held while the return value is copied, so SetProgramPathForTesting cannot change the string
    // midway.
    std::lock_guard guard(ProgramPathLock());
    if (ProgramPathOverride()) return *ProgramPathOverride();
  }
  return Utf8ToUtf16(ReadProgramLink());
}

}  // namespace

std::uint32_t GetLastError() { return tLastError; }
void SetLastError(std::uint32_t code) { tLastError = code; }

// The result tells a fit from a cut: a 10-unit path with nSize 11 is copied whole and returns 10,
// while with nSize 10 it is cut to 9 units plus the terminator and returns 10, equal to nSize.
// Zero means nothing was written.
std::uint32_t GetModuleFileNameW(HMODULE hModule, char16_t* lpFilename, std::uint32_t nSize) {
  std::u16string path = ModulePath(hModule);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (nSize == 0 || !lpFilename) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() < nSize) {
    path.copy(lpFilename, path.size());
    lpFilename[path.size()] = u'\0';
    SetLastError(ERROR_SUCCESS);
    return static_cast<std::uint32_t>(path.size());
  }
  // nSize is at least 1 here, as zero returned above, so the subtraction cannot wrap.
  path.copy(lpFilename, nSize - 1);
  lpFilename[nSize - 1] = u'\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return nSize;
}

std::u16string GetProgramPath() {
  std::u16string buffer(MAX_PATH, u'\0');
  for (;;) {
    std::uint32_t n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    // A count equal to the buffer size means the path was cut, so the loop doubles and retries. A
    // failure returns 0, which ends the loop with an empty string.
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Passing nullopt restores the path read from /proc/self/exe.
void SetProgramPathForTesting(std::optional<std::u16string> path) {
  std::lock_guard guard(ProgramPathLock());
  ProgramPathOverride() = std::move(path);
}

// realpath needs the whole path to exist, so a missing file or folder gives an empty result, as
// does any other failure.
std::u16string GetFinalPathName(std::u16string_view path) {
  if (path.empty()) return {};
  char resolved[PATH_MAX];
  if (!realpath(Utf16ToUtf8(path).c_str(), resolved)) return {};
  return Utf8ToUtf16(resolved);
}

HMODULE LoadLibraryW(const char16_t* lpLibFileName) {
  if (!lpLibFileName || !lpLibFileName[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string name = Utf16ToUtf8(lpLibFileName);
  const bool bIsPath = name.find('/') != std::string::npos;
  os::LoadedLibrary loaded = os::LoadLibraryFile(name);
  switch (loaded.failure) {
    case os::LoadFailure::kNone:
      SetLastError(ERROR_SUCCESS);
      return loaded.handle;
    case os::LoadFailure::kNotFound:
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    case os::LoadFailure::kNotRegularFile:
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    case os::LoadFailure::kNotLoadable:
      // A path was already resolved to a regular file, so the loader's refusal is put down to its
      // content. For a bare name the search is part of dlopen, so the failure is reported as not
      // found.
      SetLastError(bIsPath ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
      return nullptr;
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

HMODULE GetModuleHandleW(const char16_t* lpModuleName) {
  if (lpModuleName) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // The program's own handle is always there.
  HMODULE h = os::ProgramModule();
  SetLastError(h ? ERROR_SUCCESS : ERROR_MOD_NOT_FOUND);
  return h;
}

void* GetProcAddress(HMODULE hModule, const char* lpProcName) {
  if (!hModule || !lpProcName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  dlerror();
  void* symbol = dlsym(hModule, lpProcName);
  // A symbol whose address is null counts as not found.
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return symbol;
}

}  // namespace tessoma
