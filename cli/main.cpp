// skarvel-convert: converts flight plans into route files from the command line.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/batch.h"
#include "cli/arguments.h"
#include "cli/console.h"
#include "core/linelist.h"
#include "platform/filenames.h"
#include "platform/files.h"
#include "skarvel_version.h"

namespace skarvel {
namespace {

const char kUsage[] =
    "usage: skarvel-convert [-o DIR] [-f | --force] FILE...\n"
    "       skarvel-convert -        plan on standard input, route text on standard output\n"
    "       skarvel-convert --help | --version\n";

const char kHelp[] =
    "\n"
    "Converts flight plans into route files (.rte), one route file per plan, named after the\n"
    "plan with the extension .rte. Plans: .pln (key=value or XML: FS2004, FSX, Prepar3D, MSFS),\n"
    ".lnmpln (Little Navmap), .fms (X-Plane) and .fpl (Garmin); the format is told by the\n"
    "plan's content.\n"
    "\n"
    "  -o DIR       write the route files into DIR (default: each plan's own folder)\n"
    "  -f, --force  replace existing route files without asking\n"
    "  -            read one plan from standard input and write its route to standard output\n"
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
    "written, a FILE names nothing or no FILE is a plan, 2 for a usage error.\n";

enum TExit { kExitDone = 0, kExitNotWritten = 1, kExitUsage = 2 };

struct TOptions {
  bool HasOutputFolder = false;
  std::string OutputFolder;
  bool Force = false;
  bool Help = false;
  bool Version = false;
  std::vector<std::string> Files;
};

// False with a one-line reason on a usage error.
bool ParseArguments(int argc, char** argv, TOptions& options, std::string& error) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnd || arg == "-" || arg.empty() || arg[0] != '-') {
      options.Files.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "-o") {
      if (++i == argc) {
        error = "-o needs a folder";
        return false;
      }
      options.HasOutputFolder = true;
      options.OutputFolder = argv[i];
    } else if (arg == "-f" || arg == "--force") {
      options.Force = true;
    } else if (arg == "--help") {
      options.Help = true;
    } else if (arg == "--version") {
      options.Version = true;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  if (options.Help || options.Version) return true;
  if (options.Files.empty()) {
    error = "no FILE given";
    return false;
  }
  for (const std::string& file : options.Files) {
    if (file == "-" && (options.Files.size() > 1 || options.HasOutputFolder)) {
      error = "- reads one plan from standard input and takes no other FILE and no -o";
      return false;
    }
  }
  return true;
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
  const std::vector<TEntryReport> reports = ConvertDroppedFiles(paths, user);
  int status = errors.empty() ? kExitDone : kExitNotWritten;
  bool anyPlan = false;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const TEntryReport& report = reports[i];
    if (missing[i]) {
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
        PrintLine(report.Path + ": " + report.Reason);
        status = kExitNotWritten;
        break;
      case TEntryOutcome::Kept:
        if (user.KeepsUnasked()) {
          PrintLine(report.Path + ": route file exists (use -f to replace it)");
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
std::string StreamReason(const char* fallback) {
  return errno != 0 ? std::strerror(errno) : fallback;
}

// "-": the plan's bytes from standard input, the route's bytes to standard output, nothing else.
int ConvertStandardStreams() {
  UseBinaryStdio();
  TLineList route;
  std::string reason;
  try {
    // Read straight into the plan's string, as a plan file is read: room for the whole text when
    // standard input is a file, within reason; only up to the end of the plan's text, so that a
    // stream of zeros ends it at once; and never more than a plan may hold.
    constexpr std::size_t kChunk = 65536, kMostAsked = std::size_t{1} << 20,
                          kMostReserved = std::size_t{64} << 20;
    std::size_t size = 0;
    const long at = std::ftell(stdin);
    if (at >= 0 && std::fseek(stdin, 0, SEEK_END) == 0) {
      const long end = std::ftell(stdin);
      if (std::fseek(stdin, at, SEEK_SET) == 0 && end > at) size = static_cast<std::size_t>(end - at);
    }
    std::string bytes;
    bytes.reserve(std::min(size + 1, kMostReserved));
    bool ended = false;
    errno = 0;
    for (;;) {
      const std::size_t used = bytes.size();
      // One byte more than is left of a file, so that its end needs no read of its own.
      const std::size_t ask =
          PlanReadRoom(bytes, used, used <= size ? std::min(size + 1 - used, kMostAsked) : kChunk);
      const std::size_t got = std::fread(&bytes[used], 1, ask, stdin);
      bytes.resize(used + got);
      if (got > 0 && (ended = CutPlanText(bytes, used, false))) break;
      if (got < ask) break;  // fread gives less only at the end or on an error
      CheckPlanSize(bytes, "standard input");
    }
    if (!ended && std::ferror(stdin)) {
      // A folder given as standard input ("< /tmp") reads as the error EISDIR.
      PrintLine(errno == EISDIR ? "standard input is a folder"
                                : "standard input: cannot read: " + StreamReason("read error"));
      return kExitNotWritten;
    }
    if (!ended && !CutPlanText(bytes, 0, true)) CheckPlanSize(bytes, "standard input");
    // Room for the route's block text: the conversion's first estimate (about each waypoint's
    // value and 32 bytes more) stays below three times the plan's bytes. Only the pages the text
    // reaches are ever touched.
    std::string blockRoom;
    blockRoom.reserve(3 * bytes.size() + 4096);
    reason = RouteFromPlanBytes(std::move(bytes), route, std::move(blockRoom));
  } catch (const std::bad_alloc&) {
    reason = "not enough memory";
  } catch (const std::length_error&) {  // past max_size: a 32-bit program's 2 GB string
    reason = "not enough memory";
  } catch (const EFileError& e) {
    reason = e.Reason();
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
    PrintLine("standard output: cannot write: " + StreamReason("write error"));
    return kExitNotWritten;
  }
  return kExitDone;
}

int Run(int argc, char** argv) {
  TOptions options;
  std::string error;
  if (!ParseArguments(argc, argv, options, error)) {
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
  if (options.Files.size() == 1 && options.Files[0] == "-") return ConvertStandardStreams();
  return ConvertFiles(options);
}

}  // namespace
}  // namespace skarvel

int main(int argc, char** argv) {
  try {
    return skarvel::Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("skarvel-convert: not enough memory\n", stderr);
    return skarvel::kExitNotWritten;
  } catch (const std::length_error&) {  // its text is the library's, not for a user
    std::fputs("skarvel-convert: not enough memory\n", stderr);
    return skarvel::kExitNotWritten;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skarvel-convert: %s\n", e.what());
    return skarvel::kExitNotWritten;
  }
}
