/*
 * Writes a zip archive of a single deflated entry through libzip function sources, so neither the
 * entry nor the archive is held whole. ArchiveCallback presents an empty, writable archive whose
 * writes and seeks go to an AtomicFileWriter. EntryCallback feeds the entry by calling the
 * producer whenever libzip reads. Both callbacks share CallbackState, which holds the libzip error
 * and the first exception caught, since no exception may cross libzip; WriteZipStream rethrows it
 * after libzip returns. The real work happens inside zip_close, and the file is committed only
 * after it succeeds.
 */
#include "formats/ZipStream.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>

#include "data/Errors.h"
#include "data/FileIO.h"

namespace sky {
namespace {

// The state shared with libzip's callbacks, which must not let an exception
// through: the first one is kept and thrown again once libzip has returned.
struct CallbackState {
  // The error lives as long as the state, and libzip reads it back through ZIP_SOURCE_ERROR.
  CallbackState() { zip_error_init(&error); }
  ~CallbackState() { zip_error_fini(&error); }
  CallbackState(const CallbackState&) = delete;
  CallbackState& operator=(const CallbackState&) = delete;

  // Stores the error for libzip to fetch and returns -1, the failure result of a source callback.
  zip_int64_t Failed(int zipError, int systemError = 0) {
    zip_error_set(&error, zipError, systemError);
    return -1;
  }
  zip_int64_t Caught(int zipError) {
    // Only the first exception is kept; later failures still return -1 but do not replace it.
    if (!exception) exception = std::current_exception();
    return Failed(zipError);
  }

  zip_error_t error;
  std::exception_ptr exception;
};

// The entry: its bytes pulled from the producer as libzip reads them.
struct EntryState : CallbackState {
  const ZipEntryProducer* produce = nullptr;
  std::uint64_t size = 0;      // announced
  std::uint64_t produced = 0;  // so far
  std::string piece;
  std::size_t at = 0;  // bytes of piece already read
  // Set once the producer returns an empty piece; after that, reads return 0.
  bool ended = false;
  std::time_t mtime = 0;
};

zip_int64_t EntryCallback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
  auto& s = *static_cast<EntryState*>(userdata);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      // The bytes are made once: the entry cannot be read a second time.
      if (s.produced != 0 || s.ended) return s.Failed(ZIP_ER_OPNOTSUPP);
      return 0;
    case ZIP_SOURCE_READ: {
      try {
        auto* to = static_cast<char*>(data);
        zip_uint64_t done = 0;
        while (done < length) {
          // The current piece is used up before the producer is asked again. piece is cleared
          // first because the producer appends to what it finds.
          if (s.at == s.piece.size()) {
            if (s.ended) break;
            s.piece.clear();
            s.at = 0;
            (*s.produce)(s.piece);
            s.produced += s.piece.size();
            // An empty piece ends the entry, and the total must equal the announced size. For
            // example, announcing 10 bytes and producing 8 fails here with ZIP_ER_INCONS.
            if (s.piece.empty()) {
              s.ended = true;
              if (s.produced != s.size) return s.Failed(ZIP_ER_INCONS);
              break;
            }
            // Producing more than announced fails as soon as the excess arrives, before any of it
            // is copied.
            if (s.produced > s.size) return s.Failed(ZIP_ER_INCONS);
          }
          const std::size_t n = static_cast<std::size_t>(
              std::min<zip_uint64_t>(length - done, s.piece.size() - s.at));
          std::memcpy(to + done, s.piece.data() + s.at, n);
          s.at += n;
          done += n;
        }
        // Returning fewer than length bytes, including 0, tells libzip the entry has ended.
        return static_cast<zip_int64_t>(done);
      } catch (...) {
        return s.Caught(ZIP_ER_INTERNAL);
      }
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &s.error);
      if (!st) return -1;
      zip_stat_init(st);
      // The announced size and the time taken in WriteZipStream are reported as the entry's stat.
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      st->size = s.size;
      st->mtime = s.mtime;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s.error, data, length);
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // No SEEK or TELL is offered, so the entry can only be read from front to back, once.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default:
      return s.Failed(ZIP_ER_OPNOTSUPP);
  }
}

// The archive: a new, empty file that libzip writes once, straight to the
// temporary file.
struct ArchiveState : CallbackState {
  AtomicFileWriter* file = nullptr;
};

zip_int64_t ArchiveCallback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
  auto& s = *static_cast<ArchiveState*>(userdata);
  try {
    switch (cmd) {
      // Reading: the file holds nothing yet.
      case ZIP_SOURCE_OPEN:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_FREE:
      case ZIP_SOURCE_REMOVE:
      case ZIP_SOURCE_BEGIN_WRITE:
      case ZIP_SOURCE_COMMIT_WRITE:  // the caller commits the file once libzip is done
      case ZIP_SOURCE_ROLLBACK_WRITE:
        return 0;
      // Reading the existing archive finds no bytes, so libzip starts from an empty archive.
      case ZIP_SOURCE_READ:
      case ZIP_SOURCE_TELL:
        return 0;
      case ZIP_SOURCE_SEEK: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &s.error);
        if (!args) return -1;
        // Offsets are computed over a source of size 0, so only a seek that lands on 0 passes.
        return zip_source_seek_compute_offset(0, 0, data, length, &s.error) < 0 ? -1 : 0;
      }
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &s.error);
        if (!st) return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE;
        st->size = 0;
        return sizeof(zip_stat_t);
      }
      // Returning 1 lets libzip accept the empty source as an archive with no entries.
      case ZIP_SOURCE_ACCEPT_EMPTY:
        return 1;
      case ZIP_SOURCE_WRITE:
        // Writes go to the temporary file at its current position; a failure there throws and is
        // caught below.
        s.file->Write({static_cast<const char*>(data), static_cast<std::size_t>(length)});
        return static_cast<zip_int64_t>(length);
      case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &s.error);
        if (!args) return -1;
        // A seek from the start, the current position or the end is resolved against the file's
        // position and size.
        const zip_int64_t to = zip_source_seek_compute_offset(s.file->Position(), s.file->Size(),
                                                              data, length, &s.error);
        if (to < 0) return -1;
        s.file->Seek(static_cast<std::uint64_t>(to));
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE:
        return static_cast<zip_int64_t>(s.file->Position());
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s.error, data, length);
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE |
               zip_source_make_command_bitmap(ZIP_SOURCE_ACCEPT_EMPTY, -1);
      default:
        return s.Failed(ZIP_ER_OPNOTSUPP);
    }
  } catch (...) {
    return s.Caught(ZIP_ER_WRITE);
  }
}

}  // namespace

void WriteZipStream(const std::string& path, const std::string& entryName, std::uint64_t entrySize,
                    const ZipEntryProducer& produce, int level, const std::string& failure) {
  AtomicFileWriter file(path);
  ArchiveState archive;
  archive.file = &file;
  EntryState entry;
  entry.produce = &produce;
  entry.size = entrySize;
  // The entry's modification time is taken once, before any writing.
  entry.mtime = std::time(nullptr);

  // Throws what a callback caught, else the archive's own failure.
  const auto fail = [&](zip_error_t* error) {
    // An exception caught in a callback outranks libzip's message, and the entry's is checked
    // before the archive's.
    if (entry.exception) std::rethrow_exception(entry.exception);
    if (archive.exception) std::rethrow_exception(archive.exception);
    const char* why = error ? zip_error_strerror(error) : nullptr;
    throw FileError(failure + ": " + (why ? why : "zip error"));
  };

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_function_create(ArchiveCallback, &archive, &error);
  // ZIP_CREATE with ZIP_TRUNCATE opens the empty target as a new archive.
  zip_t* za = target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
  if (!za) {
    // zip_open_from_source failed, so the target was never taken and is freed here.
    if (target) zip_source_free(target);
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw FileError(failure + ": " + why);
  }
  zip_error_fini(&error);
  // From here the archive owns the target; a failure discards both.
  struct Discard {
    zip_t* za;
    ~Discard() {
      if (za) zip_discard(za);
    }
  } discard{za};

  zip_source_t* source = zip_source_function(za, EntryCallback, &entry);
  if (!source) fail(zip_get_error(za));
  const zip_int64_t index = zip_file_add(za, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // zip_file_add did not take the source, so it is still this code's to free.
    zip_source_free(source);
    fail(zip_get_error(za));
  }
  if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                               static_cast<zip_uint32_t>(level)) != 0)
    fail(zip_get_error(za));
  // zip_close runs the callbacks: it pulls the entry from the producer, deflates it and writes the
  // archive. Its error may stem from an exception a callback caught.
  if (zip_close(za) != 0) fail(zip_get_error(za));
  discard.za = nullptr;  // zip_close freed it
  // Commit comes only after zip_close succeeds, so path is replaced only by a complete archive.
  file.Commit();
}

}  // namespace sky
