// Saving under faults: a save killed outright or interrupted, a full file system, a folder that
// cannot be written, another user's file overwritten by root, symbolic links, long names. The
// target is always the old file or the complete new one, and no temporary file stays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "PdfFixture.h"
#include "TestSupport.h"
#include "uPDFDocument.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

// A one-page document whose content stream has the given size, so that writing it takes a
// while.
std::string DocumentOfSize(size_t bytes, char fill) {
  std::vector<fixture::TObject> objs = fixture::OnePage();
  objs[3].Body = "<< /Length " + std::to_string(bytes) + " >>\nstream\n" + std::string(bytes, fill) + "\nendstream";
  return fixture::Classic(objs).Bytes;
}

class SaveFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("tessoran-fault-" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(Dir, fs::perms::owner_all, ec);
    fs::remove_all(Dir, ec);
  }
  // Hidden temporary files of a save beside the targets of folder.
  static size_t TemporaryFiles(const fs::path& folder) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
      n += e.path().filename().string().find(".tessoran-") != std::string::npos;
    return n;
  }
  // Loads bytes into doc; the document written by a save.
  static std::string Load(TPDFDocument& doc, const std::string& bytes) {
    EXPECT_TRUE(doc.LoadFromString(bytes));
    return doc.SaveToString();
  }
  // Saves doc to target again and again in a child process and sends it sig after delay
  // microseconds; the child's wait status.
  static int SaveUntilSignalled(TPDFDocument& doc, const fs::path& target, int sig, int64_t delay) {
    const pid_t child = ::fork();
    if (child == 0) {
      for (;;) doc.SaveToFile(target.string());
    }
    EXPECT_GE(child, 0);
    ::usleep(static_cast<useconds_t>(delay));
    ::kill(child, sig);
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }
  fs::path Dir;
};

// Saves in a child process, again and again, and kills it at a point given by the seed; the
// target holds the old or the new file whole, at most one temporary file stays and the next
// save removes it.
TEST_F(SaveFaultTest, KilledSavesNeverDamageTheTarget) {
  const fs::path target = Dir / "out.pdf";
  const std::string old = DocumentOfSize(1000, 'o');
  TPDFDocument doc;
  const std::string written = Load(doc, DocumentOfSize(8 << 20, 'n'));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(doc.SaveToFile(target.string()));
  const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 random(16);  // fixed: the same kill points on every run
  std::uniform_int_distribution<int64_t> delay(0, 3 * oneSave.count());
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    testsupport::WriteFileBytes(target, old);
    SaveUntilSignalled(doc, target, SIGKILL, delay(random));
    const std::string now = testsupport::ReadFileBytes(target);
    EXPECT_TRUE(now == old || now == written) << "target of " << now.size() << " bytes";
    EXPECT_LE(TemporaryFiles(Dir), 1u);
    ASSERT_TRUE(doc.SaveToFile(target.string()));
    EXPECT_EQ(TemporaryFiles(Dir), 0u);
    EXPECT_EQ(testsupport::ReadFileBytes(target), written);
  }
}

// SIGTERM and SIGINT during a save remove its temporary file before they end the process.
TEST_F(SaveFaultTest, InterruptedSavesLeaveNoTemporaryFile) {
  const fs::path target = Dir / "out.pdf";
  const std::string old = DocumentOfSize(1000, 'o');
  TPDFDocument doc;
  const std::string written = Load(doc, DocumentOfSize(8 << 20, 'n'));
  std::mt19937 random(17);
  std::uniform_int_distribution<int> delay(0, 100000);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    testsupport::WriteFileBytes(target, old);
    const int sig = round % 2 ? SIGINT : SIGTERM;
    const int status = SaveUntilSignalled(doc, target, sig, delay(random));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "the signal still ends the process";
    const std::string now = testsupport::ReadFileBytes(target);
    EXPECT_TRUE(now == old || now == written);
    EXPECT_EQ(TemporaryFiles(Dir), 0u);
  }
}

TEST_F(SaveFaultTest, FullFileSystemKeepsTheOldFileAndSaysWhy) {
  const fs::path small = Dir / "small";
  fs::create_directories(small);
  if (::mount("tessoran-test", small.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "mounting a small tmpfs is not permitted here (" << std::strerror(errno) << "); skipped";
  const fs::path target = small / "out.pdf";
  const std::string old = DocumentOfSize(1000, 'o');
  testsupport::WriteFileBytes(target, old);
  TPDFDocument doc;
  Load(doc, DocumentOfSize(1 << 20, 'n'));
  EXPECT_FALSE(doc.SaveToFile(target.string()));
  EXPECT_EQ(doc.FailureReason(), std::strerror(ENOSPC));
  EXPECT_EQ(testsupport::ReadFileBytes(target), old);
  EXPECT_EQ(TemporaryFiles(small), 0u);
  ::umount2(small.c_str(), MNT_DETACH);
}

TEST_F(SaveFaultTest, ReadOnlyFolderKeepsTheOldFileAndSaysWhy) {
  const fs::path folder = Dir / "locked";
  fs::create_directories(folder);
  const fs::path target = folder / "out.pdf";
  const std::string old = DocumentOfSize(1000, 'o');
  testsupport::WriteFileBytes(target, old);
  ::chmod(target.c_str(), 0666);  // the file may be written; its folder may not
  ::chmod(folder.c_str(), 0555);
  ::chmod(Dir.c_str(), 0755);
  TPDFDocument doc;
  Load(doc, fixture::Classic(fixture::OnePage()).Bytes);
  // Root writes anywhere: the save runs as another user in a child, which reports the reason.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
    const bool saved = doc.SaveToFile(target.string());
    const std::string reason = doc.FailureReason();
    (void)!::write(pipeFds[1], reason.data(), reason.size());
    ::_exit(saved ? 1 : 0);
  }
  ::close(pipeFds[1]);
  char buf[256];
  const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the save must fail";
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), std::strerror(EACCES));
  EXPECT_EQ(testsupport::ReadFileBytes(target), old);
  EXPECT_EQ(TemporaryFiles(folder), 0u);
}

TEST_F(SaveFaultTest, OwnerAndPermissionsOfTheReplacedFileStay) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can write another user's file; skipped";
  const fs::path target = Dir / "theirs.pdf";
  testsupport::WriteFileBytes(target, "old");
  ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  TPDFDocument doc;
  const std::string written = Load(doc, fixture::Classic(fixture::OnePage()).Bytes);
  ASSERT_TRUE(doc.SaveToFile(target.string()));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(testsupport::ReadFileBytes(target), written);
}

TEST_F(SaveFaultTest, SymbolicLinksAreFollowedEvenWhenTheyDangle) {
  TPDFDocument doc;
  const std::string written = Load(doc, fixture::Classic(fixture::OnePage()).Bytes);
  struct TLink {
    const char* Link;
    const char* Names;  // what the link names, relative to the folder
    const char* File;   // the file written
  };
  fs::create_directories(Dir / "sub");
  const TLink cases[] = {{"valid.pdf", "sub/valid-target.pdf", "sub/valid-target.pdf"},
                         {"dangling.pdf", "sub/new-target.pdf", "sub/new-target.pdf"},
                         {"chain.pdf", "dangling.pdf", "sub/new-target.pdf"}};
  testsupport::WriteFileBytes(Dir / "sub/valid-target.pdf", "old");
  for (const TLink& c : cases) fs::create_symlink(c.Names, Dir / c.Link);
  for (const TLink& c : cases) {
    SCOPED_TRACE(c.Link);
    ASSERT_TRUE(doc.SaveToFile((Dir / c.Link).string()));
    EXPECT_TRUE(fs::is_symlink(Dir / c.Link));
    EXPECT_EQ(testsupport::ReadFileBytes(Dir / c.File), written);
  }
  EXPECT_EQ(TemporaryFiles(Dir) + TemporaryFiles(Dir / "sub"), 0u);
}

TEST_F(SaveFaultTest, NamesAsLongAsTheFileSystemAllows) {
  TPDFDocument doc;
  const std::string written = Load(doc, fixture::Classic(fixture::OnePage()).Bytes);
  const std::string longest(250, 'n');  // the temporary file's name is cut to fit
  ASSERT_TRUE(doc.SaveToFile((Dir / longest).string()));
  EXPECT_EQ(testsupport::ReadFileBytes(Dir / longest), written);
  EXPECT_FALSE(doc.SaveToFile((Dir / std::string(300, 'n')).string()));
  EXPECT_EQ(doc.FailureReason(), std::strerror(ENAMETOOLONG));
  EXPECT_FALSE(doc.SaveToFile((Dir / "no-such-folder" / "out.pdf").string()));
  EXPECT_EQ(doc.FailureReason(), std::strerror(ENOENT));
  EXPECT_EQ(TemporaryFiles(Dir), 0u);
}

}  // namespace
