/*
 * Builds the exception that carries a raised error and supplies the text it falls back on. Raise
 * passes its arguments to the RaisedError constructor, which fills an empty description from the
 * number's table entry and an empty source from the default name. Describe then joins the settled
 * values into the UTF-8 line that what() returns. A failed HRESULT takes the same path as its own
 * negative number, so small automation numbers and system codes share one table.
 */
#include "platform/com/error.h"

#include <cstdio>

#include "platform/com/text.h"

namespace tessoma {

// The string is a function-local static, made on the first call and shared afterwards, so an error
// raised while other globals are still being set up already finds it. The language makes that
// first call safe from several threads at once.
const std::u16string& DefaultErrorSource() {
  static const std::u16string source = u"Tessoma";
  return source;
}

// Looks up text by exact number and has no side effects. An unlisted number, such as 453, gives an
// empty string, so RaisedError then keeps an empty description. RaiseIfFailed passes no
// description, which makes this table the only text its errors get.
std::u16string StandardErrorDescription(std::int32_t number) {
  switch (number) {
    case 5: return u"Invalid procedure call or argument";
    case 6: return u"Overflow";
    case 7: return u"Out of memory";
    case 9: return u"Subscript out of range";
    case 11: return u"Division by zero";
    case 13: return u"Type mismatch";
    case 91: return u"Object variable or With block variable not set";
    case 438: return u"Object doesn't support this property or method";
    // From here on the labels are HRESULTs, which are negative as std::int32_t, so they cannot
    // collide with the small positive numbers above.
    case E_FAIL: return u"Unspecified error";
    case E_NOINTERFACE: return u"No such interface supported";
    case E_POINTER: return u"Invalid pointer";
    case E_INVALIDARG: return u"The parameter is incorrect";
    case E_OUTOFMEMORY: return u"Not enough memory";
    case E_NOTIMPL: return u"Not implemented";
    case E_UNEXPECTED: return u"Catastrophic failure";
    case REGDB_E_CLASSNOTREG: return u"Class not registered";
    case CO_E_CLASSSTRING: return u"Invalid class string";
    case DISP_E_BADVARTYPE: return u"Bad variable type";
    // Structured storage, in ole32's words without its placeholders for the name.
    case STG_E_INVALIDFUNCTION: return u"Unable to perform requested operation.";
    case STG_E_FILENOTFOUND: return u"The file could not be found.";
    case STG_E_PATHNOTFOUND: return u"The path could not be found.";
    case STG_E_ACCESSDENIED: return u"Access denied.";
    case STG_E_INVALIDHANDLE: return u"Attempted an operation on an invalid object.";
    case STG_E_INSUFFICIENTMEMORY: return u"There is insufficient memory available to complete operation.";
    case STG_E_INVALIDPOINTER: return u"Invalid pointer error.";
    case STG_E_WRITEFAULT: return u"A disk error occurred during a write operation.";
    case STG_E_READFAULT: return u"A disk error occurred during a read operation.";
    case STG_E_SHAREVIOLATION: return u"A share violation has occurred.";
    case STG_E_LOCKVIOLATION: return u"A lock violation has occurred.";
    case STG_E_FILEALREADYEXISTS: return u"The file already exists.";
    case STG_E_INVALIDPARAMETER: return u"Invalid parameter error.";
    case STG_E_MEDIUMFULL: return u"There is insufficient disk space to complete operation.";
    case STG_E_INVALIDHEADER: return u"The compound file's header is not valid.";
    case STG_E_INVALIDNAME: return u"The name is not valid.";
    case STG_E_INVALIDFLAG: return u"Invalid flag error.";
    case STG_E_REVERTED: return u"Attempted to use an object that has ceased to exist.";
    case HRESULT_FILENAME_EXCED_RANGE: return u"The filename or extension is too long.";
    // The filter graph's codes, in quartz's words.
    case HResult(0x80040204): return u"The operation cannot be performed because the pins are already connected.";
    // HResult is needed in the label: the bare literal is unsigned and too large for std::int32_t,
    // and a case label does not allow that narrowing. Being constexpr, the call still counts as a
    // constant.
    case HResult(0x80040207): return u"There is no common media type between these pins.";
    case HResult(0x80040208): return u"Two pins of the same direction cannot be connected together.";
    case HResult(0x80040209): return u"The operation cannot be performed because the pins are not connected.";
    case HResult(0x80040216): return u"An object or name was not found.";
    case HResult(0x80040217):
      return u"No combination of intermediate filters could be found to make the connection.";
    case HResult(0x80040218): return u"No combination of filters could be found to render the stream.";
    case HResult(0x80040221): return u"Display does not use a palette.";
    case HResult(0x80040225): return u"The operation could not be performed because the filter is not paused.";
    case HResult(0x80040227):
      return u"The operation could not be performed because the filter is in the wrong state.";
    case HResult(0x8004022A): return u"The specified media type is not accepted.";
    case HResult(0x8004022D): return u"An attempt to add a filter with a duplicate name failed.";
    case HResult(0x8004022F): return u"The file format is invalid.";
    case HResult(0x80040244): return u"The file's version number is invalid.";
    case HResult(0x8004025F):
      return u"Cannot perform the requested function on an object that is not in the filter graph.";
    default: return {};
  }
}

namespace {
// Makes the one-line form for what(). Number 11 with the default texts gives "error 11 (Tessoma):
// Division by zero".
std::string Describe(std::int32_t number, const std::u16string& source, const std::u16string& description) {
  char num[16];
  // The longest decimal form, -2147483648, takes 11 characters and its terminator, so 16 bytes
  // hold either form.
  std::snprintf(num, sizeof num, "%d", number);
  // Numbers outside 0 to 65535 are rewritten in hexadecimal, the form in which HRESULTs are
  // usually quoted: -2147467259 becomes 0x80004005. The cast to unsigned is what %X expects.
  if (number < 0 || number > 0xFFFF) std::snprintf(num, sizeof num, "0x%08X", static_cast<unsigned>(number));
  return std::string("error ") + num + " (" + ToUtf8(source) + "): " + ToUtf8(description);
}
}  // namespace

// Members are initialized in the order the class declares them, not the order written here. what_
// is declared last and reads number_, source_ and description_, so it sees the defaults already
// filled in; moving it up in the class would make it read unset members. The parameters may have
// been moved from by then, which is why Describe gets the members.
RaisedError::RaisedError(std::int32_t number, std::u16string description, std::u16string source,
                         SourceLocation where)
    : number_(number),
      description_(description.empty() ? StandardErrorDescription(number) : std::move(description)),
      source_(source.empty() ? DefaultErrorSource() : std::move(source)),
      where_(where),
      what_(Describe(number_, source_, description_)) {}

// The default for where is evaluated at the call to Raise, so it names the caller's line. It has
// to be handed on explicitly, because leaving it out of the constructor call would record this
// function instead.
void Raise(std::int32_t number, std::u16string description, std::u16string source, SourceLocation where) {
  throw RaisedError(number, std::move(description), std::move(source), where);
}

}  // namespace tessoma
