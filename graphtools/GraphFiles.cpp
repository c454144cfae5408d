/*
 * Loads and saves a filter graph as one named stream inside a structured storage file. Both
 * directions open the storage first, then the stream, then hand the stream to the graph's
 * IPersistStream. Saving takes effect at the final Commit; any earlier raise releases the storage
 * uncommitted and drops what was written.
 */
#include "graphtools/GraphFiles.h"

#include "platform/storage.h"

namespace tessoma {

namespace {
// Loading and saving must use the same name, or saved files could not be opened again.
constexpr char16_t kGraphStreamName[] = u"ActiveMovieGraph";

// Loading lets other readers in and keeps writers out; saving holds the file alone. Both are
// transacted, so nothing written is in the file before the commit.
constexpr std::uint32_t kOpenFileMode = STGM_READ | STGM_SHARE_DENY_WRITE | STGM_TRANSACTED;
// Structured storage requires streams inside a storage to be opened with exclusive sharing,
// whatever the file's own mode.
constexpr std::uint32_t kOpenStreamMode = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr std::uint32_t kCreateFileMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_TRANSACTED;
constexpr std::uint32_t kCreateStreamMode = STGM_WRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE;
// Pins the combined flags: 0x10020 is transacted 0x10000 plus deny-write 0x20, with STGM_READ
// adding 0.
static_assert(kOpenFileMode == 0x10020 && kOpenStreamMode == 0x10);
static_assert(kCreateFileMode == 0x11012 && kCreateStreamMode == 0x1011);
}  // namespace

ComPtr<IMediaControl> CreateGraphFromFile(const std::u16string& FileName) {
  // Compared with S_OK because a file that is no storage answers S_FALSE, which FAILED would let
  // pass.
  if (StgIsStorageFile(FileName.c_str()) != S_OK) Raise(err::kProgramError, u"Not a valid FilterGraph-File");

  ComPtr<IStorage> storage;
  RaiseIfFailed(StgOpenStorage(FileName.c_str(), nullptr, kOpenFileMode, nullptr, 0, storage.put()));
  if (!storage) Raise(err::kProgramError, u"Couldn't open Storage-File");

  ComPtr<IStream> stream;
  RaiseIfFailed(storage->OpenStream(kGraphStreamName, nullptr, kOpenStreamMode, 0, stream.put()));
  if (!stream) Raise(err::kProgramError, u"Couldn't create ActiveMovieGraph-Stream");

  ComPtr<IMediaControl> graph;
  RaiseIfFailed(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IMediaControl::kIID,
                                 graph.put_void()));
  ComPtr<IPersistStream> persist = graph.Query<IPersistStream>();
  // A graph that failed to load is released with the references on the way out.
  RaiseIfFailed(persist->Load(stream.get()));
  return graph;
}

void SaveGraphToFile(IMediaControl* Graph, const std::u16string& FileName) {
  ComPtr<IStorage> storage;
  RaiseIfFailed(StgCreateDocfile(FileName.c_str(), kCreateFileMode, 0, storage.put()));
  if (!storage) Raise(err::kProgramError, u"Couldn't create new Storage-File");

  ComPtr<IStream> stream;
  RaiseIfFailed(storage->CreateStream(kGraphStreamName, kCreateStreamMode, 0, 0, stream.put()));
  if (!stream) Raise(err::kProgramError, u"Couldn't create new ActiveMovieGraph-Stream");

  ComPtr<IPersistStream> persist;
  // A null Graph raises here, after the storage was created but before anything is committed.
  RaiseIfFailed(RequireObject(Graph)->QueryInterface(IPersistStream::kIID, persist.put_void()));
  // The 1 asks the graph to clear its dirty flag as it saves.
  RaiseIfFailed(persist->Save(stream.get(), 1));
  RaiseIfFailed(storage->Commit(STGC_DEFAULT));
}

}  // namespace tessoma
