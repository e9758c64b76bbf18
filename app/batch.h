// Batch conversion of dropped files: the per-file loop shared by the window and the command line.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/linelist.h"
#include "core/navdata.h"

namespace skarvel {

// An answer to the overwrite question. The two "to all" answers stand for every later question
// of the same batch as well.
enum class TOverwriteAnswer { Yes, No, YesToAll, NoToAll };

// What a batch asks of the person who started it.
class TBatchUser {
 public:
  virtual ~TBatchUser() = default;
  // The output folder text for the plan at planPath; read anew for every plan. A text that
  // does not end in a separator gets kFolderSeparator; the empty text means the current folder.
  virtual std::string OutputFolder(const std::string& planPath) = 0;
  // The overwrite question ("Overwrite exisiting file "<path>"", misspelt on purpose). Asked at
  // most once per plan, only for plans that converted; No gives the plan the outcome Kept. offerAll
  // is true while more than one plan of the batch is left (this one included): then Yes to All and
  // No to All may be answered too, and no later plan of the batch is asked.
  virtual TOverwriteAnswer ConfirmOverwrite(const std::string& question, bool offerAll) = 0;
  // The final message of every batch: "Finished!", then a line per plan that failed, at most
  // kFinishedLines of them and then "... and N more". details is empty, or every failure line
  // when the message could not hold them all.
  virtual void ShowFinished(const std::string& message, const std::string& details) = 0;
};

// The most failure lines the final message lists; the rest are counted.
constexpr std::size_t kFinishedLines = 20;

enum class TEntryOutcome { NotAPlan, Written, Kept, Failed };

struct TEntryReport {
  std::string Path;
  TEntryOutcome Outcome;
  std::string Reason;  // for Failed: short, for a user ("fewer than two waypoints")
};

// Converts every plan among paths, in order, into a route file; shows the final message. The
// window's dropped files and the command line's files both go through here.
// Returns one report per path, in the same order. navData places the points a plan saves without
// position; it is opened only when a plan needs it, once for the whole batch.
std::vector<TEntryReport> ConvertPlanFiles(const std::vector<std::string>& paths, TBatchUser& user,
                                           TNavData* navData = nullptr);

// True for memory running out, told to users as "not enough memory": a request for more than the
// address space holds (a string past its max_size, as a 32-bit program meets at 2 GB) too, whose
// message is the C++ library's.
bool OutOfMemory(const std::exception& e);

// The text with its control bytes (below 32, and 127) shown as escapes: "\n", "\r", "\t",
// otherwise "\x1b": a name holding a line break must not split the line it is shown in.
std::string EscapeControlBytes(std::string_view text);

// Empties route and converts a plan's bytes (either format) into it. Returns the empty text when
// route holds a complete route file, otherwise why it does not ("fewer than two waypoints", a
// number out of range, what is wrong with an XML plan): it never throws an EError.
// navData: see ConvertPlanFiles.
std::string ConvertOrWhyNot(std::string bytes, TLineList& route, TNavData* navData = nullptr);

}  // namespace skarvel
