// Batch conversion of dropped files: every plan among the paths becomes a route file.
#include "app/batch.h"

#include <exception>
#include <map>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/errors.h"
#include "core/plan.h"
#include "core/text.h"
#include "platform/filenames.h"
#include "platform/files.h"

namespace skarvel {

namespace {

// The folder text as given, with a separator added when it lacks one: "C:\Out" and ROUTE.pln
// must not give C:\OutROUTE.rte. The empty text stays empty, for the current folder.
std::string WithFinalSeparator(std::string folder) {
  if (!folder.empty() && !IsPathSeparator(folder.back())) folder += kFolderSeparator;
  return folder;
}

// Why one plan yielded no route file, in the words of the error that stopped it. A request for
// more than the address space holds (a string past its max_size, as a 32-bit program meets at
// 2 GB) is memory running out too, not a message of the C++ library's.
std::string ReasonOf(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr ||
      dynamic_cast<const std::length_error*>(&e) != nullptr)
    return "not enough memory";
  return e.what();
}

// "Finished!", then up to kFinishedLines failure lines and a count of the rest; details gets
// every failure line when some were left out.
void FinishedMessage(const std::vector<TEntryReport>& reports, std::string& message,
                     std::string& details) {
  message = "Finished!";
  details.clear();
  std::string all;
  std::size_t failures = 0;
  for (const TEntryReport& report : reports) {
    if (report.Outcome != TEntryOutcome::Failed) continue;
    const std::string line =
        EscapeControlBytes(ExtractFileName(report.Path) + ": " + report.Reason);
    if (failures < kFinishedLines) message += (failures == 0 ? "\n\n" : "\n") + line;
    all += (failures == 0 ? "" : "\n") + line;
    ++failures;
  }
  if (failures > kFinishedLines) {
    message += "\n... and " + std::to_string(failures - kFinishedLines) + " more";
    details = std::move(all);
  }
}

}  // namespace

std::string RouteFromPlanBytes(std::string bytes, TLineList& route, std::string blockRoom) {
  route.Clear();  // nothing of one plan's route may reach the next file
  try {
    if (!ConvertPlanBytes(std::move(bytes), route, std::move(blockRoom)))
      return "fewer than two waypoints";
  } catch (const EOverflow& e) {
    return e.what();
  } catch (const EInvalidOp& e) {
    return e.what();
  } catch (const EPlanError& e) {
    return e.what();
  }
  return {};
}

std::vector<TEntryReport> ConvertDroppedFiles(const std::vector<std::string>& paths,
                                              TBatchUser& user) {
  TLineList route;
  std::vector<TEntryReport> reports;
  reports.reserve(paths.size());
  std::size_t plansLeft = 0;
  for (const std::string& path : paths) plansLeft += IsPlanFileName(path) ? 1 : 0;
  // Set by Yes to All or No to All: the answer to every later question.
  bool answeredAll = false;
  TOverwriteAnswer answerToAll = TOverwriteAnswer::No;
  // Route files written by this batch, by file identity, with the plan each came from. A file
  // waiting in the group to be replaced counts as written.
  std::map<std::string, std::string> written;
  // Replacements go to the disk in groups; the question is asked before a file joins one.
  TReplaceGroup replacements;
  struct TGrouped {
    std::size_t Report;
    std::string Output, Identity;  // the identity of the file it replaces
  };
  std::vector<TGrouped> grouped;  // the files in the group, in order
  const auto commit = [&] {
    const std::vector<std::string> errors = replacements.Commit();
    for (std::size_t i = 0; i < grouped.size(); ++i) {
      TEntryReport& report = reports[grouped[i].Report];
      report.Outcome = errors[i].empty() ? TEntryOutcome::Written : TEntryOutcome::Failed;
      report.Reason = errors[i];
      // A replaced file is a new file, of a new identity.
      written.erase(grouped[i].Identity);
      if (errors[i].empty()) written.emplace(FileIdentity(grouped[i].Output), report.Path);
    }
    grouped.clear();
  };
  for (const std::string& path : paths) {
    TEntryReport& report = reports.emplace_back(TEntryReport{path, TEntryOutcome::Failed, {}});
    if (!IsPlanFileName(path)) {
      report.Outcome = TEntryOutcome::NotAPlan;
      continue;
    }
    const bool offerAll = plansLeft-- > 1;
    // Whatever goes wrong with one plan stays with that plan; the batch goes on.
    try {
      std::string bytes;
      try {
        bytes = ReadPlanFile(path);
      } catch (const EFileError& e) {
        report.Reason = e.Reason();  // the plan's name leads its line already
        continue;
      }
      report.Reason = RouteFromPlanBytes(std::move(bytes), route);
      if (!report.Reason.empty()) continue;
      const std::string output = WithFinalSeparator(user.OutputFolder(path)) +
                                 StripExtension(ExtractFileName(path)) + ".rte";
      // A second plan of one name would silently take the place of the first one's route.
      const std::string identity = FileIdentity(output);
      const auto earlier = written.find(identity);
      if (!identity.empty() && earlier != written.end()) {
        report.Reason = ExtractFileName(output) + " was already written from " + earlier->second +
                        " in this batch";
        continue;
      }
      // A new file never replaces one that appeared meanwhile: where the name looked free, the
      // create itself tells whether something stands there (a link to nothing, or a file that
      // appeared since), and then it is asked about.
      std::string created;
      if (identity.empty() && CreateNewFileWithLines(route, output, &created)) {
        report.Outcome = TEntryOutcome::Written;
        written.emplace(created.empty() ? FileIdentity(output) : created, path);
        continue;
      }
      RouteFileExists(output);  // a folder, or a link to one, fails here before any question
      TOverwriteAnswer answer = answerToAll;
      if (!answeredAll) {
        // "exisiting" is the question's established wording, misspelling included: do not
        // correct it.
        answer = user.ConfirmOverwrite("Overwrite exisiting file \"" + output + "\"", offerAll);
        if (answer == TOverwriteAnswer::YesToAll || answer == TOverwriteAnswer::NoToAll) {
          answeredAll = true;
          answerToAll = answer;
        }
      }
      if (answer == TOverwriteAnswer::No || answer == TOverwriteAnswer::NoToAll) {
        report.Outcome = TEntryOutcome::Kept;
        continue;
      }
      replacements.Add(route, output);
      const std::string replaced = FileIdentity(output);
      grouped.push_back({reports.size() - 1, output, replaced});
      written.emplace(replaced, path);
      if (replacements.Full()) commit();
    } catch (const std::exception& e) {
      report.Reason = ReasonOf(e);
    } catch (...) {
      report.Reason = "unexpected error";
    }
  }
  commit();
  std::string message, details;
  FinishedMessage(reports, message, details);
  user.ShowFinished(message, details);
  return reports;
}

std::string EscapeControlBytes(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) {
      escaped += c;
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\t') {
      escaped += "\\t";
    } else {
      escaped += "\\x";
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    }
  }
  return escaped;
}

}  // namespace skarvel
