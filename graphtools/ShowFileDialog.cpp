#include "graphtools/ShowFileDialog.h"

#include <algorithm>

#include "platform/os.h"
#include "platform/ui.h"

namespace tessoma {

namespace {
constexpr std::uint32_t kFileBufferExtra = 16384;
constexpr std::uint32_t kSmallBuffer = 260;

const char16_t* TextOrNull(const std::optional<std::u16string>& text) { return text ? text->c_str() : nullptr; }
}  // namespace

std::u16string ShowFileDialog(VARIANT_BOOL OpenMode, std::int32_t Flags, std::optional<std::u16string> DefaultFolder,
                              std::optional<std::u16string> DialogTitle, std::optional<std::u16string> FileNameDefault,
                              std::optional<std::u16string> FilterWithPipes, std::optional<std::u16string> ExtDefault,
                              OAHWND hWndOwner) {
  // Every bar, the appended one included, becomes a NUL, so the list ends in two NULs.
  std::u16string filter = FilterWithPipes.value_or(u"") + u"|";
  std::replace(filter.begin(), filter.end(), u'|', u'\0');
  std::u16string customFilter(kSmallBuffer, u'\0');
  std::u16string file = FileNameDefault.value_or(u"") + std::u16string(kFileBufferExtra, u'\0');
  std::u16string fileTitle(kSmallBuffer, u'\0');

  OPENFILENAMEW record{};
  record.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  record.hwndOwner = hWndOwner;
  record.hInstance = GetModuleHandleW(nullptr);
  record.lpstrFilter = filter.c_str();
  record.lpstrCustomFilter = customFilter.data();
  record.nMaxCustFilter = kSmallBuffer;
  record.nFilterIndex = 0;
  record.lpstrFile = file.data();
  record.nMaxFile = static_cast<std::uint32_t>(file.size());
  record.lpstrFileTitle = fileTitle.data();
  record.nMaxFileTitle = kSmallBuffer;
  record.lpstrInitialDir = TextOrNull(DefaultFolder);
  record.lpstrTitle = TextOrNull(DialogTitle);
  record.Flags = static_cast<std::uint32_t>(Flags) | OFN_EXPLORER;
  record.lpstrDefExt = TextOrNull(ExtDefault);

  const BOOL chosen = OpenMode != 0 ? GetOpenFileNameW(&record) : GetSaveFileNameW(&record);
  if (chosen == 0) return {};

  // The choice ends at the first pair of NULs; a single selection is the path, a multiple one
  // the folder and the names, each NUL between them turned into a bar.
  static constexpr char16_t kPair[] = {u'\0', u'\0'};
  std::size_t end = file.find(std::u16string_view(kPair, 2));
  if (end == std::u16string::npos) end = file.size();  // a full buffer ends at its own end
  std::u16string result = file.substr(0, end);
  std::replace(result.begin(), result.end(), u'\0', u'|');
  return result;
}

VARIANT_BOOL ShowFileDlg(std::optional<std::u16string> Filter, VARIANT_BOOL ShowSave, std::u16string& lastFileName) {
  lastFileName = ShowFileDialog(static_cast<VARIANT_BOOL>(~ShowSave), 0, std::nullopt, std::nullopt, std::nullopt,
                                Filter, std::nullopt, 0);
  return lastFileName.empty() ? VARIANT_FALSE : VARIANT_TRUE;
}

}  // namespace tessoma
