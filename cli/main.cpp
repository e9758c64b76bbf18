// skarvel-convert: converts flight plans into route files from the command line.
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/batch.h"
#include "cli/arguments.h"
#include "cli/console.h"
#include "core/errors.h"
#include "core/routestring.h"
#include "core/linelist.h"
#include "navdata/sources.h"
#include "platform/filenames.h"
#include "platform/files.h"
#include "skarvel_version.h"

namespace skarvel {
namespace {

const char kUsage[] =
    "usage: skarvel-convert [-o DIR] [-f | --force] [--route ROUTE]... FILE...\n"
    "       skarvel-convert -        plan or route on standard input, route text on standard output\n"
    "       skarvel-convert --help | --version\n"
    "       either form of conversion may be given --navdata PATH and --explain\n";

const char kHelp[] =
    "\n"
    "Converts flight plans into route files (.rte), one route file per plan, named after the\n"
    "plan with the extension .rte. Plans: .pln (key=value or XML: FS2004, FSX, Prepar3D, MSFS),\n"
    ".lnmpln (Little Navmap), .fms (X-Plane) and .fpl (Garmin); the format is told by the\n"
    "plan's content. Route strings (\"EDDF/25C N0460F340 TOBAK2G TOBAK UL607 SPESA UZ650 AMEDI\n"
    "AMED1A LOWW/16\") are expanded through the airways of the navigation data: a .txt file\n"
    "holding one is named after the file, each route of a company-route file (.xml whose root\n"
    "is companyroutes) after the route, and a --route after its two airports (EDDFLOWW.rte).\n"
    "\n"
    "  -o DIR       write the route files into DIR (default: each plan's own folder)\n"
    "  -f, --force  replace existing route files without asking\n"
    "  --navdata PATH\n"
    "               where to find the points a plan saves without coordinates (MSFS 2024):\n"
    "               an X-Plane 11 or 12 folder, a folder holding earth_fix.dat, earth_nav.dat\n"
    "               or apt.dat, or a Little Navmap database (.sqlite); given once. Without\n"
    "               it, Little Navmap's databases are looked for in its own folder.\n"
    "  --route ROUTE\n"
    "               convert the route string ROUTE (may be given more than once); its route\n"
    "               file goes to -o DIR or the current folder\n"
    "  --explain    tell on standard error, for each point placed from navigation data, where\n"
    "               it was found: ident, kind, region, position, source, distance\n"
    "  -            read one plan or route string from standard input and write its route to\n"
    "               standard output\n"
    "  --help       show this text\n"
    "  --version    show the program's version\n"
    "\n"
    "A FILE that is a folder stands for the plans in it (those four extensions in any letter\n"
    "case, sorted by name, not in its subfolders), so a batch need not fit on one command line.\n"
    "On Windows skarvel-convert expands \"*\" and \"?\" itself: *.pln converts the .pln plans in\n"
    "the current folder, sorted by name; a pattern or folder that gives no plan is an error.\n"
    "\n"
    "An existing route file is replaced only with -f or after a Yes on the terminal (\"all\" or\n"
    "\"none\" answers for the rest of the plans too); without a terminal it is kept and the plan\n"
    "counts as not written. Other files are skipped.\n"
    "Exit status: 0 when every plan was written (or kept by your answer), 1 when any plan was not\n"
    "written, a FILE names nothing or no FILE is a plan, 2 for a usage error or a --navdata PATH\n"
    "that is none of those named above.\n";

// How a failure message tells the user to name navigation data.
const char kNameNavData[] =
    "name an X-Plane folder or a Little Navmap database with --navdata PATH";

enum TExit { kExitDone = 0, kExitNotWritten = 1, kExitUsage = 2 };

struct TOptions {
  bool HasOutputFolder = false;
  std::string OutputFolder;
  bool Force = false;
  std::string NavData;  // empty: Little Navmap's databases, when a plan needs a source
  bool Explain = false;
  bool Help = false;
  bool Version = false;
  std::vector<std::string> Files;
  std::vector<std::string> Routes;
};

// The reason of a usage error, one line; empty when the arguments are fine.
std::string ParseArguments(int argc, char** argv, TOptions& options) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnd || arg == "-" || arg.empty() || arg[0] != '-') {
      options.Files.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "-o") {
      if (++i == argc) return "-o needs a folder";
      options.HasOutputFolder = true;
      options.OutputFolder = argv[i];
    } else if (arg == "--navdata") {
      if (++i == argc || argv[i][0] == '\0')
        return "--navdata needs an X-Plane folder or a Little Navmap database";
      if (!options.NavData.empty())
        return "--navdata is given once: one X-Plane folder or one Little Navmap database";
      options.NavData = argv[i];
    } else if (arg == "--route") {
      if (++i == argc) return "--route needs a route string";
      options.Routes.push_back(argv[i]);
    } else if (arg == "--explain") {
      options.Explain = true;
    } else if (arg == "-f" || arg == "--force") {
      options.Force = true;
    } else if (arg == "--help") {
      options.Help = true;
    } else if (arg == "--version") {
      options.Version = true;
    } else {
      return "unknown option " + arg;
    }
  }
  if (options.Help || options.Version) return {};
  if (options.Files.empty() && options.Routes.empty()) return "no FILE given";
  for (const std::string& file : options.Files)
    if (file == "-" && (options.Files.size() > 1 || options.HasOutputFolder ||
                        !options.Routes.empty()))
      return "- reads one plan from standard input and takes no other FILE, no -o and no --route";
  return {};
}

// One line on standard error; control bytes in names are shown escaped, so that a name holding a
// line break cannot pass for two lines.
void PrintLine(const std::string& text) {
  const std::string line = EscapeControlBytes(text);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

// The person at the command line: the folder comes from -o, the question goes to the terminal.
class TCommandLineUser : public TBatchUser {
 public:
  TCommandLineUser(const TOptions& options, bool interactive)
      : Options(options), Interactive(interactive) {}

  // Without -f or a terminal nobody can say Yes: the file is kept, and that is no success.
  bool KeepsUnasked() const { return !Options.Force && !Interactive; }

  std::string OutputFolder(const std::string& planPath) override {
    return Options.HasOutputFolder ? Options.OutputFolder : ExtractFilePath(planPath);
  }

  // "[Y/n] ", or "[Y/n/all/none] " while more than one plan is left: all and none answer this
  // question and every later one.
  TOverwriteAnswer ConfirmOverwrite(const std::string& question, bool offerAll) override {
    if (Options.Force) return TOverwriteAnswer::Yes;
    if (!Interactive) return TOverwriteAnswer::No;
    const std::string prompt =
        EscapeControlBytes(question) + (offerAll ? "? [Y/n/all/none] " : "? [Y/n] ");
    for (;;) {
      std::fputs(prompt.c_str(), stderr);
      std::string answer;
      int c;
      while ((c = std::getchar()) != EOF && c != '\n') answer += static_cast<char>(c);
      if (c == EOF && answer.empty()) {
        std::fputc('\n', stderr);
        return TOverwriteAnswer::No;  // end of input answers No, as Escape does in the window
      }
      if (!answer.empty() && answer.back() == '\r') answer.pop_back();
      if (answer.empty() || answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes")
        return TOverwriteAnswer::Yes;
      if (answer == "n" || answer == "N" || answer == "no" || answer == "No")
        return TOverwriteAnswer::No;
      if (offerAll && (answer == "all" || answer == "All")) return TOverwriteAnswer::YesToAll;
      if (offerAll && (answer == "none" || answer == "None")) return TOverwriteAnswer::NoToAll;
    }
  }

  // Each plan that was not written has its own line on standard error instead.
  void ShowFinished(const std::string&, const std::string&) override {}

 private:
  const TOptions& Options;
  const bool Interactive;
};

int ConvertFiles(const TOptions& options) {
  std::vector<std::string> errors;
  // An argument that names nothing is a mistake, typed or left by a pattern that matched nothing.
  std::vector<bool> missing;
  const std::vector<std::string> paths = ExpandFileArguments(options.Files, errors, missing);
  for (const std::string& error : errors) PrintLine(error);
  TCommandLineUser user(options, StdinIsTerminal());
  TNavData navData = NavDataFor(options.NavData, kNameNavData);
  if (options.Explain) navData.Explain = PrintLine;
  std::vector<TBatchInput> inputs;
  for (const std::string& path : paths) inputs.push_back({path, false});
  for (const std::string& text : options.Routes) inputs.push_back({text, true});
  const std::vector<TEntryReport> reports = ConvertBatch(inputs, user, &navData);
  int status = errors.empty() ? kExitDone : kExitNotWritten;
  bool anyPlan = false;
  for (const TEntryReport& report : reports) {
    if (report.Input < missing.size() && missing[report.Input]) {
      PrintLine((report.Path.empty() ? "\"\"" : report.Path) + ": no such file");
      status = kExitNotWritten;
      continue;
    }
    anyPlan = anyPlan || report.Outcome != TEntryOutcome::NotAPlan;
    switch (report.Outcome) {
      case TEntryOutcome::NotAPlan:
        PrintLine(report.Path + ": not a flight plan (" + kPlanExtensions + "), skipped");
        break;
      case TEntryOutcome::Failed:
        PrintLine(ReportName(report, true) + ": " + report.Reason);
        status = kExitNotWritten;
        break;
      case TEntryOutcome::Kept:
        if (user.KeepsUnasked()) {
          PrintLine(ReportName(report, true) + ": route file exists (use -f to replace it)");
          status = kExitNotWritten;
        }
        break;
      case TEntryOutcome::Written:
        break;
    }
  }
  return anyPlan ? status : kExitNotWritten;
}

// Why a stream call failed: errno, cleared just before the call, when the call set it (the C
// library need not); otherwise the plain fallback rather than a stale, unrelated reason.
std::string StreamReason(bool writing, const char* fallback) {
  return errno != 0 ? ErrorReason(errno, writing) : fallback;
}

// "-": the plan's bytes from standard input, the route's bytes to standard output, nothing else.
int ConvertStandardStreams(const TOptions& options) {
  UseBinaryStdio();
  TLineList route;
  std::string reason;
  try {
    // Sized at once when standard input is a file, read in parts otherwise, as a plan file is
    // read: only up to the end of the plan's text, so that a stream of zeros ends it at once, and
    // never more than a plan may hold.
    std::size_t size = kUnknownSize;
    const long at = std::ftell(stdin);
    if (at >= 0 && std::fseek(stdin, 0, SEEK_END) == 0) {
      const long end = std::ftell(stdin);
      if (std::fseek(stdin, at, SEEK_SET) == 0 && end >= at)
        size = static_cast<std::size_t>(end - at);
    }
    if (size != kUnknownSize) PrepareMemoryForPlan(size);
    std::string readFailure;  // the line for a failed read, told apart from a plan too large
    std::string bytes;
    try {
      bytes = ReadPlanBytes("standard input", size, [&readFailure](char* buffer, std::size_t ask) {
        errno = 0;
        const std::size_t got = std::fread(buffer, 1, ask, stdin);
        if (got == 0 && std::ferror(stdin)) {
          // A folder given as standard input ("< /tmp") reads as the error EISDIR.
          readFailure = errno == EISDIR
                            ? "standard input is a folder"
                            : "standard input: cannot read: " + StreamReason(false, "read error");
          throw EFileError(readFailure);
        }
        return got;
      });
    } catch (const EFileError&) {
      if (readFailure.empty()) throw;
      PrintLine(readFailure);
      return kExitNotWritten;
    }
    TNavData navData = NavDataFor(options.NavData, kNameNavData);
    if (options.Explain)
      navData.Explain = [](const std::string& line) { PrintLine("standard input: " + line); };
    if (IsRouteString(bytes))
      ConvertRouteString(bytes, route, navData);
    else
      reason = ConvertOrWhyNot(std::move(bytes), route, &navData);
  } catch (const EFileError& e) {
    reason = e.Reason();
  } catch (const EError& e) {
    reason = e.what();
  } catch (const std::exception& e) {
    if (!OutOfMemory(e)) throw;
    reason = "not enough memory";
  }
  if (!reason.empty()) {
    PrintLine("standard input: " + reason);
    return kExitNotWritten;
  }
  errno = 0;
  const bool written = route.WriteText([](const char* data, std::size_t size) {
    return std::fwrite(data, 1, size, stdout) == size;
  });
  if (!written || std::fflush(stdout) != 0) {
    PrintLine("standard output: cannot write: " + StreamReason(true, "write error"));
    return kExitNotWritten;
  }
  return kExitDone;
}

int Run(int argc, char** argv) {
  TOptions options;
  const std::string error = ParseArguments(argc, argv, options);
  if (!error.empty()) {
    std::fprintf(stderr, "skarvel-convert: %s\n%s", error.c_str(), kUsage);
    return kExitUsage;
  }
  if (options.Help) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return kExitDone;
  }
  if (options.Version) {
    std::puts("skarvel-convert " SKARVEL_FILE_VERSION);
    return kExitDone;
  }
  if (!options.NavData.empty()) {
    const std::string problem = NavDataPathProblem(options.NavData);
    if (!problem.empty()) {
      PrintLine("skarvel-convert: --navdata " + options.NavData + ": " + problem);
      return kExitUsage;
    }
  }
  if (options.Files.size() == 1 && options.Files[0] == "-") return ConvertStandardStreams(options);
  return ConvertFiles(options);
}

}  // namespace
}  // namespace skarvel

int main(int argc, char** argv) {
  try {
    return skarvel::Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skarvel-convert: %s\n",
                 skarvel::OutOfMemory(e) ? "not enough memory" : e.what());
    return skarvel::kExitNotWritten;
  }
}
