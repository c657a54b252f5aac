#pragma once
// Whole-file reads and writes. Every file the program writes goes to a
// temporary name in the target's folder and is renamed over the target when
// complete, so a failed save never destroys the previous file. A file
// replaced keeps its permissions and its group (its owner too when the writer
// may give files away, as root); where its group cannot be kept, the new file
// gives its group no access. The rename puts a new file in the old one's
// place: another hard link to the old file keeps the old bytes. A symbolic
// link stays a link: the file at the end of its chain of links is the one
// replaced (or created, when the link points at nothing yet). The temporary
// name is nine bytes long, so a name as long as the folder allows can be saved.
#include <cstdint>
#include <string>
#include <string_view>

namespace sky {

// Throws FileError naming the file and the reason.
std::string ReadWholeFile(const std::string& path);
// Returns false (and leaves out untouched) when the file cannot be read.
bool TryReadWholeFile(const std::string& path, std::string& out);
// Throws FileError; the target is untouched on failure.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// A file written in pieces, for contents too big to hold whole: the bytes go
// to a temporary file in the target's folder (the folder of the file a link
// leads to), which Commit() renames over the target. Destroyed without a
// successful Commit(), it removes the temporary file and leaves the target
// untouched. Every failure throws FileError naming the target as given.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Writes at the position, which moves past the bytes written.
  void Write(std::string_view bytes);
  // Moves the position within the bytes written so far, or to their end.
  void Seek(std::uint64_t position);
  std::uint64_t Position() const { return position_; }
  std::uint64_t Size() const { return size_; }
  // Makes the file durable and puts it in the target's place.
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& why);

  std::string path_;         // as given, for messages
  std::string destination_;  // path_ with its links followed: what the rename replaces
  std::string temporary_;
  int fd_ = -1;
  std::uint64_t position_ = 0, size_ = 0;
};

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

}  // namespace sky
