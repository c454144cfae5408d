// GetOpenFileNameW and GetSaveFileNameW over Qt's own (non-native) file dialog. The record
// is read once into a request; the user's answer, from the dialog or from a test handler,
// goes through the same checks and is written back into the caller's buffers.
#include "platform/ui/commdlg.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>
#include <cstddef>
#include <optional>

#include "platform/ui/qt/internal.h"
#include "platform/ui/testing.h"

namespace tessoma {

namespace {

// Both a cancel and a failure return 0 to the caller; this value tells them apart, staying 0 for a
// plain cancel. Each thread has its own.
thread_local std::uint32_t g_lastError = 0;

constexpr std::uint32_t kSizeWithoutTrailingFields = offsetof(OPENFILENAMEW, pvReserved);
static_assert(sizeof(void*) != 8 || (sizeof(OPENFILENAMEW) == 152 && kSizeWithoutTrailingFields == 136),
              "the sizes platform/ui/commdlg.h gives");
// A handler that keeps giving answers the dialog refuses is taken as a cancel.
constexpr int kMaxAttempts = 16;

// A snapshot of the caller's record. The texts are copies, so the later checks don't depend on the
// caller's buffers; ofn is kept for the owner window, for the test handler and for writing the
// answer back.
struct Request {
  bool save = false;
  OPENFILENAMEW* ofn = nullptr;
  std::u16string filterList;
  std::vector<std::pair<std::u16string, std::u16string>> filters;
  std::uint32_t filterIndex = 0;
  std::uint32_t flags = 0;
  std::optional<std::u16string> initialDir, title, defExt;
  std::u16string fileBuffer, defaultName;

  bool multi() const { return !save && (flags & OFN_ALLOWMULTISELECT) != 0; }
  bool fileMustExist() const { return !save && (flags & OFN_FILEMUSTEXIST) != 0; }
  // An open dialog that demands an existing file also demands its folder. A save dialog ignores
  // the file flag, so there only OFN_PATHMUSTEXIST counts.
  bool pathMustExist() const { return (flags & OFN_PATHMUSTEXIST) != 0 || fileMustExist(); }
  std::u16string shownTitle() const {
    if (title && !title->empty()) return *title;
    return save ? u"另存为" : u"打开";
  }
};

std::optional<std::u16string> ReadText(const char16_t* text) {
  if (!text) return std::nullopt;
  return std::u16string(text);
}

// The list ends at the first pair of NULs; nothing after it is read.
void ReadFilters(const char16_t* list, Request* r) {
  if (!list) return;
  std::size_t end = 0;
  while (!(list[end] == 0 && list[end + 1] == 0)) ++end;
  // Both closing NULs are kept in the raw copy. For "Text", NUL, "*.txt", NUL, NUL, end is 10 and
  // the copy holds 12 units.
  r->filterList.assign(list, end + 2);
  std::vector<std::u16string> parts;
  for (std::size_t start = 0; start < end;) {
    std::size_t stop = start;
    while (stop < end && list[stop] != 0) ++stop;
    parts.emplace_back(list + start, stop - start);
    start = stop + 1;
  }
  // Parts are taken two at a time as description and patterns; a last description without patterns
  // is dropped, and an empty description ends the list.
  for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2) r->filters.emplace_back(parts[i], parts[i + 1]);
}

Request ReadRequest(bool save, OPENFILENAMEW* ofn) {
  Request r;
  r.save = save;
  r.ofn = ofn;
  ReadFilters(ofn->lpstrFilter, &r);
  // The index counts from 1. With three filters, 0 or 4 falls back to 1; 0 is kept only for a
  // request without filters, so filterIndex - 1 is a valid position whenever filters exist.
  r.filterIndex = r.filters.empty() ? 0
                  : (ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= r.filters.size()) ? ofn->nFilterIndex
                                                                                       : 1;
  r.flags = ofn->Flags;
  r.initialDir = ReadText(ofn->lpstrInitialDir);
  r.title = ReadText(ofn->lpstrTitle);
  r.defExt = ReadText(ofn->lpstrDefExt);
  // Copies all nMaxFile units, including what lies past the first NUL, so the buffer must be
  // readable to its full stated length. The default name is the part before the first NUL, or the
  // whole buffer if it has none.
  r.fileBuffer.assign(ofn->lpstrFile, ofn->nMaxFile);
  r.defaultName = r.fileBuffer.substr(0, r.fileBuffer.find(u'\0'));
  return r;
}

std::u16string NameOf(std::u16string_view path) {
  const auto slash = path.find_last_of(u'/');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// "/a/b.txt" gives "/a", "/b.txt" gives "/", and a bare "b.txt" gives an empty folder.
std::u16string FolderOf(std::u16string_view path) {
  const auto slash = path.find_last_of(u'/');
  if (slash == std::u16string_view::npos) return {};
  return slash == 0 ? u"/" : std::u16string(path.substr(0, slash));
}

// A single name typed without an extension gets the default one.
void AddDefaultExtension(const Request& r, std::vector<std::u16string>* paths) {
  if (paths->size() != 1 || !r.defExt) return;
  std::u16string ext = *r.defExt;
  if (!ext.empty() && ext.front() == u'.') ext.erase(0, 1);
  std::u16string& path = paths->front();
  // A dot anywhere in the name counts as an extension, while dots in folder names don't. With
  // default "txt" or ".txt", "/tmp/report" becomes "/tmp/report.txt" and "/tmp/a.b" stays as it
  // is.
  if (ext.empty() || NameOf(path).find(u'.') != std::u16string::npos) return;
  path += u"." + ext;
}

// The checks the dialog makes before it closes on a choice; false keeps it open. Warnings
// and the replace question are message boxes over the dialog.
bool AcceptChoice(const Request& r, const std::vector<std::u16string>& paths, QWidget* parent) {
  if (paths.empty()) return false;
  const std::u16string title = r.shownTitle();
  // One refused path refuses the whole choice, and the paths after it are not looked at.
  for (const std::u16string& path : paths) {
    const QFileInfo file(ToQString(path));
    if (file.isDir()) return false;  // the dialog opens a folder instead of choosing it
    if (r.pathMustExist() && !QFileInfo(file.absolutePath()).isDir()) {
      ShowMessageBox(MessageBoxKind::Warning, title, FolderOf(path) + u"\r路径不存在。\r请检查路径是否正确，然后重试。",
                     {vbOK}, vbOK, parent);
      return false;
    }
    if (r.fileMustExist() && !file.exists()) {
      ShowMessageBox(MessageBoxKind::Warning, title, NameOf(path) + u"\r找不到文件。\r请检查文件名是否正确，然后重试。",
                     {vbOK}, vbOK, parent);
      return false;
    }
    // Asked only when saving over an existing file with the prompt flag set. Any answer but Yes
    // refuses the choice, so the user can pick another name.
    if (r.save && (r.flags & OFN_OVERWRITEPROMPT) && file.exists() &&
        ShowMessageBox(MessageBoxKind::Question, title, NameOf(path) + u" 已存在。\r要替换它吗?", {vbYes, vbNo}, vbNo,
                       parent) != vbYes)
      return false;
  }
  return true;
}

struct Choice {
  std::vector<std::u16string> paths;
  std::uint32_t filterIndex = 0;
};

// Stands in for the window: the handler gets the request as a record and is asked again, with
// Attempt counting up, until it cancels, gives an acceptable answer or runs out of attempts.
std::optional<Choice> AskHandler(const Request& r, const FileDialogHandler& handler) {
  FileDialogRecord record;
  record.Save = r.save;
  record.Record = r.ofn;
  record.FilterList = r.filterList;
  record.Filters = r.filters;
  record.FilterIndex = r.filterIndex;
  record.Flags = r.flags;
  record.InitialDir = r.initialDir;
  record.Title = r.title;
  record.DefExt = r.defExt;
  record.FileBuffer = r.fileBuffer;
  record.DefaultFileName = r.defaultName;
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    record.Attempt = attempt;
    FileDialogChoice answer = handler(record);
    if (answer.Cancel) return std::nullopt;
    if (!r.multi() && answer.Paths.size() > 1) {
      qCWarning(lcUi) << "a single-file dialog was answered with" << answer.Paths.size() << "paths";
      continue;
    }
    // The extension goes on before the checks, so that existence and replacement are judged for
    // the name that will be returned.
    AddDefaultExtension(r, &answer.Paths);
    if (AcceptChoice(r, answer.Paths, nullptr)) {
      const std::uint32_t index = answer.FilterIndex >= 1 && answer.FilterIndex <= r.filters.size()
                                      ? answer.FilterIndex : r.filterIndex;
      return Choice{std::move(answer.Paths), index};
    }
  }
  qCWarning(lcUi) << "file dialog answer refused" << kMaxAttempts << "times; taken as a cancel";
  return std::nullopt;
}

// Turns a semicolon list into the space-separated form Qt expects inside a filter's parentheses:
// "*.txt; *.log" becomes "*.txt *.log".
QString QtPatterns(const std::u16string& patterns) {
  QStringList out;
  for (const QString& p : ToQString(patterns).split(u';', Qt::SkipEmptyParts)) {
    const QString trimmed = p.trimmed();
    // "*.*" names every file here as it does on the classic platform, dot or none.
    if (!trimmed.isEmpty()) out << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
  }
  return out.join(u' ');
}

// Qt's dialog with its closing step replaced by the checks in AcceptChoice. It keeps a reference
// to the request, which must outlive it; the accepted paths are left in chosen.
class FileDialog final : public QFileDialog {
 public:
  FileDialog(const Request& r, QWidget* parent) : QFileDialog(parent), request_(r) {
    setObjectName(QStringLiteral("TessomaFileDialog"));
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite);  // asked in accept(), as the flags say
    setOption(QFileDialog::HideNameFilterDetails);
    setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(r.save ? QFileDialog::AnyFile
                : r.multi() ? QFileDialog::ExistingFiles
                : r.fileMustExist() ? QFileDialog::ExistingFile
                : QFileDialog::AnyFile);
    setWindowTitle(ToQString(r.shownTitle()));
    if (!r.filters.empty()) {
      QStringList filters;
      for (const auto& [description, patterns] : r.filters)
        filters << ToQString(description) + QStringLiteral(" (") + QtPatterns(patterns) + u')';
      setNameFilters(filters);
      selectNameFilter(filters.at(static_cast<qsizetype>(r.filterIndex) - 1));
    }
    // A default name with a folder opens in that folder; else the initial folder, else the
    // current one.
    const QString name = ToQString(r.defaultName);
    const QString nameFolder = name.contains(u'/') ? QFileInfo(name).absolutePath() : QString();
    if (!nameFolder.isEmpty() && QFileInfo(nameFolder).isDir()) {
      setDirectory(nameFolder);
    } else if (r.initialDir && !r.initialDir->empty() && QFileInfo(ToQString(*r.initialDir)).isDir()) {
      setDirectory(ToQString(*r.initialDir));
    } else {
      setDirectory(QDir::currentPath());
    }
    // Only the file name is selected, since the folder part has already been used to set the
    // directory or has been passed over.
    if (!name.isEmpty()) selectFile(QFileInfo(name).fileName());
  }

  std::vector<std::u16string> chosen;

 protected:
  void accept() override {
    const QStringList files = selectedFiles();
    if (files.isEmpty()) return;
    // Folders are handled before the default extension is added; otherwise a chosen "/tmp" could
    // turn into "/tmp.txt" and not be opened.
    if (files.size() == 1 && QFileInfo(files.front()).isDir()) {
      QFileDialog::accept();  // opens the folder
      return;
    }
    std::vector<std::u16string> paths;
    for (const QString& f : files) paths.push_back(FromQString(f));
    AddDefaultExtension(request_, &paths);
    if (!AcceptChoice(request_, paths, this)) return;
    chosen = std::move(paths);
    // Calls QDialog's accept directly, passing over QFileDialog's own checks, because AcceptChoice
    // has already decided. The result is read from chosen, as selectedFiles would lack the added
    // extension.
    QDialog::accept();
  }

 private:
  const Request& request_;
};

std::optional<Choice> RunDialog(const Request& r) {
  // QWidget::find knows only this process's widgets; for no owner or an unknown handle the dialog
  // falls back to ModalParent.
  QWidget* parent = r.ofn->hwndOwner ? QWidget::find(static_cast<WId>(r.ofn->hwndOwner)) : nullptr;
  FileDialog dialog(r, parent ? parent : ModalParent());
  if (dialog.exec() != QDialog::Accepted || dialog.chosen.empty()) return std::nullopt;
  // Starts from the requested filter, which stays in force if the loop below matches none.
  // Positions are turned back into numbers from 1.
  Choice choice{std::move(dialog.chosen), r.filterIndex};
  // With the patterns hidden the dialog names its filter by the description alone.
  const QString selected = dialog.selectedNameFilter();
  for (std::size_t i = 0; i < r.filters.size(); ++i) {
    if (ToQString(r.filters[i].first) == selected || dialog.nameFilters().value(static_cast<qsizetype>(i)) == selected) {
      choice.filterIndex = static_cast<std::uint32_t>(i + 1);
      break;
    }
  }
  return choice;
}

// The record's offsets are 16 bits wide, so larger positions are held at 65535 instead of wrapping
// round.
std::uint16_t Offset(std::size_t at) { return static_cast<std::uint16_t>(std::min<std::size_t>(at, 0xFFFF)); }

BOOL WriteChoice(const Request& r, const Choice& choice) {
  OPENFILENAMEW* ofn = r.ofn;
  std::u16string out;
  std::size_t needed = 0;
  std::uint16_t fileOffset = 0, extensionOffset = 0;
  if (choice.paths.size() == 1) {
    const std::u16string& path = choice.paths.front();
    out = path + u'\0';
    // Counts the path and one NUL; the second NUL added below is optional. A path of 10 units
    // therefore fits a buffer of 11 and gets the extra NUL from 12 up.
    needed = out.size();
    const std::size_t nameAt = path.find_last_of(u'/') + 1;  // npos + 1 is 0
    fileOffset = Offset(nameAt);
    const std::size_t dot = path.find_last_of(u'.');
    // For "/home/a/report.txt" the name starts at 8 and the extension at 15. Without a dot in the
    // name the offset points at the closing NUL; a name ending in a dot gives 0.
    if (dot == std::u16string::npos || dot < nameAt) extensionOffset = Offset(path.size());
    else extensionOffset = dot + 1 == path.size() ? 0 : Offset(dot + 1);
    if (out.size() < ofn->nMaxFile) out += u'\0';  // ends the list for readers that look for two
  } else {
    const std::u16string folder = FolderOf(choice.paths.front());
    out = folder + u'\0';
    fileOffset = Offset(out.size());
    // Several files are written as the folder, then each name, then an extra NUL: "/tmp" with "a"
    // and "b" takes 10 units, and fileOffset is 5. A path from another folder is written in full.
    for (const std::u16string& path : choice.paths) out += (FolderOf(path) == folder ? NameOf(path) : path) + u'\0';
    out += u'\0';
    needed = out.size();
  }
  // When the answer doesn't fit, the first unit receives the needed size, capped at 65535, and the
  // other output fields stay untouched. Writing that unit relies on ShowFileDialog having refused
  // an nMaxFile of 0.
  if (needed > ofn->nMaxFile) {
    ofn->lpstrFile[0] = static_cast<char16_t>(std::min<std::size_t>(needed, 0xFFFF));
    g_lastError = FNERR_BUFFERTOOSMALL;
    return 0;
  }
  std::copy(out.begin(), out.end(), ofn->lpstrFile);
  ofn->nFileOffset = fileOffset;
  ofn->nFileExtension = extensionOffset;
  if (!r.filters.empty()) ofn->nFilterIndex = choice.filterIndex;
  if (choice.paths.size() == 1 && ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    const std::u16string name = NameOf(choice.paths.front());
    // The title is cut to leave room for its NUL: with nMaxFileTitle 8, "report.txt" is stored as
    // "report.".
    const std::size_t n = std::min<std::size_t>(name.size(), ofn->nMaxFileTitle - 1);
    std::copy_n(name.begin(), n, ofn->lpstrFileTitle);
    ofn->lpstrFileTitle[n] = u'\0';
  }
  return 1;
}

BOOL ShowFileDialog(bool save, OPENFILENAMEW* ofn) {
  g_lastError = 0;
  // Three record sizes are accepted, and the size is checked before other fields are read. Code
  // here must not touch the fields from pvReserved on, since shorter records don't have them.
  if (!ofn || (ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W && ofn->lStructSize != kSizeWithoutTrailingFields &&
               ofn->lStructSize != sizeof(OPENFILENAMEW))) {
    g_lastError = CDERR_STRUCTSIZE;
    return 0;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    g_lastError = CDERR_INITIALIZATION;
    return 0;
  }
  const Request request = ReadRequest(save, ofn);
  std::optional<Choice> choice;
  // A test handler comes first, even where windows could be shown.
  if (const auto handler = FileDialogHandlerForTesting()) {
    choice = AskHandler(request, *handler);
  } else if (ModalsAreInteractive()) {
    choice = RunDialog(request);
  } else {
    // Without a QApplication the call reports an initialization error; with one, a non-interactive
    // run looks like an ordinary cancel.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) g_lastError = CDERR_INITIALIZATION;
    qCInfo(lcUi).noquote() << "file dialog answered with a cancel without showing it:" << ToQString(request.shownTitle());
    return 0;
  }
  if (!choice) return 0;
  return WriteChoice(request, *choice);
}

}  // namespace

BOOL GetOpenFileNameW(OPENFILENAMEW* record) { return ShowFileDialog(false, record); }
BOOL GetSaveFileNameW(OPENFILENAMEW* record) { return ShowFileDialog(true, record); }
std::uint32_t CommDlgExtendedError() { return g_lastError; }

}  // namespace tessoma
