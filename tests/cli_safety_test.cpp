// skarvel-convert under faults and races: killed at random moments, and two runs at once.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_files.h"

namespace skarvel {
namespace {

using test::NamesIn;
using test::ReadBytes;
using test::TTempFolder;
using test::WriteBytes;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kSamplePlan = ReadBytes(SKARVEL_SAMPLES "/EDDM-LOWW.pln");

// Starts skarvel-convert in folder with args; standard error goes to errFile, if given.
pid_t Start(const fs::path& folder, const Names& args, const fs::path& errFile = "/dev/null") {
  const pid_t child = ::fork();
  if (child == 0) {
    if (!::freopen("/dev/null", "r", stdin) || !::freopen("/dev/null", "w", stdout) ||
        !::freopen(errFile.c_str(), "w", stderr) || ::chdir(folder.c_str()) != 0)
      ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(SKARVEL_CONVERT)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

int Wait(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The names of count plans, PLAN000.pln and on, written into folder with text.
Names WritePlans(const fs::path& folder, int count, const std::string& text) {
  fs::create_directories(folder);
  Names paths;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "PLAN%03d", i);
    WriteBytes(folder / (std::string(name) + ".pln"), text);
    paths.push_back((folder / (std::string(name) + ".pln")).string());
  }
  return paths;
}

std::string RouteName(const std::string& planPath) {
  return fs::path(planPath).stem().string() + ".rte";
}

// The route text skarvel-convert gives for a plan text.
std::string RouteOf(const fs::path& scratch, const std::string& planText) {
  fs::create_directories(scratch);
  WriteBytes(scratch / "ONE.pln", planText);
  EXPECT_EQ(Wait(Start(scratch, {"-f", "ONE.pln"})), 0);
  return ReadBytes(scratch / "ONE.rte");
}

// A batch that creates some route files and replaces others, killed at random moments: every
// route file is then its old text, its new text or (for a new one) absent, and no temporary
// outlives the next run into the folder.
TEST(Killed, EveryRouteFileIsOldNewOrAbsentAndNoTemporaryOutlivesTheNextRun) {
  TTempFolder dir;
  const std::string route = RouteOf(dir / "ref", kSamplePlan);
  const Names plans = WritePlans(dir / "in", 100, kSamplePlan);
  Names args = {"-f", "-o", (dir / "out").string()};
  args.insert(args.end(), plans.begin(), plans.end());
  const auto reset = [&] {
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    for (std::size_t i = 0; i < plans.size(); i += 2)
      WriteBytes(dir / "out" / RouteName(plans[i]), "old " + std::to_string(i) + "\r\n");
  };

  // The kill moments spread over the shortest of three whole runs, so that most rounds end
  // mid-batch however busy the machine is.
  auto whole = std::chrono::microseconds::max();
  for (int run = 0; run < 3; ++run) {
    reset();
    const Clock::time_point begin = Clock::now();
    ASSERT_EQ(Wait(Start(dir.Path, args)), 0);
    whole = std::min(whole,
                     std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin));
  }

  std::mt19937 random(12345);
  std::uniform_int_distribution<long> moment(0, whole.count());
  int killed = 0;
  for (int round = 0; round < 20; ++round) {
    reset();
    const pid_t child = Start(dir.Path, args);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(child, SIGKILL);
    if (Wait(child) == -1) ++killed;
    std::set<std::string> left;
    for (const std::string& name : NamesIn(dir / "out")) left.insert(name);
    for (std::size_t i = 0; i < plans.size(); ++i) {
      const std::string name = RouteName(plans[i]);
      const bool replaced = i % 2 == 0;
      if (!left.erase(name)) {
        EXPECT_FALSE(replaced) << name << " lost its old text in round " << round;
        continue;
      }
      const std::string bytes = ReadBytes(dir / "out" / name);
      if (bytes != route) {
        EXPECT_TRUE(replaced && bytes == "old " + std::to_string(i) + "\r\n")
            << name << " holds neither its old nor its new text in round " << round;
      }
    }
    for (const std::string& name : left)
      EXPECT_EQ(name.rfind(".skarvel-", 0), 0u) << name << " left in round " << round;
    // A temporary stranded before its rename goes with the next run.
    WriteBytes(dir / "in" / "NEXT.pln", kSamplePlan);
    ASSERT_EQ(Wait(Start(dir.Path, {"-o", (dir / "out").string(), "in/NEXT.pln"})), 0);
    for (const std::string& name : NamesIn(dir / "out"))
      EXPECT_EQ(name.find(".skarvel"), std::string::npos) << name << " in round " << round;
  }
  EXPECT_GE(killed, 5);  // rounds really ended mid-batch
}

// Two runs without -f into one folder: each route file is written by one of them only, and
// the other says it exists.
TEST(TwoRuns, WithoutForceNoRouteFileIsWrittenTwice) {
  TTempFolder dir;
  std::string otherPlan = kSamplePlan;
  for (std::size_t at; (at = otherPlan.find("EDDM")) != std::string::npos;)
    otherPlan.replace(at, 4, "EDMO");
  const std::string routes[2] = {RouteOf(dir / "ref", kSamplePlan),
                                 RouteOf(dir / "ref", otherPlan)};
  ASSERT_NE(routes[0], routes[1]);
  const Names plans[2] = {WritePlans(dir / "in0", 300, kSamplePlan),
                          WritePlans(dir / "in1", 300, otherPlan)};
  for (int round = 0; round < 3; ++round) {
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    pid_t runs[2];
    for (int r = 0; r < 2; ++r) {
      Names args = {"-o", (dir / "out").string()};
      args.insert(args.end(), plans[r].begin(), plans[r].end());
      runs[r] = Start(dir.Path, args, dir / ("err" + std::to_string(r)));
    }
    for (pid_t run : runs) Wait(run);
    int written[2] = {0, 0};
    for (std::size_t i = 0; i < plans[0].size(); ++i) {
      bool wrote[2];
      for (int r = 0; r < 2; ++r) {
        const std::string err = ReadBytes(dir / ("err" + std::to_string(r)));
        wrote[r] = err.find(plans[r][i] + ": route file exists") == std::string::npos;
        written[r] += wrote[r];
      }
      const std::string bytes = ReadBytes(dir / "out" / RouteName(plans[0][i]));
      ASSERT_NE(wrote[0], wrote[1]) << RouteName(plans[0][i]) << " in round " << round;
      EXPECT_EQ(bytes, routes[wrote[0] ? 0 : 1]) << RouteName(plans[0][i]) << " in round " << round;
    }
    EXPECT_EQ(written[0] + written[1], 300);
    EXPECT_EQ(NamesIn(dir / "out").size(), 300u);
  }
}

// New route files are on the disk once a run has exited 0: a power loss right after it (an ext4
// image shut down without writing its journal) leaves every one whole. (A replacement in the
// same run would flush the whole file system and hide a new file left unflushed.) Needs root,
// loop devices, losetup, mkfs.ext4 and xfs_io.
TEST(PowerLoss, RightAfterARunEveryRouteFileIsWhole) {
  if (::geteuid() != 0 || std::system("command -v mkfs.ext4 xfs_io >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs root, mkfs.ext4 and xfs_io";
  TTempFolder dir;
  const std::string image = (dir / "fs.img").string(), mnt = (dir / "mnt").string();
  fs::create_directory(mnt);
  ASSERT_EQ(std::system(("truncate -s 64M " + image + " && mkfs.ext4 -q -F " + image).c_str()), 0);
  const std::string mount = "mount -o loop " + image + " " + mnt + " 2>/dev/null";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "cannot mount a loop device here";
  struct TUnmount {
    std::string Mnt, Loop;
    ~TUnmount() {
      std::system(("umount " + Mnt + " 2>/dev/null").c_str());
      if (!Loop.empty()) std::system(("losetup -d " + Loop).c_str());
    }
  } unmount{mnt, {}};
  const std::string route = RouteOf(dir / "ref", kSamplePlan);
  const Names plans = WritePlans(dir / "in", 400, kSamplePlan);
  const fs::path out = fs::path(mnt) / "out";
  fs::create_directory(out);
  ASSERT_EQ(std::system(("sync -f " + mnt).c_str()), 0);  // the folder is on the disk

  ASSERT_EQ(Wait(Start(dir.Path, {"-o", out.string(), (dir / "in").string()})), 0);
  ASSERT_EQ(std::system(("xfs_io -x -c shutdown " + mnt + " && umount " + mnt).c_str()), 0);
  // Mounted again through a loop device of its own: mount -o loop would take the one still
  // attached, and with it the shut-down file system itself, while another test's private mount
  // namespace (a copy of this one) keeps that alive.
  const std::string loop = (dir / "loop").string();
  ASSERT_EQ(std::system(("losetup -f --show " + image + " >" + loop).c_str()), 0);
  unmount.Loop = ReadBytes(loop);
  unmount.Loop.erase(unmount.Loop.find_last_not_of('\n') + 1);
  ASSERT_EQ(std::system(("mount " + unmount.Loop + " " + mnt).c_str()), 0);
  int whole = 0;
  for (const std::string& plan : plans) whole += ReadBytes(out / RouteName(plan)) == route;
  EXPECT_EQ(whole, 400);
  EXPECT_EQ(NamesIn(out).size(), 400u);
}

// Where an unnamed file cannot be given a name (no /proc, as in a bare chroot), new route files
// are written under a temporary name and renamed into place: the same route files, nothing left.
TEST(NoUnnamedFiles, NewRouteFilesAreWrittenUnderATemporaryName) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime cannot run without /proc";
#endif
  TTempFolder dir;
  const std::string route = RouteOf(dir / "ref", kSamplePlan);
  const Names plans = WritePlans(dir / "in", 3, kSamplePlan);
  const fs::path out = dir / "out";
  fs::create_directory(out);
  const std::string result = test::InChild(60, [&] {
    const int flags = ::geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
    if (::unshare(flags) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("skarvel", "/proc", "tmpfs", 0, nullptr) != 0)
      return std::string("skip: no private mounts here");
    return std::to_string(Wait(Start(dir.Path, {"-o", out.string(), (dir / "in").string()})));
  });
  if (result.rfind("skip: ", 0) == 0) GTEST_SKIP() << result.substr(6);
  EXPECT_EQ(result, "0");
  for (const std::string& plan : plans) EXPECT_EQ(ReadBytes(out / RouteName(plan)), route);
  EXPECT_EQ(NamesIn(out), (Names{"PLAN000.rte", "PLAN001.rte", "PLAN002.rte"}));
}

}  // namespace
}  // namespace skarvel
