// The operating-system services the loader and the snapshot folder call, shaped like their
// Windows forms: the module file name, library loading and symbol lookup, folder listings
// with name patterns, the final path of a file, folder creation and writability, and the
// environment. Any thread, except SetProgramPathForTesting.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessoma {

// A loaded library: the handle dlopen gave. Null is no library.
using HMODULE = void*;

inline constexpr std::uint32_t MAX_PATH = 260;

inline constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
// The entry is a symbolic link; the other bits describe what it leads to.
inline constexpr std::uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

// Win32 error codes that GetLastError reports after the calls below.
inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr std::uint32_t ERROR_MOD_NOT_FOUND = 126;
inline constexpr std::uint32_t ERROR_PROC_NOT_FOUND = 127;
inline constexpr std::uint32_t ERROR_BAD_EXE_FORMAT = 193;

// The calling thread's code of the last failure of the calls below.
std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);

// Writes the path of a module into lpFilename, a buffer of nSize UTF-16 units. A null module is
// the running program (/proc/self/exe); otherwise a handle from LoadLibraryW. Returns the
// count of units copied, without the terminating NUL. A path that does not fit is cut to
// nSize - 1 units and a NUL, the result is nSize and the last error ERROR_INSUFFICIENT_BUFFER,
// as on the original platform. 0 on failure.
std::uint32_t GetModuleFileNameW(HMODULE hModule, char16_t* lpFilename, std::uint32_t nSize);

// The whole path of the running program, however long (GetModuleFileNameW with a buffer that
// grows until the path fits); empty when it cannot be read.
std::u16string GetProgramPath();

// Test seam: the path GetModuleFileNameW reports for the running program; nullopt restores the
// real one. Set it before the code under test runs; not for use while other threads call.
void SetProgramPathForTesting(std::optional<std::u16string> path);

// Loads a library (dlopen, RTLD_NOW | RTLD_LOCAL). A name holding a "/" is a path: it is
// resolved through its symbolic links and loaded only when it ends at a regular file
// (otherwise ERROR_ACCESS_DENIED). A bare name goes to the system's own library search, which
// never looks in the current folder. Null on failure, with the last error set. Loading the
// same file again answers the same handle. Libraries stay loaded: nothing here unloads them.
[[nodiscard]] HMODULE LoadLibraryW(const char16_t* lpLibFileName);
// The handle of the running program's own module (a null name); other names are not looked
// up here and give null with ERROR_MOD_NOT_FOUND.
[[nodiscard]] HMODULE GetModuleHandleW(const char16_t* lpModuleName);
// The exported symbol, or null with ERROR_PROC_NOT_FOUND.
[[nodiscard]] void* GetProcAddress(HMODULE hModule, const char* lpProcName);

// The program's private library folder when it runs installed: "lib/tessoma" beside the
// folder that holds the program ("<prefix>/bin/x" gives "<prefix>/lib/tessoma", resolved),
// where cmake/Install.cmake puts the virtual camera and the component libraries. Empty when
// that folder does not exist, as in the build tree, where they lie beside the program.
std::u16string GetInstalledLibraryFolder();

// The path with every symbolic link and "."/".." resolved (realpath); empty when it does not
// lead to an existing entry.
std::u16string GetFinalPathName(std::u16string_view path);

// One entry of a folder listing.
struct FindData {
  std::uint32_t dwFileAttributes = 0;
  std::u16string cFileName;  // the name within its folder
};

// Folder listings. Patterns match whole names, case-sensitively as the file system names
// them: "*" any run of characters, "?" exactly one, anything else itself; "*.*" matches every
// name, as on the original platform. Hidden entries (names beginning with ".") are never
// listed, nor are entries that are neither files nor folders (devices, pipes, sockets) or
// symbolic links leading nowhere. A symbolic link is listed with FILE_ATTRIBUTE_REPARSE_POINT
// and the attributes of what it leads to. Results are sorted by name (code point order), so a
// listing of the same folder is always in the same order.
//
// A folder that does not exist lists nothing. A folder that exists but cannot be read raises
// the failure as an HRESULT (RaisedError), with the folder named in its description.

// Lists the entries matching the last part of pathPattern (a folder, "/", then a name or
// pattern; without a "/" the folder is the current one): files, and folders too when
// includeDirectories is set. This is FindFirstFileW/FindNextFileW gathered into one call.
[[nodiscard]] std::vector<FindData> FindFiles(std::u16string_view pathPattern, bool includeDirectories);

// One pass over a folder that serves a tree search's two listings of it: the files whose names
// match pattern, and every folder. The same entries, in the same order, as
// FindFiles(folder + "/" + pattern, false) and the folders of FindFiles(folder + "/*.*", true).
struct FolderListing {
  std::vector<FindData> files;
  std::vector<FindData> folders;
};
[[nodiscard]] FolderListing ListFolder(std::u16string_view folder, std::u16string_view pattern);

// The pattern rule above, for one name.
[[nodiscard]] bool MatchesNamePattern(std::u16string_view name, std::u16string_view pattern);

// Whether this process can make a file in the folder: tried for real (a file is created
// and removed again), so read-only media, permissions and special file systems all count,
// for root too. False when the folder does not exist.
[[nodiscard]] bool CanWriteInFolder(std::u16string_view folder);

// Creates the folder and any missing folders above it (SHCreateDirectoryExW), with the
// permission bits 0777 less the umask. True when it exists as a folder afterwards.
bool CreateFolderPath(std::u16string_view folder);

// The value of an environment variable (GetEnvironmentVariableW); nullopt when it is not set.
[[nodiscard]] std::optional<std::u16string> GetEnvironmentVariableW(std::u16string_view name);

// The process-wide allocator setting for programs that take snapshots: frame-sized blocks
// stay mapped between frames instead of going back to the kernel (a few frames' worth of
// memory held, for ~2000 fewer page faults per frame-sized block). Called once, first thing
// in main, by the programs that take snapshots.
void KeepFrameMemoryResident();

}  // namespace tessoma
