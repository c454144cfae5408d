// The pages a property frame shows: a page is given the objects it edits and describes itself
// as rows of text, which the frame lays out and edits without the page knowing the toolkit.
// User-interface thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/unknown.h"

namespace tessoma {

// One property as a page shows it.
struct PropertyPageRow {
  std::u16string Name;
  // The current value as text; while an edit waits for Apply, the edit.
  std::u16string Value;
  std::u16string Description;  // one line for a tool tip; may be empty
  bool Editable = false;
  // Enumerations and booleans: the values the row may take, in order. Empty: free text.
  std::vector<std::u16string> Choices;
  bool Changed = false;  // Value is an edit not applied yet
};

// Shaped like OLE's property page, but it speaks in rows. Its identifier is its own, so a
// caller asking for OLE's table never gets this one.
struct IPropertyPage : IUnknown {
  static constexpr IID kIID = GUID::Parse("{5A0E2C71-3B9D-4F18-8C46-D2E7A1B903F4}");
  // The objects to edit, in place of those before; 0 objects lets go of them. Waiting edits
  // are dropped. Objects this page does not edit: E_NOINTERFACE, and the page then shows
  // nothing. A null array or object: E_POINTER, and the page stays as it was.
  virtual HRESULT SetObjects(std::uint32_t cObjects, IUnknown** ppUnk) = 0;  // slot 3
  // The tab's title; task memory, freed by the caller.
  virtual HRESULT GetTitle(char16_t** ppszTitle) = 0;
  virtual HRESULT GetRowCount(std::uint32_t* pcRows) = 0;
  // E_INVALIDARG past the last row.
  virtual HRESULT GetRow(std::uint32_t iRow, PropertyPageRow* pRow) = 0;
  // Keeps the text as the row's edit until Apply; the row's own value again drops the edit.
  // E_INVALIDARG past the last row or for text outside the row's choices; E_ACCESSDENIED for
  // a row that cannot be edited.
  virtual HRESULT SetValue(std::uint32_t iRow, const char16_t* pszValue) = 0;
  // S_OK while edits wait, S_FALSE without.
  virtual HRESULT IsPageDirty() = 0;
  // Gives the waiting edits to the objects and reads the rows again. S_OK when all were taken.
  // An edit the objects refuse stays waiting: E_FAIL, and *ppszRefused (when asked for) one
  // line per refused row with its name and why, in task memory; null on S_OK.
  virtual HRESULT Apply(char16_t** ppszRefused) = 0;

 protected:
  ~IPropertyPage() = default;
};

}  // namespace tessoma
