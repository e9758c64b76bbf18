// Batch conversion of dropped files: every plan among the paths becomes a route file.
#include "app/batch.h"

#include <map>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/errors.h"
#include "core/plan.h"
#include "core/routestring.h"
#include "core/text.h"
#include "core/xmltext.h"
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
    const std::string line = EscapeControlBytes(ReportName(report, false) + ": " + report.Reason);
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
  // units: how many route files the inputs may give, as far as is known before reading them.
  TBatch(TBatchUser& user, std::vector<TEntryReport>& reports, TNavData* navData,
         std::size_t units)
      : User(user), Reports(reports), NavData(navData), Left(units) {
    if (NavData) Explain = NavData->Explain;
  }

  // Converts the input and writes or groups its route files; the reports tell the outcomes, or
  // the group's commit does later.
  void Take(const TBatchInput& input, std::size_t number) {
    if (input.IsText) {
      const std::size_t index =
          Add({"", TEntryOutcome::Failed, {}, "route " + Shown(TrimView(input.PathOrText)), number});
      return Unit(index, [&] {
        ConvertRoute(input.PathOrText, RouteStringName(input.PathOrText), "", index);
      });
    }
    const std::string& path = input.PathOrText;
    const std::size_t index = Add({path, TEntryOutcome::Failed, {}, {}, number});
    if (!IsPlanFileName(path)) {
      Reports[index].Outcome = TEntryOutcome::NotAPlan;
      return;
    }
    const std::string extension = UpperCase(ExtractFileExt(path));
    const std::string name = StripExtension(ExtractFileName(path));
    Unit(index, [&] {
      std::string bytes;
      try {
        bytes = ReadPlanFile(path);
      } catch (const EFileError& e) {
        Reports[index].Reason = e.Reason();  // the file's name leads its line already
        return;
      }
      if (extension == ".TXT") {
        // Editors save text as UTF-16 too.
        if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)
          bytes = XmlPlanToUtf8(std::move(bytes));
        ConvertRoute(bytes, name, path, index);
      } else if (extension == ".XML") {
        TakeCompanyRoutes(std::move(bytes), index);
      } else {
        Reports[index].Reason = ConvertOrWhyNot(std::move(bytes), Route, NavData);
        if (Reports[index].Reason.empty()) Write(index, name, path);
      }
    });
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
  std::size_t Add(TEntryReport report) {
    Reports.push_back(std::move(report));
    return Reports.size() - 1;
  }

  // Runs one route file's work: whatever goes wrong with it stays with its report, and the batch
  // goes on.
  template <class TWork>
  void Unit(std::size_t index, TWork work) {
    OfferAll = Left-- > 1;
    // What is explained of the unit's points is told with its name.
    if (Explain)
      NavData->Explain = [this, index](const std::string& line) {
        Explain(ReportName(Reports[index], true) + ": " + line);
      };
    try {
      work();
    } catch (const std::exception& e) {
      Reports[index].Reason = OutOfMemory(e) ? "not enough memory" : e.what();
    } catch (...) {
      Reports[index].Reason = "unexpected error";
    }
    if (Explain) NavData->Explain = Explain;
  }

  // One route string into the route file name.rte; from: the file it comes from, if any.
  void ConvertRoute(const std::string& text, const std::string& name, const std::string& from,
                    std::size_t index) {
    Route.Clear();
    if (TrimView(WithoutByteOrderMark(text)).empty()) throw EPlanError("holds no route");
    // A text without a name has fewer than two tokens, the fault converting names.
    if ((!name.empty() || !from.empty()) && !IsSafeFileName(name))
      throw EPlanError("\"" + Shown(name) + "\" cannot name a route file");
    if (!NavData) throw ENavDataError("a route string is placed from navigation data: none given");
    ConvertRouteString(text, Route, *NavData);
    Write(index, name, from);
  }

  // Each route of a company-route file, each a route file named after the route.
  void TakeCompanyRoutes(std::string bytes, std::size_t index) {
    std::vector<TNamedRoute> routes;
    if (!ReadCompanyRoutes(std::move(bytes), routes)) {
      Reports[index].Outcome = TEntryOutcome::NotAPlan;
      return;
    }
    if (routes.empty()) throw EPlanError("holds no route");
    Left += routes.size();  // the file counted as one is its routes
    const TEntryReport file = Reports[index];
    for (std::size_t i = 0; i < routes.size(); ++i) {
      const std::size_t at =
          i == 0 ? index : Add({file.Path, TEntryOutcome::Failed, {}, {}, file.Input});
      Reports[at].Part = "route " + (routes[i].Name.empty() ? "\"\"" : Shown(routes[i].Name));
      Unit(at, [&] { ConvertRoute(routes[i].Text, routes[i].Name, file.Path, at); });
    }
  }

  // Writes or groups the route file of Route as name.rte in the output folder for from.
  void Write(std::size_t index, const std::string& name, const std::string& from) {
    const std::string output = WithFinalSeparator(User.OutputFolder(from)) + name + ".rte";
    TEntryReport& report = Reports[index];
    const TRouteFileLook look = LookAtRouteFile(output);
    if (!MayWrite(look, output, report)) return;
    if (look.Kind != TRouteFileLook::Nothing && !MayReplace(output, OfferAll)) {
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
    const std::string shown = ReportName(report, true);
    Remember(look.Identity, shown);
    Remember(identity, shown);
    if (Files.Full()) Commit(OfferAll);
  }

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
  // The route files the batch may still give, the one under way included; while more than one
  // is left, the question offers the answers for all.
  std::size_t Left;
  bool OfferAll = false;
  std::function<void(const std::string&)> Explain;  // the one the batch was given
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

std::vector<TEntryReport> ConvertBatch(const std::vector<TBatchInput>& inputs, TBatchUser& user,
                                       TNavData* navData) {
  std::vector<TEntryReport> reports;
  reports.reserve(inputs.size());
  std::size_t units = 0;
  for (const TBatchInput& input : inputs) units += input.IsText || IsPlanFileName(input.PathOrText);
  TBatch batch(user, reports, navData, units);
  for (std::size_t i = 0; i < inputs.size(); ++i) batch.Take(inputs[i], i);
  batch.Commit(false);
  std::string message, details;
  FinishedMessage(reports, message, details);
  user.ShowFinished(message, details);
  return reports;
}

std::vector<TEntryReport> ConvertPlanFiles(const std::vector<std::string>& paths, TBatchUser& user,
                                           TNavData* navData) {
  std::vector<TBatchInput> inputs;
  for (const std::string& path : paths) inputs.push_back({path, false});
  return ConvertBatch(inputs, user, navData);
}

std::vector<TEntryReport> ConvertRouteTexts(const std::vector<std::string>& texts,
                                            TBatchUser& user, TNavData* navData) {
  std::vector<TBatchInput> inputs;
  for (const std::string& text : texts) inputs.push_back({text, true});
  return ConvertBatch(inputs, user, navData);
}

std::string ReportName(const TEntryReport& report, bool wholePath) {
  if (report.Path.empty()) return report.Part;
  const std::string file = wholePath ? report.Path : ExtractFileName(report.Path);
  return report.Part.empty() ? file : file + ": " + report.Part;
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
