// clsRegFreeDll: creates component objects from library files that are not registered anywhere,
// through DirectCOM.dll, which it finds and loads first. Used on one thread, the caller's.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com.h"
#include "platform/os.h"

namespace tessoma {

class clsRegFreeDll final {
 public:
  // AppPath starts as the program's folder (empty when it cannot be read).
  clsRegFreeDll();
  clsRegFreeDll(const clsRegFreeDll&) = delete;
  clsRegFreeDll& operator=(const clsRegFreeDll&) = delete;

  // Public interface, in slot order: AppPath read, AppPath write, GetRegFreeObject.

  // Root of the fallback tree searches and one of the places DirectCOM.dll is looked for.
  const std::u16string& AppPath() const { return strAppPath; }
  // Stored as given: no check, no "/" added.
  void AppPath(std::u16string strNewAppPath) { strAppPath = std::move(strNewAppPath); }

  // Creates ClassName from the library ShortDllFileName (a file name without a folder, with or
  // without ".dll"/".ocx"), found in the program's folder, in its sub-folder RelBinFolderName,
  // or anywhere under AppPath. Raises RaisedError on failure; the new reference is the
  // caller's.
  [[nodiscard]] ComPtr<IUnknown> GetRegFreeObject(std::u16string_view ShortDllFileName, std::u16string_view ClassName,
                                                  std::u16string_view RelBinFolderName = {});

  // Test seams onto the tree search: FindFileInTree, and CollectFilesInTree's match list for a
  // search started at strFolder.
  [[nodiscard]] std::u16string FindFileInTreeForTesting(const std::u16string& strRootFolder,
                                                        const std::u16string& strFileName);
  [[nodiscard]] std::vector<std::u16string> CollectFilesInTreeForTesting(const std::u16string& strFolder,
                                                                         const std::u16string& strPattern,
                                                                         bool bStopAfterFirst);

 private:
  ComPtr<IUnknown> CreateInstanceRegFree(const std::u16string& strDllPath, const std::u16string& strClassName);
  std::u16string GetExeFolder(std::u16string& strExeNameOut);
  void LoadDirectCOM(const std::u16string& strDllPath);
  std::u16string FindFileInTree(const std::u16string& strRootFolder, const std::u16string& strFileName);
  // bDone travels down only: a subfolder's call never changes its caller's flag.
  std::int32_t CollectFilesInTree(std::u16string strFolder, const std::u16string& strPattern,
                                  std::vector<std::u16string>& colMatches, bool bStopAfterFirst, bool bDone);

  // A DirectCOM.dll export, or RaisedError 453 when the library does not have it.
  void* BindDirectCOM(const char* strFunction);
  // Whether a matched symbolic link leads to a file inside the root of the running search.
  bool LeadsInsideSearchRoot(const std::u16string& strLinkPath) const;

  std::u16string strAppPath;
  std::u16string strExeFolder;  // ends in "/"; empty until first needed
  std::u16string strExeName;
  HMODULE hDirectCOM = nullptr;  // never released
  std::u16string strSearchRoot;  // resolved root of the running tree search
};

}  // namespace tessoma
