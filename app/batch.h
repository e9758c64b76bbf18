// Batch conversion of dropped files: the per-file loop shared by the window and the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skarvel {

// What a batch asks of the person who started it.
class TBatchUser {
 public:
  virtual ~TBatchUser() = default;
  // The output folder text for the plan at planPath; read anew for every plan.
  virtual std::string OutputFolder(const std::string& planPath) = 0;
  // The overwrite question ("Overwrite exisiting file "<path>""); true only for Yes.
  virtual bool ConfirmOverwrite(const std::string& question) = 0;
  // The final message of every batch: "Finished!", then a line per plan that failed.
  virtual void ShowFinished(const std::string& message) = 0;
};

enum class TEntryOutcome { NotAPlan, Written, Kept, Failed };

struct TEntryReport {
  std::string Path;
  TEntryOutcome Outcome;
  std::string Reason;  // for Failed: short, for a user ("fewer than two waypoints")
};

// Converts every plan among paths, in order, into a route file; shows the final message.
std::vector<TEntryReport> ConvertDroppedFiles(const std::vector<std::string>& paths,
                                              TBatchUser& user);

// Name without its extension: "a.b.pln" gives "a.b"; a name with no "." before the last
// backslash is returned unchanged.
std::string StripExtension(std::string_view name);

}  // namespace skarvel
