#include "regfree/clsRegFreeDll.h"

#include "regfree/regfree_config.h"

namespace tessoma {

namespace {

constexpr std::u16string_view kDirectCOMFile = u"DirectCOM.dll";
constexpr std::u16string_view kErrorSourceSuffix = u".GetInstance";

// GetInstanceEx(address of the path's address, address of the class name's address, true).
using GetInstanceExFn = IUnknown* (*)(const char16_t** pDllPath, const char16_t** pClassName, std::int16_t useUnload);
using GetInstanceLastErrorFn = BSTR (*)();

// A short name names a file beside the program or under the root, never a path or a pattern:
// a folder part could lead out of both, and a wildcard would load whatever matches.
bool IsPlainFileName(std::u16string_view strName) {
  return strName.find_first_of(u"/\\*?") == std::u16string_view::npos;
}

// The bin folder stays below the program folder: relative, and without a step up.
bool IsBelowProgramFolder(std::u16string_view strFolder) {
  if (!strFolder.empty() && strFolder.front() == u'/') return false;
  for (std::size_t start = 0; start <= strFolder.size();) {
    std::size_t end = strFolder.find(u'/', start);
    if (end == std::u16string_view::npos) end = strFolder.size();
    if (strFolder.substr(start, end - start) == u"..") return false;
    start = end + 1;
  }
  return true;
}

bool IsDevelopmentHost(const std::u16string& strExeName) {
  std::u16string strUpper = ToUpper(strExeName);
  for (std::u16string_view host : kDevelopmentHostExes)
    if (strUpper == host) return true;
  return false;
}

}  // namespace

clsRegFreeDll::clsRegFreeDll() {
  // The program's folder without its trailing "/", except at the root.
  std::u16string strProgram = GetProgramPath();
  std::size_t slash = strProgram.rfind(u'/');
  if (slash != std::u16string::npos) strAppPath = strProgram.substr(0, slash == 0 ? 1 : slash);
}

ComPtr<IUnknown> clsRegFreeDll::GetRegFreeObject(std::u16string_view ShortDllFileName, std::u16string_view ClassName,
                                                 std::u16string_view RelBinFolderName) {
  std::u16string strName(ShortDllFileName);
  std::u16string strEnding = ToLower(strName.size() > 4 ? std::u16string_view(strName).substr(strName.size() - 4)
                                                        : std::u16string_view(strName));
  if (strEnding != u".dll" && strEnding != u".ocx") strName = TrimSpaces(strName) + u".dll";

  std::u16string strRelBin = TrimSpaces(RelBinFolderName);
  // Refused names take the path of a library found nowhere, before anything is searched.
  if (!IsPlainFileName(strName) || !IsBelowProgramFolder(strRelBin))
    return CreateInstanceRegFree(std::u16string(), TrimSpaces(ClassName));

  std::u16string strExeNameUnused;
  std::u16string strFolder = GetExeFolder(strExeNameUnused);
  std::u16string strPath = strFolder;
  if (!RelBinFolderName.empty()) strPath += strRelBin + u"/";
  strPath += strName;

  // Without a known program folder the candidate would be relative to the current folder,
  // which is never searched; the tree search takes over.
  if (strFolder.empty() || FindFiles(strPath, false).empty()) strPath = FindFileInTree(strAppPath, strName);

  return CreateInstanceRegFree(strPath, TrimSpaces(ClassName));
}

ComPtr<IUnknown> clsRegFreeDll::CreateInstanceRegFree(const std::u16string& strDllPath,
                                                      const std::u16string& strClassName) {
  if (strDllPath.empty() || strClassName.empty()) Raise(err::kProgramError, u"参数不能为空");

  LoadDirectCOM(strDllPath);

  IUnknown* pObject = nullptr;
  try {
    auto fnGetInstanceEx = reinterpret_cast<GetInstanceExFn>(BindDirectCOM("GetInstanceEx"));
    const char16_t* pDllPath = strDllPath.c_str();
    const char16_t* pClassName = strClassName.c_str();
    pObject = fnGetInstanceEx(&pDllPath, &pClassName, -1);
  } catch (const RaisedError& e) {
    Raise(err::kProgramError, e.Description(), e.Source() + std::u16string(kErrorSourceSuffix));
  }

  if (!pObject) {
    auto fnLastError = reinterpret_cast<GetInstanceLastErrorFn>(BindDirectCOM("GETINSTANCELASTERROR"));
    Bstr bstrReason = Bstr::Adopt(fnLastError());
    std::string_view strBytes(reinterpret_cast<const char*>(bstrReason.get()), SysStringByteLen(bstrReason.get()));
    Raise(err::kProgramError, FromUtf8(strBytes), std::u16string(kErrorSourceSuffix));
  }
  return ComPtr<IUnknown>::Adopt(pObject);
}

std::u16string clsRegFreeDll::GetExeFolder(std::u16string& strExeNameOut) {
  if (strExeFolder.empty()) {
    // The platform call cuts a path at 260 units; a cut path would name some ancestor folder,
    // so the buffer grows until the whole path fits.
    std::u16string strModule = GetProgramPath();
    std::size_t slash = strModule.rfind(u'/');
    if (slash == std::u16string::npos) {
      strExeName = strModule;
    } else {
      strExeName = strModule.substr(slash + 1);
      strExeFolder = strModule.substr(0, slash + 1);
    }
    // Inside the development environment the running program is its host, not the component's
    // own executable; the project folder stands in for it.
    if (IsDevelopmentHost(strExeName)) strExeFolder = strAppPath + u"/";
  }
  strExeNameOut = strExeName;
  return strExeFolder;
}

void clsRegFreeDll::LoadDirectCOM(const std::u16string& strDllPath) {
  if (hDirectCOM) return;

  std::u16string strExeNameUnused;
  std::u16string strFolder = GetExeFolder(strExeNameUnused);
  std::vector<std::u16string> colCandidates;
  // Places below an unknown program folder would be relative to the current folder.
  if (!strFolder.empty()) {
    colCandidates.push_back(strFolder + std::u16string(kDirectCOMFile));
    colCandidates.push_back(strFolder + u"Bin/" + std::u16string(kDirectCOMFile));
    colCandidates.push_back(strFolder + u"RC5Bin/" + std::u16string(kDirectCOMFile));
  }
  colCandidates.push_back(strAppPath + u"/" + std::u16string(kDirectCOMFile));
  std::size_t slash = strDllPath.rfind(u'/');
  // Without a folder the bare name goes to the system's own library search.
  colCandidates.push_back(slash == std::u16string::npos ? std::u16string(kDirectCOMFile)
                                                        : strDllPath.substr(0, slash + 1) + std::u16string(kDirectCOMFile));

  for (const std::u16string& strCandidate : colCandidates) {
    hDirectCOM = LoadLibraryW(strCandidate.c_str());
    if (hDirectCOM) return;
  }
  // The tree search is the costly place, so it runs only when the others failed.
  std::u16string strFound = FindFileInTree(strAppPath, std::u16string(kDirectCOMFile));
  if (!strFound.empty()) hDirectCOM = LoadLibraryW(strFound.c_str());
  if (!hDirectCOM) Raise(err::kProgramError, u"DirectCOM.dll文件未找到", std::u16string(kErrorSourceSuffix));
}

void* clsRegFreeDll::BindDirectCOM(const char* strFunction) {
  void* pFunction = GetProcAddress(hDirectCOM, strFunction);
  if (!pFunction)
    Raise(err::kDllEntryPointNotFound, u"Can't find DLL entry point " + FromUtf8(strFunction) + u" in DirectCOM");
  return pFunction;
}

std::u16string clsRegFreeDll::FindFileInTree(const std::u16string& strRootFolder, const std::u16string& strFileName) {
  std::vector<std::u16string> colMatches;
  strSearchRoot = GetFinalPathName(strRootFolder.empty() ? std::u16string(u"/") : strRootFolder);
  std::int32_t lngCount = CollectFilesInTree(strRootFolder, TrimSpaces(strFileName), colMatches, true, false);
  if (lngCount > 0) return TrimSpaces(colMatches.front());
  return {};
}

std::int32_t clsRegFreeDll::CollectFilesInTree(std::u16string strFolder, const std::u16string& strPattern,
                                               std::vector<std::u16string>& colMatches, bool bStopAfterFirst,
                                               bool bDone) {
  if (bDone) return 0;
  if (strFolder.empty() || strFolder.back() != u'/') strFolder += u'/';

  // One pass over the folder answers both of its listings: the files matching the pattern, and
  // the subfolders, each in listing order.
  FolderListing listing = ListFolder(strFolder, strPattern);
  for (const FindData& file : listing.files) {
    std::u16string strMatch = strFolder + file.cFileName;
    // A link that leads out of the root is not followed.
    if ((file.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && !LeadsInsideSearchRoot(strMatch)) continue;
    colMatches.push_back(std::move(strMatch));
    if (bStopAfterFirst) bDone = true;
  }

  std::vector<std::u16string> colSubFolders;
  for (const FindData& folder : listing.folders) {
    if (folder.cFileName.empty() || folder.cFileName[0] == u'.') continue;
    if (!(folder.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    // Linked folders are never entered: outside the root they leave it, inside it they are
    // reached through their own path anyway, and either way they can make the walk circular.
    if (folder.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    colSubFolders.push_back(strFolder + folder.cFileName + u"/");
  }

  for (const std::u16string& strSubFolder : colSubFolders)
    CollectFilesInTree(strSubFolder, strPattern, colMatches, bStopAfterFirst, bDone);

  return static_cast<std::int32_t>(colMatches.size());
}

bool clsRegFreeDll::LeadsInsideSearchRoot(const std::u16string& strLinkPath) const {
  if (strSearchRoot.empty()) return false;
  std::u16string strTarget = GetFinalPathName(strLinkPath);
  if (strSearchRoot == u"/") return !strTarget.empty();
  return strTarget.size() > strSearchRoot.size() && strTarget.compare(0, strSearchRoot.size(), strSearchRoot) == 0 &&
         strTarget[strSearchRoot.size()] == u'/';
}

std::u16string clsRegFreeDll::FindFileInTreeForTesting(const std::u16string& strRootFolder,
                                                       const std::u16string& strFileName) {
  return FindFileInTree(strRootFolder, strFileName);
}

std::vector<std::u16string> clsRegFreeDll::CollectFilesInTreeForTesting(const std::u16string& strFolder,
                                                                        const std::u16string& strPattern,
                                                                        bool bStopAfterFirst) {
  std::vector<std::u16string> colMatches;
  strSearchRoot = GetFinalPathName(strFolder.empty() ? std::u16string(u"/") : strFolder);
  CollectFilesInTree(strFolder, strPattern, colMatches, bStopAfterFirst, false);
  return colMatches;
}

}  // namespace tessoma
