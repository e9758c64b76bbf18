// skarvel-convert run as a user runs it: arguments, streams, exit status and the files it leaves.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "skarvel_version.h"
#include "test_files.h"

namespace skarvel {
namespace {

using test::NamesIn;
using test::ReadBytes;
using test::TTempFolder;
using test::WriteBytes;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

const std::string kSamplePlan = ReadBytes(SKARVEL_SAMPLES "/EDDM-LOWW.pln");
const std::string kSampleRoute = ReadBytes(SKARVEL_TEST_DATA "/EDDM-LOWW.rte");

struct TRun {
  int Status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string Out, Err;
};

// Standard input: a pipe holding the input, a terminal on which it has been typed, /dev/zero, a
// pipe that never ends (letters, no line break, no NUL; or the input, then NULs), or the file or
// folder named by the input (FileToFullDisk: with standard output on /dev/full).
enum class TInput { Pipe, Terminal, Zeros, Endless, EndlessZeros, File, FileToFullDisk };

// Runs skarvel-convert in folder with args. Standard input holds input and is a pipe, or a
// terminal on which input has been typed already.
TRun Convert(const fs::path& folder, const Names& args, const std::string& input = "",
             TInput kind = TInput::Pipe, rlim_t addressSpace = RLIM_INFINITY,
             rlim_t fileSize = RLIM_INFINITY, rlim_t openFiles = RLIM_INFINITY) {
  ::signal(SIGPIPE, SIG_IGN);  // a program that reads no input must not end the test
  int in[2], out[2], err[2];
  int terminal = -1, typed = -1;
  if (kind == TInput::Terminal) {
    if (::openpty(&typed, &terminal, nullptr, nullptr, nullptr) != 0) return {};
    in[0] = terminal;
    in[1] = typed;
  } else if (::pipe(in) != 0) {
    return {};
  }
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in[0], 0);
    if (kind == TInput::Zeros) ::dup2(::open("/dev/zero", O_RDONLY), 0);
    if (kind == TInput::File || kind == TInput::FileToFullDisk)
      ::dup2(::open(input.c_str(), O_RDONLY), 0);
    if (kind == TInput::Endless || kind == TInput::EndlessZeros) {
      int endless[2];
      if (::pipe(endless) != 0) ::_exit(125);
      if (::fork() == 0) {  // writes until the reader is gone
        ::close(endless[0]);
        const std::string letters(65536, kind == TInput::Endless ? 'a' : '\0');
        if (kind == TInput::EndlessZeros && ::write(endless[1], input.data(), input.size()) < 0)
          ::_exit(0);
        while (::write(endless[1], letters.data(), letters.size()) > 0) {
        }
        ::_exit(0);
      }
      ::dup2(endless[0], 0);
      ::close(endless[0]);
      ::close(endless[1]);
    }
    const rlimit memory{addressSpace, addressSpace}, size{fileSize, fileSize},
        files{openFiles, openFiles};
    ::setrlimit(RLIMIT_AS, &memory);
    ::setrlimit(RLIMIT_FSIZE, &size);
    ::dup2(kind == TInput::FileToFullDisk ? ::open("/dev/full", O_WRONLY) : out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    // Only the three standard streams stay open, as in a shell.
    for (int fd = 3; openFiles != RLIM_INFINITY && fd < 1024; ++fd) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &files);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(SKARVEL_CONVERT)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);

  TRun run;
  std::size_t written = 0;
  if (kind == TInput::Terminal) {  // typed ahead: the terminal keeps the line until it is read
    written = static_cast<std::size_t>(::write(in[1], input.data(), input.size()));
  } else {
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  }
  int toChild = kind == TInput::Pipe ? in[1] : -1;
  if (toChild >= 0 && input.empty()) {
    ::close(toChild);
    toChild = -1;
  }
  // Feeds standard input and drains both outputs together, so that no pipe fills up. A program
  // may stay silent for long: under an emulator, memory runs out only at the end of the 32-bit
  // address space (qemu-user does not apply RLIMIT_AS to its guest), 2 GB of input later.
  constexpr int kSilenceMs = 120000;
  struct pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {toChild, POLLOUT, 0}};
  std::string* sinks[2] = {&run.Out, &run.Err};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (::poll(fds, 3, kSilenceMs) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      const ssize_t put = ::write(fds[2].fd, input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put < 0 || written == input.size()) {
        ::close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  // A watchdog: a program that hangs is ended and the run fails, rather than the test waiting.
  int status = 0;
  for (int tries = 0; ::waitpid(child, &status, WNOHANG) == 0; ++tries) {
    if (tries == 100) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    ::usleep(100000);
  }
  for (const pollfd& fd : fds)
    if (fd.fd >= 0) ::close(fd.fd);
  if (kind == TInput::Terminal) ::close(in[1]);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class CliTest : public ::testing::Test {
 protected:
  CliTest() {
    fs::create_directory(Dir / "out");
    WriteBytes(Dir / "EDDM-LOWW.pln", kSamplePlan);
  }
  std::string Question(const std::string& path) const {
    return "Overwrite exisiting file \"" + path + "\"? [Y/n] ";
  }
  TTempFolder Dir;
};

TEST_F(CliTest, VersionAndHelpGoToStandardOutput) {
  const TRun version = Convert(Dir.Path, {"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "skarvel-convert " SKARVEL_FILE_VERSION "\n");
  EXPECT_EQ(version.Err, "");

  const TRun help = Convert(Dir.Path, {"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out.rfind("usage: skarvel-convert [-o DIR] [-f | --force] [--route ROUTE]... FILE...\n", 0), 0u);
  EXPECT_EQ(help.Err, "");
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndShowTheUsage) {
  for (const Names& args : {Names{}, Names{"-x", "EDDM-LOWW.pln"}, Names{"--forced", "a.pln"},
                            Names{"EDDM-LOWW.pln", "-o"}, Names{"-", "EDDM-LOWW.pln"},
                            Names{"-o", "out", "-"}, Names{"-f"}}) {
    const TRun run = Convert(Dir.Path, args);
    EXPECT_EQ(run.Status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("\nusage: skarvel-convert"), std::string::npos) << run.Err;
  }
  EXPECT_EQ(Convert(Dir.Path, {"-x"}).Err.substr(0, 35), "skarvel-convert: unknown option -x\n");
  EXPECT_EQ(NamesIn(Dir / "out"), Names{});
  EXPECT_FALSE(fs::exists(Dir / "EDDM-LOWW.rte"));
}

// Plans saved without positions: placed from the navigation data named, and failing clearly
// without it. HOME points to a folder without Little Navmap's databases.
TEST_F(CliTest, NavigationDataNamedPlacesMsfs2024Plans) {
  const std::string home = ::getenv("HOME") ? ::getenv("HOME") : "";
  ::setenv("HOME", Dir.Path.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  const std::string xplane = SKARVEL_TEST_DATA "/xplane/X-Plane 12";
  const std::string plan = SKARVEL_TEST_DATA "/navplans/KDPA-KSTL.pln";
  const std::string expected = ReadBytes(SKARVEL_TEST_DATA "/navplans/KDPA-KSTL.rte");
  TRun run = Convert(Dir.Path, {"--navdata", xplane, "-o", "out", plan});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(ReadBytes(Dir / "out/KDPA-KSTL.rte"), expected);
  run = Convert(Dir.Path, {"--navdata", xplane, "-"}, ReadBytes(plan));
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, expected);

  run = Convert(Dir.Path, {plan, "-o", "out", "-f"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, plan +
                         ": point 1 KDPA (airport) has no coordinates and no navigation data "
                         "was found (none of little_navmap_msfs24.sqlite, "
                         "little_navmap_navigraph.sqlite, little_navmap_msfs.sqlite is in " +
                         Dir.FolderText() +
                         ".config/ABarthel/little_navmap_db/); name an X-Plane "
                         "folder or a Little Navmap database with --navdata PATH\n");

  for (const std::string& bad : {std::string("nowhere"), Dir.FolderText() + "out"}) {
    run = Convert(Dir.Path, {"--navdata", bad, plan});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err.rfind("skarvel-convert: --navdata " + bad + ": ", 0), 0u) << run.Err;
  }
  EXPECT_EQ(Convert(Dir.Path, {plan, "--navdata"}).Status, 2);
  run = Convert(Dir.Path, {"--navdata", xplane, "--navdata", xplane, plan});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err.rfind("skarvel-convert: --navdata is given once", 0), 0u) << run.Err;
  ::setenv("HOME", home.c_str(), 1);
}

// Route strings: the route file the same route gives as a plan with positions, from X-Plane data
// and from a Little Navmap database; .txt and company-route files in a batch, each failure named.
TEST_F(CliTest, RouteStringsGiveThePlansRouteFileFromEitherSource) {
  const std::string routes = SKARVEL_TEST_DATA "/routes";
  const std::string database = (Dir / "routes.sqlite").string();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  const std::string sql = "begin;" + ReadBytes(SKARVEL_TEST_DATA "/navdata/little_navmap.sql") +
                          ReadBytes(SKARVEL_TEST_DATA "/routes/little_navmap.sql") + "commit;";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const TRun plan = Convert(Dir.Path, {"-"}, ReadBytes(SKARVEL_TEST_DATA "/routes/EDDF-LOWW.pln"));
  ASSERT_EQ(plan.Status, 0) << plan.Err;
  for (const std::string& source : {routes, database}) {
    TRun run = Convert(Dir.Path, {"--navdata", source, "-o", "out", "-f", "--route",
                                  "EDDF TOBAK UL607 UZ650 AMEDI LOWW"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadBytes(Dir / "out/EDDFLOWW.rte"), plan.Out) << source;
    run = Convert(Dir.Path, {"--navdata", source, "-"},
                  "EDDF/25C N0460F340 TOBAK2G TOBAK UL607 SPESA UZ650 AMEDI AMED1A LOWW/16\n");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, plan.Out) << source;
  }

  fs::create_directory(Dir / "in");
  WriteBytes(Dir / "in/ROUTE.TXT", "\xEF\xBB\xBF" "eddf dct tobak ul607 spesa dct loww\r\n");
  WriteBytes(Dir / "in/empty.txt", " \r\n");
  WriteBytes(Dir / "in/companyroutes.xml",
             "<?xml version=\"1.0\"?>\n<companyroutes>\n"
             "  <route name=\"EDDFLOWW1\">EDDF TOBAK UL607 UZ650 AMEDI LOWW</route>\n"
             "  <route name=\"../EDDFLOWW2\">EDDF TOBAK UL607 UZ650 AMEDI LOWW</route>\n"
             "  <route name=\"EDDFLOWW3\">EDDF TOBAK UL607 AMEDI LOWW</route>\n"
             "</companyroutes>\n");
  WriteBytes(Dir / "in/other.xml", "<settings/>");
  const TRun run = Convert(Dir.Path, {"--navdata", routes, "--explain", "-o", "out", "in"});
  EXPECT_EQ(run.Status, 1);
  const std::string in = "in/";
  // Folders are taken sorted by name, and the lines explained come before the failures.
  EXPECT_EQ(run.Err.substr(run.Err.find("\n" + in + "companyroutes.xml: route ../") + 1),
            in + "companyroutes.xml: route ../EDDFLOWW2: \"../EDDFLOWW2\" cannot name a route file\n" +
            in + "companyroutes.xml: route EDDFLOWW3: AMEDI is not on airway UL607 from TOBAK in " +
            routes + " (cycle 2413)\n" + in + "empty.txt: holds no route\n" + in +
            "other.xml: not a flight plan (.pln, .lnmpln, .fms, .fpl, .txt, .xml), skipped\n");
  EXPECT_EQ(run.Err.rfind(in + "ROUTE.TXT: point 1 EDDF (airport) N50.033 E8.571 from " + routes +
                              " (cycle 2413)\n",
                          0),
            0u)
      << run.Err;
  EXPECT_EQ(NamesIn(Dir / "out"), (Names{"EDDFLOWW.rte", "EDDFLOWW1.rte", "ROUTE.rte"}));
  EXPECT_EQ(ReadBytes(Dir / "out/EDDFLOWW1.rte"), plan.Out);
  const std::string route = ReadBytes(Dir / "out/ROUTE.rte");
  EXPECT_NE(route.find("SPESA\r\n2\r\nUL607\r\n1 N49.500 E10.500"), std::string::npos) << route;
}

TEST_F(CliTest, ConvertsIntoTheOutputFolderSilently) {
  const TRun run = Convert(Dir.Path, {"-o", "out", "EDDM-LOWW.pln"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(ReadBytes(Dir / "out" / "EDDM-LOWW.rte"), kSampleRoute);
}

TEST_F(CliTest, WithoutOutputFolderEachRouteGoesBesideItsPlan) {
  fs::create_directory(Dir / "sub");
  WriteBytes(Dir / "sub" / "KSEA.PLN", kSamplePlan);
  const TRun run = Convert(Dir.Path, {"sub/KSEA.PLN", (Dir / "EDDM-LOWW.pln").string()});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(ReadBytes(Dir / "sub" / "KSEA.rte"), kSampleRoute);
  EXPECT_EQ(ReadBytes(Dir / "EDDM-LOWW.rte"), kSampleRoute);
}

TEST_F(CliTest, FilesThatAreNoPlansAreNotedAndSkipped) {
  WriteBytes(Dir / "notes.doc", kSamplePlan);
  const TRun run = Convert(Dir.Path, {"-o", "out", "notes.doc", "EDDM-LOWW.pln"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "notes.doc: not a flight plan (.pln, .lnmpln, .fms, .fpl, .txt, .xml), skipped\n");
  EXPECT_EQ(NamesIn(Dir / "out"), Names{"EDDM-LOWW.rte"});
}

TEST_F(CliTest, AFolderStandsForThePlansInItSortedByName) {
  fs::create_directories(Dir / "plans" / "sub");
  fs::create_directory(Dir / "plans" / "folder.pln");
  const Names plans{"1.pln", "A.PLN", "EGLL.pln", "KSEA.pln", "LFPG.pln", "b.pln", "c.Pln"};
  for (const std::string& name : plans) WriteBytes(Dir / "plans" / name, kSamplePlan);
  for (const char* name : {"notes.doc", ".hidden.pln", "sub/d.pln"})
    WriteBytes(Dir / "plans" / name, kSamplePlan);
  // Kept route files name each plan on stderr, in the order the batch took them.
  std::string kept;
  for (const std::string& name : plans) {
    WriteBytes(Dir / "out" / (name.substr(0, name.size() - 4) + ".rte"), "old");
    kept += "plans/" + name + ": route file exists (use -f to replace it)\n";
  }
  for (const char* folder : {"plans", "plans/"}) {
    const TRun run = Convert(Dir.Path, {"-o", "out", folder});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, kept) << folder;
  }
  fs::remove(Dir / "out" / "b.rte");
  const TRun forced = Convert(Dir.Path, {"-f", "-o", "out", "EDDM-LOWW.pln", "plans"});
  EXPECT_EQ(forced.Status, 0);
  EXPECT_EQ(forced.Err, "");
  EXPECT_EQ(NamesIn(Dir / "out"), (Names{"1.rte", "A.rte", "EDDM-LOWW.rte", "EGLL.rte", "KSEA.rte",
                                         "LFPG.rte", "b.rte", "c.rte"}));
  EXPECT_EQ(ReadBytes(Dir / "out" / "b.rte"), kSampleRoute);
  EXPECT_EQ(ReadBytes(Dir / "out" / "c.rte"), kSampleRoute);

  // A folder with no plan is an error, and the other arguments are still converted.
  fs::remove(Dir / "out" / "EDDM-LOWW.rte");
  const TRun none = Convert(Dir.Path, {"-o", "out", "plans/folder.pln", "EDDM-LOWW.pln"});
  EXPECT_EQ(none.Status, 1);
  EXPECT_EQ(none.Err,
            "plans/folder.pln: no flight plans (.pln, .lnmpln, .fms, .fpl, .txt, .xml) in this folder\n");
  EXPECT_EQ(ReadBytes(Dir / "out" / "EDDM-LOWW.rte"), kSampleRoute);
}

TEST_F(CliTest, AFolderTakesThePlansOfEveryPlanner) {
  const fs::path data = SKARVEL_TEST_DATA "/planners";
  fs::create_directory(Dir / "plans");
  for (const char* name : {"kinds-kv.pln", "kinds-lnm.lnmpln", "kinds-1100.fms", "kinds-utf16.fpl"})
    fs::copy_file(data / name, Dir / "plans" / name);
  fs::copy_file(data / "kinds-v3.fms", Dir / "plans" / "V3.FMS");
  WriteBytes(Dir / "plans" / "notes.fms.doc", kSamplePlan);
  const TRun run = Convert(Dir.Path, {"-o", "out", "plans"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  const Names routes{"V3.rte", "kinds-1100.rte", "kinds-kv.rte", "kinds-lnm.rte",
                     "kinds-utf16.rte"};
  EXPECT_EQ(NamesIn(Dir / "out"), routes);
  for (const std::string& name : routes)
    EXPECT_EQ(ReadBytes(Dir / "out" / name), ReadBytes(data / "kinds.rte")) << name;
}

TEST_F(CliTest, PlansNotWrittenAreListedAndExitWithOne) {
  WriteBytes(Dir / "FEW.pln", "waypoint.0=EDDM\r\n");
  const TRun run = Convert(Dir.Path, {"-o", "out", "FEW.pln", "GONE.pln", "EDDM-LOWW.pln"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err,
            "FEW.pln: fewer than two waypoints\n"
            "GONE.pln: no such file\n");
  EXPECT_EQ(NamesIn(Dir / "out"), Names{"EDDM-LOWW.rte"});

  const TRun missing = Convert(Dir.Path, {"-o", "missing", "EDDM-LOWW.pln"});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_EQ(missing.Err,
            "EDDM-LOWW.pln: cannot write missing/EDDM-LOWW.rte: the folder does not exist\n");
}

TEST_F(CliTest, ArgumentsThatNameNothingOrNoPlanExitWithOne) {
  WriteBytes(Dir / "notes.doc", "text");
  fs::create_symlink("loop.pln", Dir / "loop.pln");
  const struct {
    Names args;
    std::string err;
  } cases[] = {
      {{"nothere.txt"}, "nothere.txt: no such file\n"},
      {{""}, "\"\": no such file\n"},
      {{"-o", "out", "nothere.txt", "EDDM-LOWW.pln"}, "nothere.txt: no such file\n"},
      {{"notes.doc"}, "notes.doc: not a flight plan (.pln, .lnmpln, .fms, .fpl, .txt, .xml), skipped\n"},
      {{"loop.pln"}, "loop.pln: too many levels of symbolic links\n"},  // a link to itself
      {{"notes.doc", "out"},  // a folder stands for its plans: the errors of arguments come first
       "out: no flight plans (.pln, .lnmpln, .fms, .fpl, .txt, .xml) in this folder\nnotes.doc: not a flight "
       "plan (.pln, .lnmpln, .fms, .fpl, .txt, .xml), skipped\n"},
  };
  for (const auto& c : cases) {
    const TRun run = Convert(Dir.Path, c.args);
    EXPECT_EQ(run.Status, 1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(run.Err, c.err);
  }
  EXPECT_EQ(NamesIn(Dir / "out"), Names{"EDDM-LOWW.rte"});  // the plan among them is written
}

TEST_F(CliTest, ControlBytesInNamesAreEscapedOnStandardError) {
  WriteBytes(Dir / "two\nlines.pln", "waypoint.0=EDDM\r\n");
  const TRun run = Convert(Dir.Path, {"two\nlines.pln", "\x1b[31m.txt"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err,
            "two\\nlines.pln: fewer than two waypoints\n"
            "\\x1b[31m.txt: no such file\n");
}

TEST_F(CliTest, TwoPlansForOneRouteFileWriteTheFirstOnly) {
  fs::create_directory(Dir / "a");
  fs::create_directory(Dir / "b");
  WriteBytes(Dir / "a" / "X.pln", kSamplePlan);
  WriteBytes(Dir / "b" / "X.pln",
             "waypoint.0=A, A, N1* 0.00', E1* 0.00', +0\r\n"
             "waypoint.1=B, A, N2* 0.00', E2* 0.00', +0\r\n");
  const TRun run = Convert(Dir.Path, {"-f", "-o", "out", "a/X.pln", "b/X.pln"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "b/X.pln: X.rte was already written from a/X.pln in this batch\n");
  EXPECT_EQ(ReadBytes(Dir / "out" / "X.rte"), kSampleRoute);
}

TEST_F(CliTest, ExistingRouteFileIsKeptWithoutTerminalAndReplacedWithForce) {
  WriteBytes(Dir / "out" / "EDDM-LOWW.rte", "old");
  const TRun kept = Convert(Dir.Path, {"-o", "out", "EDDM-LOWW.pln"}, "y\n");
  EXPECT_EQ(kept.Status, 1);
  EXPECT_EQ(kept.Err, "EDDM-LOWW.pln: route file exists (use -f to replace it)\n");
  EXPECT_EQ(ReadBytes(Dir / "out" / "EDDM-LOWW.rte"), "old");

  for (const char* force : {"-f", "--force"}) {
    WriteBytes(Dir / "out" / "EDDM-LOWW.rte", "old");
    const TRun forced = Convert(Dir.Path, {force, "-o", "out/", "EDDM-LOWW.pln"});
    EXPECT_EQ(forced.Status, 0);
    EXPECT_EQ(forced.Err, "");
    EXPECT_EQ(ReadBytes(Dir / "out" / "EDDM-LOWW.rte"), kSampleRoute);
    EXPECT_EQ(NamesIn(Dir / "out"), Names{"EDDM-LOWW.rte"});
  }
}

TEST_F(CliTest, OnATerminalTheQuestionIsAskedAndYesIsTheDefault) {
  WriteBytes(Dir / "out" / "EDDM-LOWW.rte", "old");
  const TRun no = Convert(Dir.Path, {"-o", "out", "EDDM-LOWW.pln"}, "n\n", TInput::Terminal);
  EXPECT_EQ(no.Status, 0);  // kept by the user's own answer
  EXPECT_EQ(no.Err, Question("out/EDDM-LOWW.rte"));
  EXPECT_EQ(ReadBytes(Dir / "out" / "EDDM-LOWW.rte"), "old");

  const TRun retry =
      Convert(Dir.Path, {"-o", "out", "EDDM-LOWW.pln"}, "maybe\nno\n", TInput::Terminal);
  EXPECT_EQ(retry.Status, 0);
  EXPECT_EQ(retry.Err, Question("out/EDDM-LOWW.rte") + Question("out/EDDM-LOWW.rte"));
  EXPECT_EQ(ReadBytes(Dir / "out" / "EDDM-LOWW.rte"), "old");

  const TRun yes = Convert(Dir.Path, {"-o", "out", "EDDM-LOWW.pln"}, "\n", TInput::Terminal);
  EXPECT_EQ(yes.Status, 0);
  EXPECT_EQ(yes.Err, Question("out/EDDM-LOWW.rte"));
  EXPECT_EQ(ReadBytes(Dir / "out" / "EDDM-LOWW.rte"), kSampleRoute);
}

TEST_F(CliTest, OnATerminalAllAndNoneAnswerForTheRestOfThePlans) {
  fs::create_directory(Dir / "in");
  for (const char* name : {"A.pln", "B.pln", "C.pln"}) WriteBytes(Dir / "in" / name, kSamplePlan);
  const Names args = {"-o", "out", "in/A.pln", "in/B.pln", "in/C.pln"};
  const auto olds = [&] {
    for (const char* name : {"A.rte", "B.rte", "C.rte"}) WriteBytes(Dir / "out" / name, "old");
  };
  const std::string many = "? [Y/n/all/none] ";

  olds();
  const TRun all = Convert(Dir.Path, args, "n\nall\n", TInput::Terminal);
  EXPECT_EQ(all.Status, 0);
  EXPECT_EQ(all.Err, "Overwrite exisiting file \"out/A.rte\"" + many +
                         "Overwrite exisiting file \"out/B.rte\"" + many);
  EXPECT_EQ(ReadBytes(Dir / "out" / "A.rte"), "old");
  EXPECT_EQ(ReadBytes(Dir / "out" / "B.rte"), kSampleRoute);
  EXPECT_EQ(ReadBytes(Dir / "out" / "C.rte"), kSampleRoute);

  olds();
  const TRun none = Convert(Dir.Path, args, "none\n", TInput::Terminal);
  EXPECT_EQ(none.Status, 0);
  EXPECT_EQ(none.Err, "Overwrite exisiting file \"out/A.rte\"" + many);
  for (const char* name : {"A.rte", "B.rte", "C.rte"})
    EXPECT_EQ(ReadBytes(Dir / "out" / name), "old");

  // The last plan is asked with Yes and No only; "all" is no answer there.
  olds();
  const TRun last = Convert(Dir.Path, args, "n\nn\nall\ny\n", TInput::Terminal);
  EXPECT_EQ(last.Err, "Overwrite exisiting file \"out/A.rte\"" + many +
                          "Overwrite exisiting file \"out/B.rte\"" + many + Question("out/C.rte") +
                          Question("out/C.rte"));
  EXPECT_EQ(ReadBytes(Dir / "out" / "C.rte"), kSampleRoute);
}

// A pipe, a device through a link named .pln: no plan, told at once, the batch goes on.
TEST_F(CliTest, WhatIsNoFileFailsAtOnce) {
  ASSERT_EQ(::mkfifo((Dir / "f.pln").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", Dir / "z.pln");
  const TRun run = Convert(Dir.Path, {"-o", "out", "f.pln", "z.pln", "EDDM-LOWW.pln"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "f.pln: not a regular file\nz.pln: not a regular file\n");
  EXPECT_EQ(NamesIn(Dir / "out"), Names{"EDDM-LOWW.rte"});
}

TEST_F(CliTest, StandardInputEndsAtItsFirstNulAndMemoryRunningOutIsSaid) {
  const TRun zeros = Convert(Dir.Path, {"-"}, "", TInput::Zeros);
  EXPECT_EQ(zeros.Status, 1);
  EXPECT_EQ(zeros.Err, "standard input: fewer than two waypoints\n");
  EXPECT_EQ(Convert(Dir.Path, {"-"}, kSamplePlan + std::string(1, '\0') + "waypoint.9=X\r\n").Out,
            kSampleRoute);
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a limit on the address space stops AddressSanitizer itself";
#else
  const TRun endless = Convert(Dir.Path, {"-"}, "", TInput::Endless, rlim_t{128} << 20);
  EXPECT_EQ(endless.Status, 1);
#if defined(SKARVEL_CONVERT_EMULATED)
  // qemu-user applies no address-space limit to its guest: the plan's own cap stops it first.
  EXPECT_EQ(endless.Err,
            "standard input: the plan is larger than 256 MB, more than any flight plan\n");
#else
  EXPECT_EQ(endless.Err, "standard input: not enough memory\n");
#endif
#endif
}

// Standard input is read as a plan file is: its text ends at a NUL, whatever follows, and it holds
// at most 256 MB (a UTF-16 text holds NULs and may never end); memory follows what was read,
// not how large the file says it is. A folder is named as one; a full disk on standard output in
// the words every file failure uses.
TEST_F(CliTest, StandardInputIsBoundedAsAPlanFileIs) {
  const std::string sparse = (Dir / "sparse.pln").string();
  WriteBytes(sparse, kSamplePlan);
  ASSERT_EQ(::truncate(sparse.c_str(), off_t{2} << 30), 0);
  const std::string tooLarge =
      "standard input: the plan is larger than 256 MB, more than any flight plan\n";
  const struct {
    TInput kind;
    std::string input;
    rlim_t addressSpace;
    std::string out, err;
  } cases[] = {
      {TInput::File, sparse, rlim_t{192} << 20, kSampleRoute, ""},
      {TInput::File, Dir.Path.string(), RLIM_INFINITY, "", "standard input is a folder\n"},
      {TInput::EndlessZeros, "\xFF\xFE", rlim_t{640} << 20, "", tooLarge},
      {TInput::FileToFullDisk, (Dir / "EDDM-LOWW.pln").string(), RLIM_INFINITY, "",
       "standard output: cannot write: the disk is full\n"},
  };
  for (const auto& c : cases) {
#if defined(__SANITIZE_ADDRESS__)
    if (c.addressSpace != RLIM_INFINITY) continue;  // the limit would stop AddressSanitizer itself
#endif
    const TRun run = Convert(Dir.Path, {"-"}, c.input, c.kind, c.addressSpace);
    EXPECT_EQ(run.Status, c.out.empty() ? 1 : 0) << c.err;
    EXPECT_EQ(run.Out, c.out) << c.err;
    EXPECT_EQ(run.Err, c.err);
  }
}

TEST_F(CliTest, DashConvertsStandardInputToStandardOutputByteForByte) {
  const TRun run = Convert(Dir.Path, {"-"}, kSamplePlan);
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, kSampleRoute);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(NamesIn(Dir.Path), (Names{"EDDM-LOWW.pln", "out"}));

  // A plan far larger than any pipe's buffer, read while its route is being written.
  std::string longPlan = kSamplePlan;
  for (int i = 0; i < 20000; ++i) longPlan += "comment=" + std::string(40, 'c') + "\r\n";
  const TRun big = Convert(Dir.Path, {"-f", "-"}, longPlan);
  EXPECT_EQ(big.Status, 0);
  EXPECT_EQ(big.Out, kSampleRoute);
  // The same from a file of megabytes, whose size is known before reading (memory readied for it).
  for (int i = 0; i < 40000; ++i) longPlan += "comment=" + std::string(40, 'c') + "\r\n";
  WriteBytes(Dir / "long.pln", longPlan);
  const TRun file = Convert(Dir.Path, {"-"}, (Dir / "long.pln").string(), TInput::File);
  EXPECT_EQ(file.Status, 0);
  EXPECT_EQ(file.Out, kSampleRoute);

  const TRun bad = Convert(Dir.Path, {"-"}, "waypoint.0=EDDM\r\n");
  EXPECT_EQ(bad.Status, 1);
  EXPECT_EQ(bad.Out, "");
  EXPECT_EQ(bad.Err, "standard input: fewer than two waypoints\n");

  // An XML plan in UTF-16, and one that fails.
  const TRun xml = Convert(Dir.Path, {"-"}, ReadBytes(SKARVEL_TEST_DATA "/xml/utf16.pln"));
  EXPECT_EQ(xml.Status, 0);
  EXPECT_EQ(xml.Out, kSampleRoute);
  const TRun none = Convert(Dir.Path, {"-"}, "\xEF\xBB\xBF<gpx/>");
  EXPECT_EQ(none.Status, 1);
  EXPECT_EQ(none.Out, "");
  EXPECT_EQ(none.Err,
            "standard input: not a flight plan: the root element is not SimBase.Document\n");
}

// What stands at a route file's name decides before anything is written: a FIFO, a socket or a
// link to one fails its plan and stays as it was, even with -f. (No device here: a test run as
// root on a build that replaced them would replace the machine's own.)
TEST_F(CliTest, SpecialFilesAtTheRouteNameAreNeverReplaced) {
  ASSERT_EQ(::mkfifo((Dir / "out" / "A.rte").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (Dir / "out" / "B.rte").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("A.rte", Dir / "out" / "C.rte");
  for (const char* name : {"A.pln", "B.pln", "C.pln"}) WriteBytes(Dir / name, kSamplePlan);
  const TRun run = Convert(Dir.Path, {"-f", "-o", "out", "A.pln", "B.pln", "C.pln"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err,
            "A.pln: cannot write out/A.rte: not a regular file\n"
            "B.pln: cannot write out/B.rte: not a regular file\n"
            "C.pln: cannot write out/C.rte: not a regular file\n");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(Dir / "out" / "A.rte")));
  EXPECT_TRUE(fs::is_socket(fs::symlink_status(Dir / "out" / "B.rte")));
  ::close(sock);
  EXPECT_EQ(fs::read_symlink(Dir / "out" / "C.rte"), "A.rte");
  EXPECT_EQ(NamesIn(Dir / "out"), (Names{"A.rte", "B.rte", "C.rte"}));
}

// Links to a name where nothing is yet: the file they name counts as written once, whether the
// second plan reaches it through a link too or by its own name.
TEST_F(CliTest, DanglingLinksCannotMakeTwoPlansWriteOneFile) {
  const std::string other = ReadBytes(SKARVEL_TEST_DATA "/numbers.pln");
  WriteBytes(Dir / "A.pln", kSamplePlan);
  WriteBytes(Dir / "B.pln", other);
  fs::create_directory(Dir / "twice");
  fs::create_symlink("T.rte", Dir / "twice" / "A.rte");
  fs::create_symlink("T.rte", Dir / "twice" / "B.rte");
  fs::create_directory(Dir / "chain");
  fs::create_symlink("B.rte", Dir / "chain" / "A.rte");
  for (const char* folder : {"twice", "chain"}) {
    const TRun run = Convert(Dir.Path, {"-f", "-o", folder, "A.pln", "B.pln"});
    EXPECT_EQ(run.Status, 1) << folder;
    EXPECT_EQ(run.Err, "B.pln: B.rte was already written from A.pln in this batch\n") << folder;
    const fs::path written = Dir / folder / (std::string(folder) == "twice" ? "T.rte" : "B.rte");
    EXPECT_EQ(ReadBytes(written), kSampleRoute) << folder;
  }
}

// A route file beyond the file-size limit fails alone, with its reason, and the batch goes on;
// a batch of any size replaces its files within 16 open files.
TEST_F(CliTest, LimitsFailFilesNotTheBatch) {
  std::string large = kSamplePlan.substr(0, kSamplePlan.find("waypoint.1="));
  for (int i = 1; i < 300; ++i)
    large += "waypoint." + std::to_string(i) + "=MIQ, V, N48* 34.22', E11* 35.83', +000000.00,\r\n";
  large += "waypoint.300=LOWW, A, N48* 6.62', E16* 34.20', +000600.00,\r\n";
  WriteBytes(Dir / "A.pln", large);
  WriteBytes(Dir / "B.pln", kSamplePlan);
  const TRun sized =
      Convert(Dir.Path, {"-o", "out", "A.pln", "B.pln"}, "", TInput::Pipe, RLIM_INFINITY, 8192);
  EXPECT_EQ(sized.Status, 1);
  EXPECT_EQ(sized.Err, "A.pln: cannot write out/A.rte: the file is too large\n");
  EXPECT_EQ(ReadBytes(Dir / "out" / "B.rte"), kSampleRoute);
  EXPECT_EQ(NamesIn(Dir / "out"), Names{"B.rte"});

  Names plans;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "P" + std::to_string(100 + i);
    WriteBytes(Dir / (name + ".pln"), kSamplePlan);
    if (i % 2 == 0) WriteBytes(Dir / "out" / (name + ".rte"), "old");  // the others are new
    plans.push_back(name + ".pln");
  }
  Names args{"-f", "-o", "out"};
  args.insert(args.end(), plans.begin(), plans.end());
  const TRun few = Convert(Dir.Path, args, "", TInput::Pipe, RLIM_INFINITY, RLIM_INFINITY, 16);
  EXPECT_EQ(few.Status, 0);
  EXPECT_EQ(few.Err, "");
  for (const std::string& plan : plans)
    EXPECT_EQ(ReadBytes(Dir / "out" / (plan.substr(0, 4) + ".rte")), kSampleRoute) << plan;
}

}  // namespace
}  // namespace skarvel
