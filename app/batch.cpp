// Batch conversion of dropped files: every plan among the paths becomes a route file.
#include "app/batch.h"

#include <map>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/errors.h"
#include "core/plan.h"
#include "platform/filenames.h"
#include "platform/files.h"

namespace skarvel {

namespace {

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

// One batch's way from plans to route files. Each plan goes down once: read, convert, one look
// at its route file's name, then a new file or, after the question, a replacement joins the
// group that puts them on the disk together. The decisions about what stands at the name (a
// folder fails, a file or a link is asked about, a name written earlier in the batch fails) are
// all made here; platform/files.h only looks and writes.
class TBatch {
 public:
  TBatch(TBatchUser& user, std::vector<TEntryReport>& reports, TNavData* navData)
      : User(user), Reports(reports), NavData(navData) {}

  // Converts the plan of Reports[index] and writes or groups its route file; the report tells
  // the outcome, or the group's commit does later. offerAll: see TBatchUser::ConfirmOverwrite.
  void Take(std::size_t index, bool offerAll) {
    TEntryReport& report = Reports[index];
    std::string bytes;
    try {
      bytes = ReadPlanFile(report.Path);
    } catch (const EFileError& e) {
      report.Reason = e.Reason();  // the plan's name leads its line already
      return;
    }
    report.Reason = ConvertOrWhyNot(std::move(bytes), Route, NavData);
    if (!report.Reason.empty()) return;
    const std::string output = WithFinalSeparator(User.OutputFolder(report.Path)) +
                               StripExtension(ExtractFileName(report.Path)) + ".rte";
    const TRouteFileLook look = LookAtRouteFile(output);
    if (!MayWrite(look, output, report)) return;
    if (look.Kind != TRouteFileLook::Nothing && !MayReplace(output, offerAll)) {
      report.Outcome = TEntryOutcome::Kept;
      return;
    }
    std::string identity;
    if (look.Kind == TRouteFileLook::Nothing)
      Files.Create(Route, output, &identity);
    else
      Files.Replace(Route, output, &identity);
    // A file waiting in the group counts as written, under the identity of what it replaces
    // (for a new file, its name) and the one it will have.
    Grouped.push_back({index, output, look.Identity, identity});
    Remember(look.Identity, report.Path);
    Remember(identity, report.Path);
    if (Files.Full()) Commit(offerAll);
  }

  // Puts the files of the group in place and tells their plans' reports. morePlans: whether
  // plans of the batch follow (for the question about a name taken meanwhile).
  void Commit(bool morePlans) {
    // A file another program wrote at a new file's name since the look is asked about as if the
    // look had found it.
    const auto mayReplace = [&](std::size_t file, bool moreAsked) {
      TEntryReport& report = Reports[Grouped[file].Report];
      const std::string& output = Grouped[file].Output;
      const TRouteFileLook look = LookAtRouteFile(output);
      if (!MayWrite(look, output, report)) throw EError(report.Reason);
      return look.Kind == TRouteFileLook::Nothing || MayReplace(output, moreAsked || morePlans);
    };
    const std::vector<TWriteGroup::TOutcome> outcomes = Files.Commit(mayReplace);
    for (std::size_t i = 0; i < Grouped.size(); ++i) {
      TEntryReport& report = Reports[Grouped[i].Report];
      const TWriteGroup::TOutcome& outcome = outcomes[i];
      report.Outcome = outcome.Kept            ? TEntryOutcome::Kept
                       : outcome.Error.empty() ? TEntryOutcome::Written
                                               : TEntryOutcome::Failed;
      report.Reason = outcome.Error;
      // A replaced file is a new file, of a new identity; a new one is known by its own now.
      Written.erase(Grouped[i].Replaced);
      if (report.Outcome != TEntryOutcome::Written) Written.erase(Grouped[i].Identity);
    }
    Grouped.clear();
  }

 private:
  // Whether what stands at output may be written at all: a folder or a special file fails the
  // plan (thrown), as does a file this batch wrote already (false, the reason in report).
  bool MayWrite(const TRouteFileLook& look, const std::string& output, TEntryReport& report) {
    if (look.Kind == TRouteFileLook::Folder)
      throw EFileError("write", output, FaultText(TFileFault::FolderAtName));
    if (look.Kind == TRouteFileLook::Special)
      throw EFileError("write", output, FaultText(TFileFault::NotRegular));
    // A second plan of one name would silently take the place of the first one's route.
    const auto earlier = Written.find(look.Identity);
    if (look.Identity.empty() || earlier == Written.end()) return true;
    report.Reason =
        ExtractFileName(output) + " was already written from " + earlier->second + " in this batch";
    return false;
  }

  void Remember(const std::string& identity, const std::string& plan) {
    if (!identity.empty()) Written.emplace(identity, plan);
  }

  // The overwrite question, or the answer given for all.
  bool MayReplace(const std::string& output, bool offerAll) {
    TOverwriteAnswer answer = AnswerToAll;
    if (!AnsweredAll) {
      // "exisiting" is the question's established wording, misspelling included: do not
      // correct it.
      answer = User.ConfirmOverwrite("Overwrite exisiting file \"" + output + "\"", offerAll);
      if (answer == TOverwriteAnswer::YesToAll || answer == TOverwriteAnswer::NoToAll) {
        AnsweredAll = true;
        AnswerToAll = answer;
      }
    }
    return answer == TOverwriteAnswer::Yes || answer == TOverwriteAnswer::YesToAll;
  }

  TBatchUser& User;
  std::vector<TEntryReport>& Reports;
  TNavData* NavData;
  TLineList Route;
  // Set by Yes to All or No to All: the answer to every later question.
  bool AnsweredAll = false;
  TOverwriteAnswer AnswerToAll = TOverwriteAnswer::No;
  // Route files written by this batch, by file identity, with the plan each came from.
  std::map<std::string, std::string> Written;
  // Route files go to the disk in groups; the question is asked before a file joins one.
  TWriteGroup Files;
  struct TGrouped {
    std::size_t Report;
    std::string Output;
    std::string Replaced, Identity;  // the identity of what it replaces or its name, and its own
  };
  std::vector<TGrouped> Grouped;  // the files in the group, in order
};

}  // namespace

std::string ConvertOrWhyNot(std::string bytes, TLineList& route, TNavData* navData) {
  route.Clear();  // nothing of one plan's route may reach the next file
  try {
    ConvertPlanBytes(std::move(bytes), route, navData);
  } catch (const EError& e) {
    return e.what();
  }
  return {};
}

std::vector<TEntryReport> ConvertPlanFiles(const std::vector<std::string>& paths, TBatchUser& user,
                                           TNavData* navData) {
  std::vector<TEntryReport> reports;
  reports.reserve(paths.size());
  std::size_t plansLeft = 0;
  for (const std::string& path : paths) plansLeft += IsPlanFileName(path) ? 1 : 0;
  TBatch batch(user, reports, navData);
  for (const std::string& path : paths) {
    TEntryReport& report = reports.emplace_back(TEntryReport{path, TEntryOutcome::Failed, {}});
    if (!IsPlanFileName(path)) {
      report.Outcome = TEntryOutcome::NotAPlan;
      continue;
    }
    const bool offerAll = plansLeft-- > 1;
    // Whatever goes wrong with one plan stays with that plan; the batch goes on.
    try {
      batch.Take(reports.size() - 1, offerAll);
    } catch (const std::exception& e) {
      report.Reason = OutOfMemory(e) ? "not enough memory" : e.what();
    } catch (...) {
      report.Reason = "unexpected error";
    }
  }
  batch.Commit(false);
  std::string message, details;
  FinishedMessage(reports, message, details);
  user.ShowFinished(message, details);
  return reports;
}

bool OutOfMemory(const std::exception& e) {
  return dynamic_cast<const std::bad_alloc*>(&e) != nullptr ||
         dynamic_cast<const std::length_error*>(&e) != nullptr;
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
