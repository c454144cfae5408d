// The common open and save dialogs, taking the platform's OPENFILENAMEW record. UI thread
// only; each call is modal and returns when the user closes the dialog.
//
// The fields are the record's, in its order, with UTF-16 texts and buffer sizes counted in
// characters. Callers set lStructSize to 76 (OPENFILENAME_SIZE_VERSION_400W: the size on
// the 32-bit platform without the three trailing fields). Pointers and handles are 8 bytes
// here, so sizeof(OPENFILENAMEW) is 152, and 136 without the trailing fields; the dialogs
// accept 76, 136 and 152 alike and read the trailing fields only when told 152.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/ui/types.h"

namespace tessoma {

struct OPENFILENAMEW {
  std::uint32_t lStructSize;
  HWND hwndOwner;
  void* hInstance;
  const char16_t* lpstrFilter;        // pairs of description and pattern, NUL-separated, ending in two NULs
  char16_t* lpstrCustomFilter;        // not used here; left as it is
  std::uint32_t nMaxCustFilter;
  std::uint32_t nFilterIndex;         // 1-based pair to preselect, 0 the first; gets the pair chosen
  char16_t* lpstrFile;                // default file name in, choice out
  std::uint32_t nMaxFile;
  char16_t* lpstrFileTitle;           // gets the chosen file's name without its folder
  std::uint32_t nMaxFileTitle;
  const char16_t* lpstrInitialDir;
  const char16_t* lpstrTitle;
  std::uint32_t Flags;
  std::uint16_t nFileOffset;          // filled: offset of the (first) file name in lpstrFile
  std::uint16_t nFileExtension;       // filled: offset of the extension, 0 when none
  const char16_t* lpstrDefExt;        // appended, after a dot, to a name typed without extension
  std::intptr_t lCustData;
  void* lpfnHook;                     // hooks are not called here
  const char16_t* lpTemplateName;
  void* pvReserved;
  std::uint32_t dwReserved;
  std::uint32_t FlagsEx;
};

inline constexpr std::uint32_t OPENFILENAME_SIZE_VERSION_400W = 76;

inline constexpr std::uint32_t OFN_READONLY = 0x1;
inline constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x2;         // save: asks before replacing a file
inline constexpr std::uint32_t OFN_HIDEREADONLY = 0x4;
inline constexpr std::uint32_t OFN_NOCHANGEDIR = 0x8;             // the current folder never changes here
inline constexpr std::uint32_t OFN_ALLOWMULTISELECT = 0x200;      // open: several files, explorer-style result
inline constexpr std::uint32_t OFN_PATHMUSTEXIST = 0x800;         // the chosen folder must exist
inline constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x1000;        // open: the chosen files must exist
inline constexpr std::uint32_t OFN_EXPLORER = 0x80000;            // results are always explorer-style here
// Other flags are accepted and have no effect.

// Extended errors (CommDlgExtendedError).
inline constexpr std::uint32_t CDERR_STRUCTSIZE = 0x0001;
inline constexpr std::uint32_t CDERR_INITIALIZATION = 0x0002;
inline constexpr std::uint32_t FNERR_BUFFERTOOSMALL = 0x3003;

// Nonzero when the user confirmed a choice: lpstrFile then holds one path and a NUL (and a
// second NUL when the buffer has room), or with OFN_ALLOWMULTISELECT and more than one
// file the folder, a NUL, each name followed by a NUL, and one more NUL. Zero on cancel
// and on failure; CommDlgExtendedError tells them apart. A buffer too small for the choice
// gives 0 with FNERR_BUFFERTOOSMALL, and lpstrFile[0] then holds the size needed in
// characters.
BOOL GetOpenFileNameW(OPENFILENAMEW* record);
BOOL GetSaveFileNameW(OPENFILENAMEW* record);

// The failure of the last dialog call on this thread; 0 after a choice or a cancel.
[[nodiscard]] std::uint32_t CommDlgExtendedError();

}  // namespace tessoma
