/*
 * Keeps a compound file's root in memory and hands out streams on its elements. CreateStream and
 * OpenStream find or add an element in working_ and go through NewStream, which passes on the
 * element's shared bytes and records the stream in streams_. WriteFile turns working_ into a whole
 * file image for Commit; a transacted writable storage also keeps committed_, from which Revert
 * rebuilds working_. Streams report back through MarkChanged and StreamClosed, and changed_ tells
 * direct mode whether there is anything to write.
 */
#include "platform/storage/root_storage.h"

#include <algorithm>
#include <new>

#include "platform/com/comptr.h"
#include "platform/storage/element_name.h"
#include "platform/storage/storage_stream.h"

namespace tessoma::storage {

namespace {
// STGC_OVERWRITE, STGC_ONLYIFCURRENT, STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE and
// STGC_CONSOLIDATE are accepted; a whole new file is written in every case.
constexpr std::uint32_t kKnownCommitFlags = 0xF;
}  // namespace

RootStorage::RootStorage(std::unique_ptr<StorageFile> file, const AccessMode& mode, CompoundStorage content)
    : file_(std::move(file)), mode_(mode), working_(std::move(content)) {
  // A plain copy would share the stream bytes through their shared_ptr, so an edit in working_
  // would show in committed_ as well.
  if (mode_.transacted && mode_.write) committed_ = CopyWithStreams(working_);
}

RootStorage::~RootStorage() {
  // Nobody is left to hear of a failure here; Commit is how to learn of one.
  if (mode_.write && !mode_.transacted && changed_) (void)WriteFile();
  RevertStreams();
}

HRESULT RootStorage::CreateStream(const char16_t* pwcsName, std::uint32_t grfMode, std::uint32_t reserved1,
                                  std::uint32_t reserved2, IStream** ppstm) {
  if (!ppstm) return STG_E_INVALIDPOINTER;
  *ppstm = nullptr;
  if (!pwcsName) return STG_E_INVALIDPOINTER;
  if (reserved1 != 0 || reserved2 != 0) return STG_E_INVALIDPARAMETER;
  AccessMode mode;
  if (HRESULT hr = ParseAccessMode(grfMode, ModeUse::kCreateStream, &mode); FAILED(hr)) return hr;
  const std::u16string_view name(pwcsName);
  if (!IsValidElementName(name)) return STG_E_INVALIDNAME;
  // Adding an element changes the storage, so the storage needs write access whatever the stream's
  // own mode is.
  if (!mode_.write || (mode.read && !mode_.read)) return STG_E_ACCESSDENIED;
  CompoundElement* existing = Find(name);
  if (existing && !mode.create) return STG_E_FILEALREADYEXISTS;
  // Tested after the create flag, so an open name without that flag gives STG_E_FILEALREADYEXISTS.
  // Replacing an element whose stream is open would leave that stream on bytes no longer in
  // working_.
  if (IsOpen(name)) return STG_E_ACCESSDENIED;
  try {
    auto bytes = std::make_shared<Bytes>();
    // A replaced element, stream or storage, becomes the new empty stream.
    if (existing) {
      *existing = CompoundElement{std::u16string(name), bytes, nullptr};
    } else {
      working_.elements.push_back(CompoundElement{std::u16string(name), bytes, nullptr});
    }
    changed_ = true;
    return NewStream(std::u16string(name), std::move(bytes), mode, ppstm);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT RootStorage::OpenStream(const char16_t* pwcsName, void* reserved1, std::uint32_t grfMode,
                                std::uint32_t reserved2, IStream** ppstm) {
  if (!ppstm) return STG_E_INVALIDPOINTER;
  *ppstm = nullptr;
  if (!pwcsName) return STG_E_INVALIDPOINTER;
  if (reserved1 != nullptr || reserved2 != 0) return STG_E_INVALIDPARAMETER;
  AccessMode mode;
  if (HRESULT hr = ParseAccessMode(grfMode, ModeUse::kOpenStream, &mode); FAILED(hr)) return hr;
  const std::u16string_view name(pwcsName);
  if (!IsValidElementName(name)) return STG_E_INVALIDNAME;
  if ((mode.write && !mode_.write) || (mode.read && !mode_.read)) return STG_E_ACCESSDENIED;
  CompoundElement* existing = Find(name);
  // A nested storage has a null stream, so it counts as not found here.
  if (!existing || !existing->stream) return STG_E_FILENOTFOUND;
  if (IsOpen(name)) return STG_E_ACCESSDENIED;
  try {
    return NewStream(existing->name, existing->stream, mode, ppstm);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT RootStorage::Commit(std::uint32_t grfCommitFlags) {
  if ((grfCommitFlags & ~kKnownCommitFlags) != 0) return STG_E_INVALIDFLAG;
  if (!mode_.write) return S_OK;  // nothing can have changed
  // A transacted commit writes even when changed_ is false, because a transacted create-or-replace
  // leaves the file alone until its first commit.
  if (!mode_.transacted && !changed_) return S_OK;
  return WriteFile();
}

HRESULT RootStorage::Revert() {
  if (!mode_.transacted || !mode_.write) return S_OK;
  try {
    // Copied, not moved, so committed_ can serve another Revert; made first, so running out of
    // memory leaves working_ and the open streams as they were.
    CompoundStorage restored = CopyWithStreams(committed_);
    RevertStreams();
    working_ = std::move(restored);
    changed_ = false;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

void RootStorage::StreamClosed(StorageStream* stream) { std::erase(streams_, stream); }

// The pointer leads into working_.elements and holds only until that vector grows or is replaced.
CompoundElement* RootStorage::Find(std::u16string_view name) {
  for (CompoundElement& element : working_.elements)
    if (SameElementName(element.name, name)) return &element;
  return nullptr;
}

bool RootStorage::IsOpen(std::u16string_view name) const {
  return std::any_of(streams_.begin(), streams_.end(),
                     [&](const StorageStream* s) { return SameElementName(s->Name(), name); });
}

HRESULT RootStorage::NewStream(const std::u16string& name, std::shared_ptr<Bytes> bytes, const AccessMode& mode,
                               IStream** ppstm) {
  streams_.reserve(streams_.size() + 1);  // so the push below cannot throw past the new stream
  auto stream = MakeCom<StorageStream>(this, name, std::move(bytes), mode.read, mode.write);
  streams_.push_back(stream.get());
  *ppstm = stream.detach();
  return S_OK;
}

HRESULT RootStorage::WriteFile() {
  Bytes image;
  if (HRESULT hr = WriteCompoundFile(working_, &image); FAILED(hr)) return hr;
  CompoundStorage committed;
  try {
    // Copied before Replace, so a failed allocation is reported while the file is still the old
    // one; afterwards only a move is left.
    if (mode_.transacted) committed = CopyWithStreams(working_);
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
  if (HRESULT hr = file_->Replace(image); FAILED(hr)) return hr;
  committed_ = std::move(committed);
  changed_ = false;
  return S_OK;
}

void RootStorage::RevertStreams() {
  for (StorageStream* stream : streams_) stream->Revert();
  streams_.clear();
}

}  // namespace tessoma::storage
