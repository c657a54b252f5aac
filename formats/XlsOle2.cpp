/*
 * Reads the workbook stream out of an OLE2 compound file and builds such a file from named
 * streams, both through libgsf working in memory. Each GObject is held by a GsfPtr that unrefs it
 * on scope exit, also when a FileError is thrown midway. InitGsf runs before any other libgsf
 * call, and failures surface as FileError with a reason for the user.
 */
#include "formats/XlsOle2.h"

#include <gsf/gsf.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "data/Errors.h"

namespace sky {
namespace {

constexpr std::string_view kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// A function-local static is initialised once, even with concurrent first calls, so gsf_init runs
// once per process.
void InitGsf() {
  static const bool done = (gsf_init(), true);
  (void)done;
}

struct Unref {
  // unique_ptr never calls its deleter for a null pointer, so an empty GsfPtr calls no unref.
  void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using GsfPtr = std::unique_ptr<T, Unref>;

// Compares ASCII letters without case; a null name matches nothing.
bool SameName(const char* name, std::string_view wanted) {
  if (!name) return false;
  const std::string_view n(name);
  return n.size() == wanted.size() &&
         std::equal(n.begin(), n.end(), wanted.begin(),
                    [](char a, char b) { return g_ascii_tolower(a) == g_ascii_tolower(b); });
}

// The index of the root's stream with the name, -1 when there is none.
int FindStream(GsfInfile* root, std::string_view wanted) {
  const int count = gsf_infile_num_children(root);
  for (int i = 0; i < count; ++i) {
    if (!SameName(gsf_infile_name_by_index(root, i), wanted)) continue;
    GsfPtr<GsfInput> child(gsf_infile_child_by_index(root, i));
    if (!child) continue;
    // A storage (folder) of the same name is no stream.
    if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0)
      continue;
    return i;
  }
  return -1;
}

}  // namespace

std::string ReadXlsWorkbookStream(std::string_view fileBytes) {
  // A file shorter than the signature yields a shorter substring and is refused here before libgsf
  // sees it.
  if (fileBytes.substr(0, kSignature.size()) != kSignature)
    throw FileError("it is no Excel 5 or Excel 97-2003 workbook");
  InitGsf();
  GsfPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(fileBytes.data()),
                                              static_cast<gsf_off_t>(fileBytes.size()), FALSE));
  if (!input) throw FileError("it cannot be read");
  GError* error = nullptr;
  GsfPtr<GsfInfile> root(gsf_infile_msole_new(input.get(), &error));
  if (!root) {
    // The message is copied before the GError is freed.
    std::string why = error && error->message ? error->message : "damaged compound file";
    if (error) g_error_free(error);
    throw FileError("it is damaged (" + why + ")");
  }
  // Workbook is looked up first, so a file holding both streams is read from Workbook.
  int index = FindStream(root.get(), "Workbook");
  if (index < 0) index = FindStream(root.get(), "Book");
  if (index < 0) throw FileError("it holds no workbook (no \"Book\" or \"Workbook\" stream)");
  GsfPtr<GsfInput> stream(gsf_infile_child_by_index(root.get(), index));
  if (!stream) throw FileError("its workbook stream cannot be read");
  const gsf_off_t size = gsf_input_size(stream.get());
  // Bounds the size by the file length before allocating, so a damaged size field cannot request a
  // huge buffer.
  if (size < 0 || static_cast<std::uint64_t>(size) > fileBytes.size())
    throw FileError("it is damaged (its workbook stream is longer than the file)");
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Reads in pieces of at most 65536 bytes.
    const std::size_t n = std::min<std::size_t>(bytes.size() - done, 65536);
    if (!gsf_input_read(stream.get(), n, reinterpret_cast<guint8*>(bytes.data() + done)))
      throw FileError("it is damaged (its workbook stream cannot be read)");
    done += n;
  }
  return bytes;
}

std::string MakeOle2File(const std::vector<Ole2Stream>& streams) {
  InitGsf();
  GsfPtr<GsfOutput> memory(gsf_output_memory_new());
  GsfPtr<GsfOutfile> root(gsf_outfile_msole_new(memory.get()));
  bool ok = true;
  for (const Ole2Stream& stream : streams) {
    GsfPtr<GsfOutput> child(gsf_outfile_new_child(root.get(), stream.name.c_str(), FALSE));
    if (!child) throw FileError("Cannot build the workbook file");
    // The write is evaluated before && ok, so every stream is still written and closed after an
    // earlier failure; ok only records that one happened.
    ok = gsf_output_write(child.get(), stream.bytes.size(),
                          reinterpret_cast<const guint8*>(stream.bytes.data())) &&
         ok;
    ok = gsf_output_close(child.get()) && ok;
  }
  ok = gsf_output_close(GSF_OUTPUT(root.get())) && ok;
  // Releases the compound file before the memory output's bytes are read.
  root.reset();
  if (!ok) throw FileError("Cannot build the workbook file");
  const gsf_off_t size = gsf_output_size(memory.get());
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
  // A missing or empty buffer counts as a failure too.
  if (!bytes || size <= 0) throw FileError("Cannot build the workbook file");
  // Closing the compound file has closed the memory output too.
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

}  // namespace sky
