/*
 * Tests the whole-file writing and reading in FileIO: WriteFileAtomic saves bytes in one call,
 * while AtomicFileWriter takes writes and seeks and replaces its target only on Commit. Each case
 * checks what a save leaves in the folder: the target with the new bytes, or with the old bytes
 * after a failure or without a commit, and no leftover temporary file. Further cases cover the
 * mode a new or replaced file gets under a given umask, the owner and group kept by root saves,
 * what a non-root writer may keep, long names, hard links, and symbolic links followed to the file
 * they end at. Ownership tests skip unless run as root, and RunAs forks a child that becomes
 * another user before saving.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Sorted file names of a folder, so a test can compare the whole listing and see any leftover
// temporary file.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The permission bits of a file (its links followed), or -1 when there is none.
int ModeOf(const std::string& path) {
  struct stat st {};
  // Masking with 07777 drops the file type bits, leaving the permission, setuid, setgid and sticky
  // bits to compare.
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

void SetMode(const std::string& path, mode_t mode) { ASSERT_EQ(::chmod(path.c_str(), mode), 0); }

// Sets the process's file creation mask for as long as it lives.
class Umask {
 public:
  // umask returns the previous mask, which is kept so the destructor can restore it when the scope
  // ends.
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t saved_;
};

// Writes the bytes whole, or in two pieces through a writer.
void Write(const std::string& path, const std::string& bytes, bool inPieces) {
  // The piecewise path splits after the second byte, so both Write calls carry bytes for the
  // strings these tests pass.
  if (!inPieces) return WriteFileAtomic(path, bytes);
  AtomicFileWriter file(path);
  file.Write(bytes.substr(0, 2));
  file.Write(bytes.substr(2));
  file.Commit();
}

// The owner and group of a file (its links followed).
struct Owner {
  uid_t uid = 0;
  gid_t gid = 0;
  bool operator==(const Owner&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Owner& o) { return out << o.uid << ":" << o.gid; }

Owner OwnerOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {st.st_uid, st.st_gid};
}

void SetOwner(const std::string& path, Owner o) {
  ASSERT_EQ(::chown(path.c_str(), o.uid, o.gid), 0) << path;
}

// The user saves run as when not root, the usual "nobody" with its own group,
// and a group that is not nobody's own.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNobodysGroup = 65534, kOtherGroup = 20;

// Marks the test skipped instead of failed when the effective user is not root, since chown,
// setgroups and setuid below need root.
#define SKIP_UNLESS_ROOT() \
  if (::geteuid() != 0) GTEST_SKIP() << "Needs root, to give files to other users and groups"

// What a save run as another user ended in.
enum class Ran { Saved, Refused, NotAsTheUser };

// Runs save in a child process that is the user uid with the primary group gid
// and the further groups; the caller must be root.
Ran RunAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
          const std::function<void()>& save) {
  const pid_t child = ::fork();
  // A failed fork reports NotAsTheUser, which the callers' ASSERT_EQ against Saved turns into a
  // failure.
  if (child < 0) return Ran::NotAsTheUser;
  if (child == 0) {
    // Exit code 2 unless the identity change succeeds; setgroups must come first and setgid before
    // setuid, because once setuid drops root the child can no longer change its groups.
    int status = 2;
    if (::setgroups(groups.size(), groups.data()) == 0 && ::setgid(gid) == 0 &&
        ::setuid(uid) == 0) {
      try {
        save();
        status = 0;
      } catch (const FileError&) {
        status = 1;
      }
    }
    ::_exit(status);  // no test teardown in the child
  }
  int status = 0;
  // Retries when a signal interrupts the wait; any other waitpid error gives up.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Ran::NotAsTheUser;
  }
  // A child ended by a signal, or one exiting with code 2, counts as NotAsTheUser.
  if (!WIFEXITED(status)) return Ran::NotAsTheUser;
  const int code = WEXITSTATUS(status);
  return code == 0 ? Ran::Saved : code == 1 ? Ran::Refused : Ran::NotAsTheUser;
}

// Links made inside a folder: link name -> what the link holds.
using Links = std::map<std::string, std::string>;

void MakeLinks(const std::string& folder, const Links& links) {
  // The target is stored exactly as given, so a relative target resolves against the link's own
  // folder, not the current directory.
  for (const auto& [name, target] : links) fs::create_symlink(target, folder + "/" + name);
}

// Which of the links are still links holding the same target.
Links LinksLeft(const std::string& folder, const Links& links) {
  Links left;
  for (const auto& [name, target] : links) {
    const std::string link = folder + "/" + name;
    // A link that a save replaced with a regular file, or removed, drops out of the result, so
    // comparing with the input shows whether any link was overwritten.
    if (fs::is_symlink(link)) left[name] = fs::read_symlink(link).string();
  }
  return left;
}

TEST(FileIO, AtomicWriteReplacesTheTargetAndLeavesNothingElse) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/flight.kxf";
  WriteFileAtomic(path, "old");
  // The embedded NUL with an explicit length of 9 checks that bytes are written by count, not up
  // to the first zero.
  WriteFileAtomic(path, std::string("new\0bytes", 9));
  EXPECT_EQ(ReadWholeFile(path), std::string("new\0bytes", 9));
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"flight.kxf"});
}

TEST(FileIO, AFailedWriteKeepsWhatWasThereAndCleansUp) {
  test::TempDir dir;
  // A target that cannot be replaced by a file: the rename fails.
  const std::string blocked = dir.Path() + "/blocked";
  // A non-empty folder at the target path cannot be replaced by a file; the entry inside shows the
  // folder survives untouched.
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
  // Seek(0) and a one-byte write overwrite in place: the position becomes 1 while the size stays
  // 11, and Seek(11), at the end, is allowed and appends.
  file.Seek(0);
  file.Write("J");
  EXPECT_EQ(file.Position(), 1u);
  EXPECT_EQ(file.Size(), 11u);
  file.Seek(11);
  file.Write("!");
  // Until the commit the target keeps its bytes, beside one temporary file.
  EXPECT_EQ(ReadWholeFile(path), "old");
  // The target plus the one temporary file.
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
    // Both writers leave scope without Commit, so their temporary files must be removed and
    // kept.kmz keep its old bytes.
    AtomicFileWriter replacing(kept);
    replacing.Write("new");
    AtomicFileWriter creating(dir.Path() + "/new.kmz");
    creating.Write("new");
    // Seeking to 4 in a three-byte file throws, while seeking to the size itself is allowed, as
    // Seek(11) above shows.
    EXPECT_THROW(creating.Seek(4), FileError);  // past the end
  }
  EXPECT_EQ(ReadWholeFile(kept), "old");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"kept.kmz"});
  // A writer for a folder that does not exist throws on construction, before any write.
  EXPECT_THROW(AtomicFileWriter(dir.Path() + "/missing/file"), FileError);
}

TEST(FileIO, AWriteThatFailsPartWayLeavesTheTargetAndNothingElse) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/flight.kxf";
  WriteFileAtomic(path, "old");
  {
    // With a 1000-byte limit for this scope, the second 600-byte write crosses it part way.
    test::FileSizeLimit limit(1000);
    AtomicFileWriter file(path);
    file.Write(std::string(600, 'a'));
    try {
      file.Write(std::string(600, 'b'));
      FAIL() << "no error";
    } catch (const FileError& e) {
      // The error message must name the target path.
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    // A whole write of 2000 bytes fails the same way and likewise leaves the old file.
    EXPECT_THROW(WriteFileAtomic(path, std::string(2000, 'c')), FileError);
  }
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"flight.kxf"});
}

TEST(FileIO, AReplacedFileKeepsItsPermissionsWhateverTheUmask) {
  // Each case gives the old file a mode, then saves under a umask that would strip bits from a new
  // file; the saved file keeps the old mode, except that setuid and setgid are dropped.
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
      // Set after the first write, so only the replacing save runs under the case's umask.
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

TEST(FileIO, AReplacedFileKeepsItsOwnerAndGroupWhenSavedByRoot) {
  SKIP_UNLESS_ROOT();
  // Root saves over files owned by other users or groups; the result must carry the old owner,
  // group and mode.
  const struct {
    const char* name;
    Owner owner;
    mode_t mode;
  } cases[] = {
      {"root's file of another group", {0, kOtherGroup}, 0640},
      {"another user's file of root's group", {kNobody, 0}, 0600},
      {"another user's file of another group", {kNobody, kOtherGroup}, 0664},
      {"another user's file of the user's own group", {kNobody, kNobodysGroup}, 0660},
  };
  for (const auto& c : cases) {
    for (const bool inPieces : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inPieces ? ", in pieces" : ", whole"));
      test::TempDir dir;
      const std::string path = dir.Path() + "/list.kxt";
      WriteFileAtomic(path, "old");
      SetOwner(path, c.owner);
      SetMode(path, c.mode);
      if (inPieces) {
        AtomicFileWriter file(path);
        file.Write("new list");
        // Until the commit the new file is its writer's alone.
        for (const auto& name : Names(dir.Path())) {
          if (name == "list.kxt") continue;
          // The temporary file has mode 0600 and root as owner, whatever the target's owner and
          // mode.
          EXPECT_EQ(ModeOf(dir.Path() + "/" + name), 0600) << name;
          EXPECT_EQ(OwnerOf(dir.Path() + "/" + name).uid, 0u) << name;
        }
        file.Commit();
      } else {
        WriteFileAtomic(path, "new list");
      }
      EXPECT_EQ(ReadWholeFile(path), "new list");
      EXPECT_EQ(OwnerOf(path), c.owner);
      EXPECT_EQ(ModeOf(path), static_cast<int>(c.mode));
      EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"list.kxt"});
    }
  }
}

TEST(FileIO, AReplacedFileKeepsItsGroupOrGivesThatGroupNoAccess) {
  SKIP_UNLESS_ROOT();
  // The writer is nobody, of its own group, in a folder of its own.
  const struct {
    // For a file of a group the writer is not in, the group falls back to the writer's own and the
    // group bits are cleared: 0664 becomes 0604.
    const char* name;
    std::vector<gid_t> writersGroups;  // besides its own
    Owner owner;                       // of the file saved over
    mode_t mode;
    Owner ownerAfter;
    mode_t modeAfter;
  } cases[] = {
      {"the writer's file of a group it is in",
       {kOtherGroup},
       {kNobody, kOtherGroup},
       0640,
       {kNobody, kOtherGroup},
       0640},
      {"the writer's file of its own group",
       {},
       {kNobody, kNobodysGroup},
       0664,
       {kNobody, kNobodysGroup},
       0664},
      // No one gains access: the group the file gets has none.
      {"the writer's file of a group it is not in",
       {},
       {kNobody, kOtherGroup},
       0640,
       {kNobody, kNobodysGroup},
       0600},
      {"the writer's file readable by all, of a group it is not in",
       {},
       {kNobody, kOtherGroup},
       0664,
       {kNobody, kNobodysGroup},
       0604},
      // The writer cannot give the file away: it becomes the writer's.
      {"root's file of a group the writer is in",
       {kOtherGroup},
       {0, kOtherGroup},
       0666,
       {kNobody, kOtherGroup},
       0666},
      {"root's file of a group the writer is not in",
       {},
       {0, kOtherGroup},
       0666,
       {kNobody, kNobodysGroup},
       0606},
  };
  for (const auto& c : cases) {
    for (const bool inPieces : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inPieces ? ", in pieces" : ", whole"));
      test::TempDir dir;
      // Mode 0711 lets nobody pass through the sandbox to the folder it owns, without listing the
      // sandbox.
      SetMode(dir.Path(), 0711);
      const std::string folder = dir.Path() + "/files", path = folder + "/list.kxt";
      fs::create_directories(folder);
      // The folder belongs to nobody, so the child can create its temporary file and rename in it.
      SetOwner(folder, {kNobody, kNobodysGroup});
      // Written as root, then handed to the case's owner and mode.
      WriteFileAtomic(path, "old");
      SetOwner(path, c.owner);
      SetMode(path, c.mode);
      // The writer's own group comes first in its supplementary list, followed by the case's extra
      // groups.
      std::vector<gid_t> groups = {kNobodysGroup};
      groups.insert(groups.end(), c.writersGroups.begin(), c.writersGroups.end());
      const Ran ran =
          RunAs(kNobody, kNobodysGroup, groups, [&] { Write(path, "new list", inPieces); });
      // Stops the case if the child could not become nobody or the save threw.
      ASSERT_EQ(ran, Ran::Saved);
      EXPECT_EQ(ReadWholeFile(path), "new list");
      EXPECT_EQ(OwnerOf(path), c.ownerAfter);
      EXPECT_EQ(ModeOf(path), static_cast<int>(c.modeAfter));
      EXPECT_EQ(Names(folder), std::vector<std::string>{"list.kxt"});
    }
  }
}

TEST(FileIO, ANameAsLongAsTheFolderAllowsCanBeSaved) {
  // Lengths 8 and 9 lie on either side of the nine-byte floor the temporary names may use, and 255
  // is the common limit for a single file name.
  for (const std::size_t length : {8u, 9u, 250u, 255u}) {
    for (const bool inPieces : {false, true}) {
      SCOPED_TRACE(std::to_string(length) + (inPieces ? ", in pieces" : ", whole"));
      test::TempDir dir;
      // The four bytes of ".kxt" are counted, so the name is exactly length bytes long.
      const std::string name = std::string(length - 4, 'n') + ".kxt";
      const std::string path = dir.Path() + "/" + name;
      // The first pass creates the file and the second replaces it, so both a new and an existing
      // target are covered.
      for (const char* bytes : {"old", "new list"}) {
        if (inPieces) {
          AtomicFileWriter file(path);
          file.Write(bytes);
          // The temporary file lies beside its target, its name no longer
          // than the target's (or than nine bytes, for a shorter one).
          const std::vector<std::string> names = Names(dir.Path());
          // On the first pass the target does not exist yet, so only the temporary file is listed.
          ASSERT_EQ(names.size(), FileExists(path) ? 2u : 1u);
          for (const auto& n : names) EXPECT_LE(n.size(), std::max<std::size_t>(length, 9));
          file.Commit();
        } else {
          WriteFileAtomic(path, bytes);
        }
        EXPECT_EQ(ReadWholeFile(path), bytes);
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{name});
      }
    }
  }
}

TEST(FileIO, ASaveReplacesTheFileSoAnotherHardLinkKeepsTheOldBytes) {
  for (const bool inPieces : {false, true}) {
    SCOPED_TRACE(inPieces ? "in pieces" : "whole");
    test::TempDir dir;
    const std::string path = dir.Path() + "/list.kxt", other = dir.Path() + "/copy.kxt";
    WriteFileAtomic(path, "old");
    // A second name for the same file; writing in place would change both.
    fs::create_hard_link(path, other);
    Write(path, "new list", inPieces);
    EXPECT_EQ(ReadWholeFile(path), "new list");
    EXPECT_EQ(ReadWholeFile(other), "old");
    // Each name ends with a link count of 1, so the saved path now names a separate file.
    EXPECT_EQ(fs::hard_link_count(path), 1u);
    EXPECT_EQ(fs::hard_link_count(other), 1u);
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
      // The binding is a copy, so the target can be rewritten without touching the table.
      for (auto [name, target] : c.links) {
        if (target.starts_with('@')) target = dir.Path() + target.substr(1);
        made[name] = target;
      }
      MakeLinks(links, made);
      // Recorded so the test can check that no link is replaced and nothing is added beside them.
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
      // Every link still holds its own target, so the save followed the chain instead of writing
      // over a link.
      EXPECT_EQ(LinksLeft(links, made), made);
      EXPECT_EQ(ReadWholeFile(replaced), "new list");
      EXPECT_EQ(ReadWholeFile(chosen), "new list");
      // The file at the chain's end keeps its mode.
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
    // a.kxt leads to b.kxt, which points into files at a name that does not exist yet.
    const Links made = {{"a.kxt", "b.kxt"}, {"b.kxt", "files/new.kxt"}};
    MakeLinks(dir.Path(), made);
    // The file is created under umask 027, so 0666 becomes 0640.
    Umask mask(027);
    Write(dir.Path() + "/a.kxt", "new list", inPieces);
    EXPECT_EQ(LinksLeft(dir.Path(), made), made);
    EXPECT_EQ(ReadWholeFile(dir.Path() + "/files/new.kxt"), "new list");
    EXPECT_EQ(ModeOf(dir.Path() + "/files/new.kxt"), 0640);
    // Only new.kxt is in files: no temporary file is left.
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
        // The limit lives inside the try, so it is gone before the checks below run; cases without
        // a limit create none.
        std::optional<test::FileSizeLimit> limit;
        if (c.fileSizeLimit != 0) limit.emplace(c.fileSizeLimit);
        Write(chosen, std::string(2000, 'n'), inPieces);
        ADD_FAILURE() << "no error";
      } catch (const FileError& e) {
        const std::string message = e.what();
        // The message names the path as given, not where the links lead, and carries part of the
        // system's error text, such as "symbolic links" for a loop.
        EXPECT_NE(message.find(chosen), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      }
      // Neither the links nor the file at their end change, and the listings match the ones taken
      // before the save, so no temporary file remains.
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
  // Returns false both for a missing path and for a folder, and leaves out as it was.
  EXPECT_FALSE(TryReadWholeFile(dir.Path() + "/missing", out));
  EXPECT_FALSE(TryReadWholeFile(dir.Path(), out));
  EXPECT_EQ(out, "kept");
  try {
    ReadWholeFile(dir.Path() + "/missing");
    FAIL() << "no error";
  } catch (const FileError& e) {
    // The thrown error names the missing path.
    EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos);
  }
  // FileExists is false for a folder, while DirectoryExists is true.
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_TRUE(DirectoryExists(dir.Path()));
}

}  // namespace
}  // namespace sky
