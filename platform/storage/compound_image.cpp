/*
 * Turns the bytes of a compound file into a tree of CompoundStorage and back, using libgsf on
 * memory buffers. ReadCompoundFile checks the signature and lets Reader descend through the
 * children; WriteCompoundFile descends with WriteStorage and then copies the finished bytes out.
 * Each makes its GsfComplaints before the first libgsf call and asks it at the end, so a complaint
 * fails the whole operation. The tree is read into a local and moved to the caller last, so a
 * failed read leaves *root as it was.
 */
#include "platform/storage/compound_image.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-memory.h>

#include <cstring>
#include <new>

#include "platform/com/text.h"
#include "platform/storage.h"
#include "platform/storage/gsf_complaints.h"
#include "platform/storage/gsf_handle.h"

namespace tessoma::storage {

namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Deeper nesting than this is taken for a damaged directory.
constexpr int kMaxDepth = 32;

// One Reader serves a whole file, since budget_ is shared by streams at every depth. With a file
// of 4096 bytes, streams of 3000 and 1000 leave 96, and a third of 200 is refused.
class Reader final {
 public:
  explicit Reader(std::size_t fileSize) : budget_(fileSize) {}

  HRESULT ReadStorage(GsfInfile* infile, int depth, CompoundStorage* into) {
    // The root is depth 0, so 32 levels below it are read and the next one fails the file.
    if (depth > kMaxDepth) return STG_E_INVALIDHEADER;
    if (GSF_IS_INFILE_MSOLE(infile)) gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(infile), into->classId.data());
    const int count = gsf_infile_num_children(infile);
    for (int i = 0; i < count; ++i) {
      const char* name = gsf_infile_name_by_index(infile, i);
      GsfInputHandle child = GsfInputHandle::Adopt(gsf_infile_child_by_index(infile, i));
      if (!name || !child) return STG_E_INVALIDHEADER;
      CompoundElement element;
      element.name = FromUtf8(name);
      // Being an infile is not enough to make a child a storage: libgsf gives a negative child
      // count for a stream, while 0 is an empty storage.
      if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
        auto nested = std::make_shared<CompoundStorage>();
        if (HRESULT hr = ReadStorage(GSF_INFILE(child.get()), depth + 1, nested.get()); FAILED(hr)) return hr;
        element.storage = std::move(nested);
      } else {
        element.stream = std::make_shared<Bytes>();
        if (HRESULT hr = ReadStream(child.get(), element.stream.get()); FAILED(hr)) return hr;
      }
      into->elements.push_back(std::move(element));
    }
    return S_OK;
  }

 private:
  HRESULT ReadStream(GsfInput* input, Bytes* into) {
    const gsf_off_t size = gsf_input_size(input);
    // The streams of an intact file share no blocks, so together they fit in the file; a
    // directory that claims more is damaged, and is not allowed to make us allocate it.
    if (size < 0 || static_cast<std::uint64_t>(size) > budget_) return STG_E_READFAULT;
    budget_ -= static_cast<std::size_t>(size);
    into->resize(static_cast<std::size_t>(size));
    // An empty stream is finished without a read, because a null result is taken as failure here.
    if (size > 0 && !gsf_input_read(input, into->size(), into->data())) return STG_E_READFAULT;
    return S_OK;
  }

  std::size_t budget_;
};

bool WriteStorage(const CompoundStorage& from, GsfOutfile* outfile) {
  if (GSF_IS_OUTFILE_MSOLE(outfile)) gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(outfile), from.classId.data());
  for (const CompoundElement& element : from.elements) {
    const std::string name = ToUtf8(element.name);
    const bool isStorage = element.storage != nullptr;
    GsfOutputHandle child = GsfOutputHandle::Adopt(gsf_outfile_new_child(outfile, name.c_str(), isStorage));
    if (!child) return false;
    bool ok = true;
    if (isStorage) {
      ok = WriteStorage(*element.storage, GSF_OUTFILE(child.get()));
    } else if (element.stream && !element.stream->empty()) {
      ok = gsf_output_write(child.get(), element.stream->size(), element.stream->data());
    }
    // The close stands first in the condition so that it runs even after a failed write, and
    // before the next sibling is begun.
    if (!gsf_output_close(child.get()) || !ok) return false;
  }
  return true;
}

}  // namespace

// The plain copy shares its stream buffers with the source, so each stream directly in it is given
// a buffer of its own; writing to one then leaves the other alone. Nested storages stay shared by
// both.
CompoundStorage CopyWithStreams(const CompoundStorage& from) {
  CompoundStorage copy = from;
  for (CompoundElement& element : copy.elements)
    if (element.stream) element.stream = std::make_shared<Bytes>(*element.stream);
  return copy;
}

bool HasCompoundSignature(const std::uint8_t* data, std::size_t size) {
  // The size is tested first, so a short or empty buffer is refused without being compared.
  return size >= kCompoundHeaderSize && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

// Bytes without the signature give STG_E_FILEALREADYEXISTS; bytes that have it but cannot be
// parsed as a compound file give STG_E_INVALIDHEADER.
HRESULT ReadCompoundFile(const Bytes& file, CompoundStorage* root) {
  if (!HasCompoundSignature(file.data(), file.size())) return STG_E_FILEALREADYEXISTS;
  try {
    GsfComplaints complaints;
    // The input borrows the bytes; it goes before they do.
    GsfInputHandle input = GsfInputHandle::Adopt(
        gsf_input_memory_new(file.data(), static_cast<gsf_off_t>(file.size()), FALSE));
    if (!input) return STG_E_INSUFFICIENTMEMORY;
    GErrorHandle error;
    GsfInfileHandle infile = GsfInfileHandle::Adopt(gsf_infile_msole_new(input.get(), error.put()));
    if (!infile) return STG_E_INVALIDHEADER;
    CompoundStorage read;
    if (HRESULT hr = Reader(file.size()).ReadStorage(infile.get(), 0, &read); FAILED(hr)) return hr;
    // What libgsf skipped with a complaint would be missing from the next commit.
    if (complaints.Any()) return STG_E_INVALIDHEADER;
    *root = std::move(read);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT WriteCompoundFile(const CompoundStorage& root, Bytes* file) {
  try {
    GsfComplaints complaints;
    GsfOutputHandle sink = GsfOutputHandle::Adopt(gsf_output_memory_new());
    // The writer takes its own reference on the sink and closes it when it closes.
    GsfOutfileHandle outfile = GsfOutfileHandle::Adopt(gsf_outfile_msole_new(sink.get()));
    if (!sink || !outfile) return STG_E_INSUFFICIENTMEMORY;
    const bool written = WriteStorage(root, outfile.get());
    // Closing is what completes the file image, so it must come before the bytes are taken, and it
    // runs even when WriteStorage has failed.
    if (!gsf_output_close(GSF_OUTPUT(outfile.get())) || !written || complaints.Any()) return STG_E_WRITEFAULT;
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    const gsf_off_t size = gsf_output_size(sink.get());
    if (!bytes || size < static_cast<gsf_off_t>(kCompoundHeaderSize)) return STG_E_WRITEFAULT;
    // The bytes belong to the sink, so they are copied before its handle goes.
    file->assign(bytes, bytes + size);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

}  // namespace tessoma::storage
