#include "platform/com/error.h"

#include <cstdio>

#include "platform/com/text.h"

namespace tessoma {

const std::u16string& DefaultErrorSource() {
  static const std::u16string source = u"Tessoma";
  return source;
}

std::u16string StandardErrorDescription(std::int32_t number) {
  switch (number) {
    case 5: return u"Invalid procedure call or argument";
    case 6: return u"Overflow";
    case 7: return u"Out of memory";
    case 9: return u"Subscript out of range";
    case 11: return u"Division by zero";
    case 13: return u"Type mismatch";
    case 91: return u"Object variable or With block variable not set";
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
    default: return {};
  }
}

namespace {
std::string Describe(std::int32_t number, const std::u16string& source, const std::u16string& description) {
  char num[16];
  std::snprintf(num, sizeof num, "%d", number);
  if (number < 0 || number > 0xFFFF) std::snprintf(num, sizeof num, "0x%08X", static_cast<unsigned>(number));
  return std::string("error ") + num + " (" + ToUtf8(source) + "): " + ToUtf8(description);
}
}  // namespace

RaisedError::RaisedError(std::int32_t number, std::u16string description, std::u16string source,
                         SourceLocation where)
    : number_(number),
      description_(description.empty() ? StandardErrorDescription(number) : std::move(description)),
      source_(source.empty() ? DefaultErrorSource() : std::move(source)),
      where_(where),
      what_(Describe(number_, source_, description_)) {}

void Raise(std::int32_t number, std::u16string description, std::u16string source, SourceLocation where) {
  throw RaisedError(number, std::move(description), std::move(source), where);
}

}  // namespace tessoma
