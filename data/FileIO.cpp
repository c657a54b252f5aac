#include "data/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/Errors.h"

namespace sky {
namespace {

std::string Reason() { return std::strerror(errno); }

// Links followed at most before giving up, as the kernel does.
constexpr int kMostLinks = 40;

// The folder part of a path, with its slash ("" for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// What a symbolic link holds, or false when it cannot be read.
bool ReadLink(const std::string& link, std::string& target) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      target = std::move(buffer);
      return true;
    }
    buffer.resize(buffer.size() * 2);  // perhaps cut short: read again
  }
}

// The file a write to path replaces: path itself, or the end of the chain of
// symbolic links that starts there, which need not exist yet. Sets errno and
// returns "" when the chain does not end.
std::string FollowLinks(const std::string& path) {
  std::string at = path;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::string target;
    if (links == kMostLinks || !ReadLink(at, target)) {
      errno = links == kMostLinks ? ELOOP : errno;
      return {};
    }
    // A relative target is relative to the link's own folder.
    at = target.starts_with('/') ? target : FolderOf(at) + target;
  }
}

// The name of a temporary file: short and of a fixed length, so that it fits
// wherever the name it stands in for fits (six characters mkstemp fills in).
constexpr char kTemporaryName[] = ".sbXXXXXX";

// The permissions the finished file gets when it replaces nothing: those an
// ordinary new file would get.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Gives the open temporary file fd the group of the file it replaces (st),
// and its owner where the writer may (as root), then the replaced file's
// permissions. The owner and group come first: a change of owner clears
// setuid bits, and the file, created for its writer alone, grants its group
// nothing until that group is the right one. Where the group cannot be kept,
// the file gives the group it got no access. Not setuid nor setgid: a save
// never makes a file that runs as another user. A file system that keeps no
// owners or permissions leaves the file as created, its writer's alone.
void TakeOwnerAndMode(int fd, const struct stat& st) {
  struct stat own {};
  if (::fstat(fd, &own) != 0) own.st_uid = st.st_uid;  // then try the group alone
  const uid_t owner = st.st_uid == own.st_uid ? static_cast<uid_t>(-1) : st.st_uid;
  if (::fchown(fd, owner, st.st_gid) != 0 && owner != static_cast<uid_t>(-1))
    ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);  // the group alone, then
  mode_t mode = st.st_mode & 0777;
  if (::fstat(fd, &own) != 0 || own.st_gid != st.st_gid) mode &= ~static_cast<mode_t>(070);
  ::fchmod(fd, mode);
}

}  // namespace

bool TryReadWholeFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string data;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  out = std::move(data);
  return true;
}

std::string ReadWholeFile(const std::string& path) {
  std::string data;
  if (!TryReadWholeFile(path, data))
    throw FileError("Cannot read file \"" + path + "\": " + Reason());
  return data;
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
  AtomicFileWriter file(path);
  file.Write(bytes);
  file.Commit();
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path) {
  destination_ = FollowLinks(path);
  if (destination_.empty()) Fail(Reason());
  const std::string folder = FolderOf(destination_);
  temporary_ = folder + kTemporaryName;
  fd_ = ::mkstemp(temporary_.data());
  if (fd_ < 0) {
    temporary_.clear();
    Fail(Reason());
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFileWriter::Fail(const std::string& why) {
  throw FileError("Cannot write file \"" + path_ + "\": " + why);
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) Fail("the file is closed");
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(position_ + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(Reason());
    }
    done += static_cast<std::size_t>(n);
  }
  position_ += done;
  if (position_ > size_) size_ = position_;
}

void AtomicFileWriter::Seek(std::uint64_t position) {
  if (position > size_) Fail("a position past the end of the file");
  position_ = position;
}

void AtomicFileWriter::Commit() {
  if (fd_ < 0) Fail("the file is closed");
  struct stat replaced {};
  if (::stat(destination_.c_str(), &replaced) == 0)
    TakeOwnerAndMode(fd_, replaced);
  else
    ::fchmod(fd_, NewFileMode());
  const bool synced = ::fsync(fd_) == 0;
  std::string why = synced ? std::string() : Reason();
  if (::close(fd_) != 0 && synced) why = Reason();
  fd_ = -1;
  if (!why.empty()) Fail(why);
  if (::rename(temporary_.c_str(), destination_.c_str()) != 0) Fail(Reason());
  temporary_.clear();
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace sky
