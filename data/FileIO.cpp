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
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  temporary_ = folder + (slash == std::string::npos ? "/" : "") + "." + base + ".XXXXXX";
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
  // Keep the permissions an ordinary new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  const bool synced = ::fsync(fd_) == 0;
  std::string why = synced ? std::string() : Reason();
  if (::close(fd_) != 0 && synced) why = Reason();
  fd_ = -1;
  if (!why.empty()) Fail(why);
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) Fail(Reason());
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
