#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The permission bits of a file (its links followed), or -1 when there is none.
int ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

void SetMode(const std::string& path, mode_t mode) { ASSERT_EQ(::chmod(path.c_str(), mode), 0); }

// Sets the process's file creation mask for as long as it lives.
class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t saved_;
};

// Writes the bytes whole, or in two pieces through a writer.
void Write(const std::string& path, const std::string& bytes, bool inPieces) {
  if (!inPieces) return WriteFileAtomic(path, bytes);
  AtomicFileWriter file(path);
  file.Write(bytes.substr(0, 2));
  file.Write(bytes.substr(2));
  file.Commit();
}

// Links made inside a folder: link name -> what the link holds.
using Links = std::map<std::string, std::string>;

void MakeLinks(const std::string& folder, const Links& links) {
  for (const auto& [name, target] : links) fs::create_symlink(target, folder + "/" + name);
}

// Which of the links are still links holding the same target.
Links LinksLeft(const std::string& folder, const Links& links) {
  Links left;
  for (const auto& [name, target] : links) {
    const std::string link = folder + "/" + name;
    if (fs::is_symlink(link)) left[name] = fs::read_symlink(link).string();
  }
  return left;
}

TEST(FileIO, AtomicWriteReplacesTheTargetAndLeavesNothingElse) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/flight.kxf";
  WriteFileAtomic(path, "old");
  WriteFileAtomic(path, std::string("new\0bytes", 9));
  EXPECT_EQ(ReadWholeFile(path), std::string("new\0bytes", 9));
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"flight.kxf"});
}

TEST(FileIO, AFailedWriteKeepsWhatWasThereAndCleansUp) {
  test::TempDir dir;
  // A target that cannot be replaced by a file: the rename fails.
  const std::string blocked = dir.Path() + "/blocked";
  fs::create_directories(blocked + "/inside");
  EXPECT_THROW(WriteFileAtomic(blocked, "data"), FileError);
  EXPECT_TRUE(DirectoryExists(blocked + "/inside"));
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"blocked"});
  // A folder that does not exist.
  EXPECT_THROW(WriteFileAtomic(dir.Path() + "/missing/file", "data"), FileError);
}

TEST(FileIO, AFileWrittenInPiecesTakesTheTargetsPlaceOnlyWhenCommitted) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/flight.kmz";
  WriteFileAtomic(path, "old");
  AtomicFileWriter file(path);
  file.Write("hello ");
  file.Write("world");
  EXPECT_EQ(file.Position(), 11u);
  file.Seek(0);
  file.Write("J");
  EXPECT_EQ(file.Position(), 1u);
  EXPECT_EQ(file.Size(), 11u);
  file.Seek(11);
  file.Write("!");
  // Until the commit the target keeps its bytes, beside one temporary file.
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(Names(dir.Path()).size(), 2u);
  file.Commit();
  EXPECT_EQ(ReadWholeFile(path), "Jello world!");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"flight.kmz"});
}

TEST(FileIO, AFileNotCommittedLeavesNothingBehind) {
  test::TempDir dir;
  const std::string kept = dir.Path() + "/kept.kmz";
  WriteFileAtomic(kept, "old");
  {
    AtomicFileWriter replacing(kept);
    replacing.Write("new");
    AtomicFileWriter creating(dir.Path() + "/new.kmz");
    creating.Write("new");
    EXPECT_THROW(creating.Seek(4), FileError);  // past the end
  }
  EXPECT_EQ(ReadWholeFile(kept), "old");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"kept.kmz"});
  EXPECT_THROW(AtomicFileWriter(dir.Path() + "/missing/file"), FileError);
}

TEST(FileIO, AWriteThatFailsPartWayLeavesTheTargetAndNothingElse) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/flight.kxf";
  WriteFileAtomic(path, "old");
  {
    test::FileSizeLimit limit(1000);
    AtomicFileWriter file(path);
    file.Write(std::string(600, 'a'));
    try {
      file.Write(std::string(600, 'b'));
      FAIL() << "no error";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_THROW(WriteFileAtomic(path, std::string(2000, 'c')), FileError);
  }
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"flight.kxf"});
}

TEST(FileIO, AReplacedFileKeepsItsPermissionsWhateverTheUmask) {
  const struct {
    const char* name;
    mode_t mode, umask, expected;
  } cases[] = {
      {"private", 0600, 022, 0600},
      {"group-readable", 0640, 077, 0640},
      {"readable by all", 0644, 077, 0644},
      {"executable", 0755, 022, 0755},
      {"read-only", 0400, 0, 0400},
      {"writable by all", 0666, 022, 0666},
      // The new file is the writer's own: it does not run as another user.
      {"setuid and setgid", 06755, 022, 0755},
  };
  for (const auto& c : cases) {
    for (const bool inPieces : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inPieces ? ", in pieces" : ", whole"));
      test::TempDir dir;
      const std::string path = dir.Path() + "/list.kxt";
      WriteFileAtomic(path, "old");
      SetMode(path, c.mode);
      Umask mask(c.umask);
      Write(path, "new list", inPieces);
      EXPECT_EQ(ModeOf(path), static_cast<int>(c.expected));
      EXPECT_EQ(ReadWholeFile(path), "new list");
      EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"list.kxt"});
    }
  }
}

TEST(FileIO, ANewFileGetsWhatTheUmaskAllows) {
  const struct {
    mode_t umask, expected;
  } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}};
  for (const auto& c : cases) {
    for (const bool inPieces : {false, true}) {
      SCOPED_TRACE(std::to_string(c.umask) + (inPieces ? ", in pieces" : ", whole"));
      test::TempDir dir;
      const std::string path = dir.Path() + "/list.kxt";
      Umask mask(c.umask);
      Write(path, "new list", inPieces);
      EXPECT_EQ(ModeOf(path), static_cast<int>(c.expected));
    }
  }
}

TEST(FileIO, AWriteThroughALinkReplacesTheFileAtItsEnd) {
  // A folder "links" and a folder "files" holding list.kxt (mode 0600).
  const struct {
    const char* name;
    Links links;           // made in "links"; "@" stands for the sandbox's absolute path
    std::string chosen;    // the link written to, in "links"
    std::string replaced;  // the file that gets the bytes
  } cases[] = {
      {"relative link", {{"list.kxt", "../files/list.kxt"}}, "list.kxt", "files/list.kxt"},
      {"absolute link", {{"list.kxt", "@/files/list.kxt"}}, "list.kxt", "files/list.kxt"},
      {"chain of links",
       {{"a.kxt", "b.kxt"}, {"b.kxt", "@/links/c.kxt"}, {"c.kxt", "../files/list.kxt"}},
       "a.kxt",
       "files/list.kxt"},
      {"link beside its file",
       {{"list.kxt", "own.kxt"}, {"own.kxt", "@/files/list.kxt"}},
       "list.kxt",
       "files/list.kxt"},
      {"link through a linked folder",
       {{"there", "../files"}, {"list.kxt", "there/list.kxt"}},
       "list.kxt",
       "files/list.kxt"},
  };
  for (const auto& c : cases) {
    for (const bool inPieces : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inPieces ? ", in pieces" : ", whole"));
      test::TempDir dir;
      const std::string links = dir.Path() + "/links", files = dir.Path() + "/files";
      fs::create_directories(links);
      fs::create_directories(files);
      WriteFileAtomic(files + "/list.kxt", "old");
      SetMode(files + "/list.kxt", 0600);
      Links made;
      for (auto [name, target] : c.links) {
        if (target.starts_with('@')) target = dir.Path() + target.substr(1);
        made[name] = target;
      }
      MakeLinks(links, made);
      const std::vector<std::string> linkNames = Names(links);
      const std::string chosen = links + "/" + c.chosen;
      const std::string replaced = dir.Path() + "/" + c.replaced;

      if (inPieces) {
        AtomicFileWriter file(chosen);
        file.Write("new list");
        // The temporary file lies beside the file it replaces.
        EXPECT_EQ(Names(files).size(), 2u);
        EXPECT_EQ(Names(links), linkNames);
        EXPECT_EQ(ReadWholeFile(replaced), "old");
        file.Commit();
      } else {
        WriteFileAtomic(chosen, "new list");
      }
      EXPECT_EQ(LinksLeft(links, made), made);
      EXPECT_EQ(ReadWholeFile(replaced), "new list");
      EXPECT_EQ(ReadWholeFile(chosen), "new list");
      EXPECT_EQ(ModeOf(replaced), 0600);
      EXPECT_EQ(Names(links), linkNames);
      EXPECT_EQ(Names(files), std::vector<std::string>{"list.kxt"});
    }
  }
}

TEST(FileIO, ALinkToNothingYetGetsANewFileWhereItPoints) {
  for (const bool inPieces : {false, true}) {
    SCOPED_TRACE(inPieces ? "in pieces" : "whole");
    test::TempDir dir;
    fs::create_directories(dir.Path() + "/files");
    const Links made = {{"a.kxt", "b.kxt"}, {"b.kxt", "files/new.kxt"}};
    MakeLinks(dir.Path(), made);
    Umask mask(027);
    Write(dir.Path() + "/a.kxt", "new list", inPieces);
    EXPECT_EQ(LinksLeft(dir.Path(), made), made);
    EXPECT_EQ(ReadWholeFile(dir.Path() + "/files/new.kxt"), "new list");
    EXPECT_EQ(ModeOf(dir.Path() + "/files/new.kxt"), 0640);
    EXPECT_EQ(Names(dir.Path() + "/files"), std::vector<std::string>{"new.kxt"});
  }
}

TEST(FileIO, AFailedWriteThroughALinkKeepsTheLinkAndItsFile) {
  const struct {
    const char* name;
    Links links;  // made beside the folder "files", which holds list.kxt (mode 0600)
    std::string chosen;
    std::size_t fileSizeLimit;  // 0: none
    const char* reason;         // part of the message
  } cases[] = {
      {"the disk is full", {{"list.kxt", "files/list.kxt"}}, "list.kxt", 1000, "too large"},
      {"a loop of links", {{"a.kxt", "b.kxt"}, {"b.kxt", "a.kxt"}}, "a.kxt", 0, "symbolic links"},
      {"a link to itself", {{"a.kxt", "a.kxt"}}, "a.kxt", 0, "symbolic links"},
      {"a link to a folder", {{"a.kxt", "files"}}, "a.kxt", 0, "directory"},
      {"a link into a missing folder", {{"a.kxt", "missing/list.kxt"}}, "a.kxt", 0, "No such"},
  };
  for (const auto& c : cases) {
    for (const bool inPieces : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inPieces ? ", in pieces" : ", whole"));
      test::TempDir dir;
      const std::string files = dir.Path() + "/files";
      fs::create_directories(files);
      WriteFileAtomic(files + "/list.kxt", "old");
      SetMode(files + "/list.kxt", 0600);
      MakeLinks(dir.Path(), c.links);
      const std::vector<std::string> names = Names(dir.Path());
      const std::string chosen = dir.Path() + "/" + c.chosen;
      try {
        std::optional<test::FileSizeLimit> limit;
        if (c.fileSizeLimit != 0) limit.emplace(c.fileSizeLimit);
        Write(chosen, std::string(2000, 'n'), inPieces);
        ADD_FAILURE() << "no error";
      } catch (const FileError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(chosen), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      }
      EXPECT_EQ(LinksLeft(dir.Path(), c.links), c.links);
      EXPECT_EQ(Names(dir.Path()), names);
      EXPECT_EQ(Names(files), std::vector<std::string>{"list.kxt"});
      EXPECT_EQ(ReadWholeFile(files + "/list.kxt"), "old");
      EXPECT_EQ(ModeOf(files + "/list.kxt"), 0600);
    }
  }
}

TEST(FileIO, ReadingWhatIsNotAFileFails) {
  test::TempDir dir;
  std::string out = "kept";
  EXPECT_FALSE(TryReadWholeFile(dir.Path() + "/missing", out));
  EXPECT_FALSE(TryReadWholeFile(dir.Path(), out));
  EXPECT_EQ(out, "kept");
  try {
    ReadWholeFile(dir.Path() + "/missing");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos);
  }
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_TRUE(DirectoryExists(dir.Path()));
}

}  // namespace
}  // namespace sky
