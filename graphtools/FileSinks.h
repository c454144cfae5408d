// A file sink's output file, named and read through raw slot calls on IFileSinkFilter.
#pragma once
#include <optional>
#include <string>

#include "discovery/udtCallRecord.h"
#include "platform/com.h"

namespace tessoma {

// True when Flt is a file sink that took FileName (nullopt: no name).
VARIANT_BOOL CheckForFileSinkAndSetFileName(ComPtr<IUnknown> Flt, const std::optional<std::u16string>& FileName,
                                            udtCallRecord& call);
VARIANT_BOOL CheckForFileSinkAndSetFileName(ComPtr<IUnknown> Flt, const std::optional<std::u16string>& FileName);
// True when Flt is a file sink; FileName then gets its current file (empty: none yet).
VARIANT_BOOL CheckForFileSinkAndGetFileName(ComPtr<IUnknown> Flt, std::u16string& FileName, udtCallRecord& call);
VARIANT_BOOL CheckForFileSinkAndGetFileName(ComPtr<IUnknown> Flt, std::u16string& FileName);

}  // namespace tessoma
