// Batch conversion of dropped files: every plan among the paths becomes a route file.
#include "app/batch.h"

#include <cstring>
#include <exception>
#include <new>
#include <utility>

#include "core/errors.h"
#include "core/plan.h"
#include "core/text.h"
#include "platform/files.h"

namespace skarvel {

namespace {

bool IsSeparator(char c) { return c != '\0' && std::strchr(kPathSeparators, c) != nullptr; }

std::size_t LastSeparator(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return i - 1;
  return std::string_view::npos;
}

// The folder text as given, with a separator added when it lacks one: "C:\Out" and ROUTE.pln
// must not give C:\OutROUTE.rte. The empty text stays empty, for the current folder.
std::string WithFinalSeparator(std::string folder) {
  if (!folder.empty() && !IsSeparator(folder.back())) folder += kFolderSeparator;
  return folder;
}

// Why one plan yielded no route file, in the words of the error that stopped it.
std::string ReasonOf(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return "not enough memory";
  return e.what();
}

std::string FinishedMessage(const std::vector<TEntryReport>& reports) {
  std::string message = "Finished!";
  bool first = true;
  for (const TEntryReport& report : reports) {
    if (report.Outcome != TEntryOutcome::Failed) continue;
    message += first ? "\n\n" : "\n";
    message += ExtractFileName(report.Path) + ": " + report.Reason;
    first = false;
  }
  return message;
}

}  // namespace

std::string RouteFromPlanBytes(std::string bytes, TLineList& route) {
  route.Clear();  // nothing of one plan's route may reach the next file
  try {
    if (!ConvertPlanBytes(std::move(bytes), route)) return "fewer than two waypoints";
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
  // Replacements go to the disk in groups; the question is asked before a file joins one.
  TReplaceGroup replacements;
  std::vector<std::size_t> grouped;  // the reports of the files in the group, in order
  const auto commit = [&] {
    const std::vector<std::string> errors = replacements.Commit();
    for (std::size_t i = 0; i < grouped.size(); ++i) {
      TEntryReport& report = reports[grouped[i]];
      report.Outcome = errors[i].empty() ? TEntryOutcome::Written : TEntryOutcome::Failed;
      report.Reason = errors[i];
    }
    grouped.clear();
  };
  for (const std::string& path : paths) {
    TEntryReport& report = reports.emplace_back(TEntryReport{path, TEntryOutcome::Failed, {}});
    // The extension test is exact after upper-casing: ".plnx" and folders named "x.pln/" fail it.
    if (UpperCase(ExtractFileExt(path)) != ".PLN") {
      report.Outcome = TEntryOutcome::NotAPlan;
      continue;
    }
    // Whatever goes wrong with one plan stays with that plan; the batch goes on.
    try {
      report.Reason = RouteFromPlanBytes(ReadPlanFile(path), route);
      if (!report.Reason.empty()) continue;
      const std::string output = WithFinalSeparator(user.OutputFolder(path)) +
                                 StripExtension(ExtractFileName(path)) + ".rte";
      // A new file never replaces one that appeared since the test: then it is asked about.
      if (!RouteFileExists(output) && CreateNewFileWithLines(route, output)) {
        report.Outcome = TEntryOutcome::Written;
        continue;
      }
      if (!user.ConfirmOverwrite("Overwrite exisiting file \"" + output + "\"")) {
        report.Outcome = TEntryOutcome::Kept;
        continue;
      }
      replacements.Add(route, output);
      grouped.push_back(reports.size() - 1);
      if (replacements.Full()) commit();
    } catch (const std::exception& e) {
      report.Reason = ReasonOf(e);
    } catch (...) {
      report.Reason = "unexpected error";
    }
  }
  commit();
  user.ShowFinished(FinishedMessage(reports));
  return reports;
}

std::string StripExtension(std::string_view name) {
  for (std::size_t i = name.size(); i > 0; --i) {
    const char c = name[i - 1];
    if (c == '.') return std::string(name.substr(0, i - 1));
    // The backslash ends the scan on every platform, so "old.d\route" stays whole; "/" does
    // only where it is the folder separator. ":" never does.
    if (c == '\\' || c == kFolderSeparator) break;
  }
  return std::string(name);
}

std::string ExtractFilePath(std::string_view path) {
  const std::size_t at = LastSeparator(path);
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string ExtractFileName(std::string_view path) {
  const std::size_t at = LastSeparator(path);
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string ExtractFileExt(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::size_t at = LastSeparator(path);
  if (at != std::string_view::npos && at > dot) return {};
  return std::string(path.substr(dot));
}

}  // namespace skarvel
