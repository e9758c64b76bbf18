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

// What a batch converts: a file by its path, or a route string given as text.
struct TBatchInput {
  std::string PathOrText;
  bool IsText = false;
};

struct TEntryReport {
  std::string Path;  // the file; empty for a route string given as text
  TEntryOutcome Outcome;
  std::string Reason;  // for Failed: short, for a user ("fewer than two waypoints")
  // Which part of the input: "route EDDFLOWW1" of a company-route file; for a text, "route "
  // and the text (shortened); empty for the rest.
  std::string Part;
  std::size_t Input;   // the input it comes from
};

// How a report's line starts: the file (its name alone unless wholePath), "companyroutes.xml:
// route EDDFLOWW1", or for a text "route EDDF DCT LOWW".
std::string ReportName(const TEntryReport& report, bool wholePath);

// Converts every input in order into route files and shows the final message. The window's
// dropped files and texts and the command line's files and routes all go through here.
// Files: plans (IsPlanFileName) are named after the plan; a .txt file holds one route string and
// is named after the file; an .xml file whose root is companyroutes gives a route file per route,
// named after the route. A text is a route string, named after its airports (RouteStringName).
// Returns one report per input, one per route of a company-route file, in order. navData places
// the points a plan saves without position and every point of a route string; it is opened only
// when one needs it, once for the whole batch.
std::vector<TEntryReport> ConvertBatch(const std::vector<TBatchInput>& inputs, TBatchUser& user,
                                       TNavData* navData = nullptr);
std::vector<TEntryReport> ConvertPlanFiles(const std::vector<std::string>& paths, TBatchUser& user,
                                           TNavData* navData = nullptr);
std::vector<TEntryReport> ConvertRouteTexts(const std::vector<std::string>& texts,
                                            TBatchUser& user, TNavData* navData = nullptr);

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
