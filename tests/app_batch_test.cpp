// The batch of dropped files: which entries are plans, where route files go, the overwrite
// question, the final message, and what stays on disk when something fails.
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/batch.h"
#include "fake_navdata.h"
#include "platform/files.h"
#include "test_files.h"

namespace skarvel {
namespace {

using test::Joined;
using test::NamesIn;
using test::ReadBytes;
using test::TTempFolder;
using test::WriteBytes;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// Read once, before any test runs. Written route files are compared byte for byte with
// kSampleRoute, so the two sample files have to change together.
const std::string kSamplePlan = ReadBytes(SKARVEL_SAMPLES "/EDDM-LOWW.pln");
const std::string kSampleRoute = ReadBytes(SKARVEL_TEST_DATA "/EDDM-LOWW.rte");

// A plan with other points than the sample, so that its route file tells them apart.
const char kOtherPlan[] =
    "AppVersion=8.0.0\r\n"
    "departure_id=KSEA, N47* 26.94', W122* 18.55', +000433.00\r\n"
    "destination_id=KPDX, N45* 35.33', W122* 35.82', +000031.00\r\n"
    "waypoint.0=KSEA, A, N47* 26.94', W122* 18.55', +000433.00,\r\n"
    "waypoint.1=KPDX, A, N45* 35.33', W122* 35.82', +000031.00,\r\n";

using A = TOverwriteAnswer;

// Answers the questions from a script and writes down everything the batch asked and said.
class TScriptedUser : public TBatchUser {
 public:
  // Without answers the script is empty, which is how a test states that it expects no question at
  // all: the first one is then a failure.
  explicit TScriptedUser(std::string folder, std::deque<A> answers = {})
      : Folder(std::move(folder)), Answers(std::move(answers)) {}

  // Gives the same folder for each plan. The log matters more than the return value: it shows
  // which entries got far enough to need a folder, and in what order.
  std::string OutputFolder(const std::string& planPath) override {
    FolderAskedFor.push_back(planPath);
    return Folder;
  }
  // Logs the question and the offer before looking at the script, so an unexpected question also
  // shows up in Questions and OfferedAll.
  A ConfirmOverwrite(const std::string& question, bool offerAll) override {
    Questions.push_back(question);
    OfferedAll.push_back(offerAll);
    // ADD_FAILURE marks the test as failed without leaving the function, so a value still has to
    // be returned. No lets the batch run on to its end.
    if (Answers.empty()) {
      ADD_FAILURE() << "a question nobody expected: " << question;
      return A::No;
    }
    // Copied before the pop, because front() returns a reference into the element that pop_front()
    // destroys.
    const A answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  // Adds one entry to both lists per call. A test that compares Messages with a one-element list
  // thereby also checks that the batch reported exactly once.
  void ShowFinished(const std::string& message, const std::string& details) override {
    Messages.push_back(message);
    Details.push_back(details);
  }

  std::string Folder;
  // Used from the front. Answers left over are not checked here, so a test that needs to know how
  // many were taken compares Questions or OfferedAll.
  std::deque<A> Answers;
  Names FolderAskedFor, Questions, Messages, Details;
  // Runs parallel to Questions: the same index belongs to the same question.
  std::vector<bool> OfferedAll;
};

// Keeps the order of the reports, so one comparison checks the number of entries, their order and
// their outcomes.
std::vector<TEntryOutcome> OutcomesOf(const std::vector<TEntryReport>& reports) {
  std::vector<TEntryOutcome> outcomes;
  for (const TEntryReport& report : reports) outcomes.push_back(report.Outcome);
  return outcomes;
}

std::string Question(const fs::path& path) {
  return "Overwrite exisiting file \"" + path.string() + "\"";
}

// Each test gets a new fixture object and with it its own pair of folders. Plans and route files
// are kept apart, so a listing of the output folder shows just what the batch wrote or the test
// put there.
class BatchTest : public ::testing::Test {
 protected:
  // The working folders sit one level down, so that a file landing beside "out" instead of inside
  // it stays within the temporary folder, where a test can look for it.
  BatchTest() {
    fs::create_directory(In.Path / "in");
    fs::create_directory(Out.Path / "out");
  }
  // A plan file in the input folder, with the sample's text unless told otherwise.
  std::string Plan(const std::string& name, std::string_view text = kSamplePlan) {
    // The name may lead into a subfolder, as in "a/ROUTE.pln"; the test creates that folder first.
    // Used inside an argument list, Plan has written its file before the batch starts, since
    // arguments are evaluated before the call.
    const fs::path path = In / "in" / name;
    WriteBytes(path, text);
    return path.string();
  }
  // Ends with a separator. FolderTextWithoutFinalSeparatorGetsOne passes the same folder without
  // one.
  std::string OutFolder() const { return (Out / "out").string() + "/"; }
  // Builds the path without touching the disk, so it serves for files that must not exist as well.
  fs::path OutFile(const std::string& name) const { return Out / "out" / name; }

  TTempFolder In, Out;
};

using O = TEntryOutcome;

TEST_F(BatchTest, MixedDropConvertsOnlyThePlansInTheirOrder) {
  fs::create_directory(In / "in" / "folder");
  // The files without a plan's extension hold the sample plan's text too, so it is the name that
  // rules them out: "d.plnx" merely begins like a plan extension and "route" has none.
  const Names paths = {
      Plan("notes.doc"),
      Plan("B.PLN", kOtherPlan),
      (In / "in" / "folder").string(),
      Plan("d.plnx"),
      Plan("route"),
      Plan("e.Pln"),
  };
  TScriptedUser user(OutFolder());
  const std::vector<TEntryReport> reports = ConvertPlanFiles(paths, user);

  // An ASSERT, because the loop below indexes reports by the size of paths and would read past the
  // end of a shorter list.
  ASSERT_EQ(reports.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(reports[i].Path, paths[i]);
  EXPECT_EQ(OutcomesOf(reports), (std::vector<O>{O::NotAPlan, O::Written, O::NotAPlan, O::NotAPlan,
                                                 O::NotAPlan, O::Written}));
  // The two plans sit at indexes 1 and 5. The user is asked about the folder once for each, with
  // the full path, and not at all for the other four entries.
  EXPECT_EQ(user.FolderAskedFor, (Names{paths[1], paths[5]}));
  EXPECT_EQ(user.Questions, Names{});
  EXPECT_EQ(user.Messages, Names{"Finished!"});
  // The extension of the route file is always lower case; the base name keeps its case.
  EXPECT_EQ(NamesIn(Out / "out"), (Names{"B.rte", "e.rte"}));
  EXPECT_EQ(ReadBytes(OutFile("e.rte")), kSampleRoute);
  // B.PLN holds the KSEA-KPDX plan, so differing bytes show that its route file did not come from
  // the sample's text.
  EXPECT_NE(ReadBytes(OutFile("B.rte")), kSampleRoute);
}

TEST_F(BatchTest, NoPlanAndNoEntryStillSayFinished) {
  TScriptedUser user(OutFolder());
  // b.rte holds valid plan text, yet a route file's extension does not make it a plan. The same
  // user serves both calls, so the messages add up to two.
  ConvertPlanFiles({Plan("a.doc"), Plan("b.rte")}, user);
  ConvertPlanFiles({}, user);
  EXPECT_EQ(user.Messages, (Names{"Finished!", "Finished!"}));
  EXPECT_EQ(user.FolderAskedFor, Names{});
  EXPECT_EQ(NamesIn(Out / "out"), Names{});
}

TEST_F(BatchTest, PlanNamedOnlyByItsExtensionGivesDotRte) {
  TScriptedUser user(OutFolder());
  // std::filesystem counts a name such as ".pln" as all stem with an empty extension, so a check
  // built on path::extension() alone would report this entry as no plan.
  ConvertPlanFiles({Plan(".pln")}, user);
  EXPECT_EQ(NamesIn(Out / "out"), Names{".rte"});
  EXPECT_EQ(ReadBytes(OutFile(".rte")), kSampleRoute);
}

TEST_F(BatchTest, DeclinedOverwriteKeepsTheOldBytesAndTheBatchGoesOn) {
  WriteBytes(OutFile("ROUTE.rte"), "old route\r\n");
  // One answer is enough: NEXT.rte does not exist yet, so a second question would fail the test.
  TScriptedUser user(OutFolder(), {A::No});
  const auto reports = ConvertPlanFiles({Plan("ROUTE.pln"), Plan("NEXT.pln")}, user);

  // Kept is an outcome of its own beside Failed, which is why the final message has no line for
  // ROUTE.pln.
  EXPECT_EQ(OutcomesOf(reports), (std::vector<O>{O::Kept, O::Written}));
  EXPECT_EQ(user.Questions, Names{Question(OutFile("ROUTE.rte"))});
  EXPECT_EQ(ReadBytes(OutFile("ROUTE.rte")), "old route\r\n");
  EXPECT_EQ(ReadBytes(OutFile("NEXT.rte")), kSampleRoute);
  EXPECT_EQ(user.Messages, Names{"Finished!"});  // a No is the user's own choice, no failure
}

TEST_F(BatchTest, ConfirmedOverwriteReplacesTheBytesAndLeavesNoTemporaryFile) {
  // The route text is 299 bytes. Written over these 5000 without cutting the file, it would leave
  // a tail of x that the byte comparison finds.
  WriteBytes(OutFile("ROUTE.rte"), std::string(5000, 'x'));  // longer than the new text
  // Mode 0600 differs from the 0644 that a file created with 0666 gets under the common umask 022,
  // so a replacement that did not take over the old mode would be noticed.
  fs::permissions(OutFile("ROUTE.rte"), fs::perms::owner_read | fs::perms::owner_write);
  TScriptedUser user(OutFolder(), {A::Yes});
  const auto reports = ConvertPlanFiles({Plan("ROUTE.pln")}, user);

  EXPECT_EQ(OutcomesOf(reports), std::vector<O>{O::Written});
  EXPECT_EQ(user.Questions, Names{Question(OutFile("ROUTE.rte"))});
  EXPECT_EQ(ReadBytes(OutFile("ROUTE.rte")), kSampleRoute);
  // Lists the whole folder rather than looking for one name, so a leftover temporary file is found
  // whatever it is called.
  EXPECT_EQ(NamesIn(Out / "out"), Names{"ROUTE.rte"});
  EXPECT_EQ(fs::status(OutFile("ROUTE.rte")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);  // the replaced file's mode stays
}

// Every planner's plan is a plan, in any letter case, and its content tells its format: an X-Plane
// plan named .fpl converts, a broken one fails with its line. A.pln and A.fms give one route file.
TEST_F(BatchTest, PlansOfEveryPlannerConvertByTheirContent) {
  const std::string data = SKARVEL_TEST_DATA "/planners/";
  // The same X-Plane text is used under three names: A.fms, X.fpl and n.fmsx. Their different
  // outcomes therefore come from the name or from the order in the batch, not from the text.
  const std::string fms = ReadBytes(data + "EDDM-LOWW-xp.fms");
  const Names paths = {
      Plan("A.pln"),
      Plan("A.fms", fms),
      Plan("L.LNMPLN", ReadBytes(data + "EDDM-LOWW-lnm.lnmpln")),
      Plan("G.Fpl", ReadBytes(data + "EDDM-LOWW-garmin.fpl")),
      Plan("X.fpl", fms),
      Plan("bad.FMS", "I\n1100 Version\nNUMENR 1\n"),
      Plan("n.fmsx", fms),
  };
  TScriptedUser user(OutFolder());
  const std::vector<TEntryReport> reports = ConvertPlanFiles(paths, user);
  // A.fms fails because A.pln, earlier in the list, has already given A.rte. X.fpl is written
  // although its text is not Garmin's format, and n.fmsx is no plan because the extension has to
  // match as a whole.
  EXPECT_EQ(OutcomesOf(reports), (std::vector<O>{O::Written, O::Failed, O::Written, O::Written,
                                                 O::Written, O::Failed, O::NotAPlan}));
  EXPECT_EQ(user.Messages,
            Names{Joined({"Finished!", "",
                          "A.fms: A.rte was already written from " + paths[0] + " in this batch",
                          "bad.FMS: line 3: the plan gives 1 waypoint here but has 0 waypoint "
                          "lines"})});
  EXPECT_EQ(NamesIn(Out / "out"), (Names{"A.rte", "G.rte", "L.rte", "X.rte"}));
  // Three formats of one flight have to give identical bytes: key=value text in A, LNMPLN in L and
  // X-Plane in X.
  for (const char* name : {"A.rte", "L.rte", "X.rte"})
    EXPECT_EQ(ReadBytes(OutFile(name)), kSampleRoute) << name;
  EXPECT_EQ(ReadBytes(OutFile("G.rte")), ReadBytes(data + "EDDM-LOWW-garmin.rte"));
}

// Two plans of one base name, or one plan given twice, would give one route file: the first
// plan's route stays, the second fails and nothing is asked about the file of this batch.
TEST_F(BatchTest, SecondPlanForARouteFileOfThisBatchFailsAndReplacesNothing) {
  // Two subfolders allow two plans with the base name ROUTE, which both lead to ROUTE.rte in the
  // one output folder.
  fs::create_directory(In / "in" / "a");
  fs::create_directory(In / "in" / "b");
  const std::string first = Plan("a/ROUTE.pln");
  const std::string second = Plan("b/ROUTE.pln", kOtherPlan);
  // Names the earlier plan by its full path, because the base name is the same for both plans and
  // would not tell them apart.
  const std::string already = "ROUTE.rte was already written from " + first + " in this batch";

  TScriptedUser user(OutFolder());
  const auto reports = ConvertPlanFiles({first, second, first}, user);
  EXPECT_EQ(OutcomesOf(reports), (std::vector<O>{O::Written, O::Failed, O::Failed}));
  EXPECT_EQ(reports[1].Reason, already);
  EXPECT_EQ(reports[2].Reason, already);
  // ROUTE.rte is on disk when the second plan comes up, but this batch put it there. Asking would
  // let a Yes throw away a route made moments before.
  EXPECT_EQ(user.Questions, Names{});
  EXPECT_EQ(ReadBytes(OutFile("ROUTE.rte")), kSampleRoute);
  // The two lines are equal because each starts with the plan's base name. They are not merged:
  // each failed entry keeps its own line.
  EXPECT_EQ(user.Messages,
            Names{Joined({"Finished!", "", "ROUTE.pln: " + already, "ROUTE.pln: " + already})});

  // A route file that was there before the batch is asked about once, for the first plan only;
  // the folder text may name it differently for each plan.
  TScriptedUser yes(OutFolder(), {A::Yes});
  yes.Folder = OutFolder();
  // What a batch has written is remembered for one call only, so the ROUTE.rte of the batch above
  // now counts as an old file. The plans are swapped so that the bytes show whose route was
  // written.
  const auto again = ConvertPlanFiles({second, first}, yes);
  EXPECT_EQ(OutcomesOf(again), (std::vector<O>{O::Written, O::Failed}));
  EXPECT_EQ(again[1].Reason, "ROUTE.rte was already written from " + second + " in this batch");
  EXPECT_EQ(yes.Questions, Names{Question(OutFile("ROUTE.rte"))});
  EXPECT_NE(ReadBytes(OutFile("ROUTE.rte")), kSampleRoute);  // the second plan's route

  // Declined, the old file was not written by this batch: the next plan is asked again.
  TScriptedUser no(OutFolder(), {A::No, A::No});
  // A declined plan does not claim the route file's name, so the second plan meets the same old
  // file and ends as Kept instead of Failed.
  EXPECT_EQ(OutcomesOf(ConvertPlanFiles({first, second}, no)), (std::vector<O>{O::Kept, O::Kept}));
  EXPECT_EQ(no.Questions.size(), 2u);
}

TEST_F(BatchTest, YesToAllAndNoToAllAnswerTheRestOfTheBatch) {
  // notes.doc comes last on purpose: to know that C.pln is the last plan, the batch has to look
  // past an entry that will not be converted.
  const Names plans = {Plan("A.pln"), Plan("B.pln"), Plan("C.pln"), Plan("notes.doc")};
  // Puts the three old files back, since the case before may have replaced some of them, and an
  // old file is what brings up a question.
  const auto reset = [&] {
    for (const char* name : {"A.rte", "B.rte", "C.rte"}) WriteBytes(OutFile(name), "old");
  };
  // Each row gives the script, the offers expected and the outcomes of A, B and C. In {No,
  // YesToAll}, A is kept, B is answered by YesToAll, and C is written without a third question, so
  // there are two offers.
  const struct {
    std::deque<A> answers;
    std::vector<bool> offered;  // whether each question offered the two answers "to all"
    std::vector<O> outcomes;
  } cases[] = {
      // The last plan is asked with Yes and No alone; the text after it is no plan.
      {{A::Yes, A::No, A::Yes}, {true, true, false}, {O::Written, O::Kept, O::Written}},
      {{A::YesToAll}, {true}, {O::Written, O::Written, O::Written}},
      {{A::No, A::YesToAll}, {true, true}, {O::Kept, O::Written, O::Written}},
      {{A::NoToAll}, {true}, {O::Kept, O::Kept, O::Kept}},
      {{A::Yes, A::NoToAll}, {true, true}, {O::Written, O::Kept, O::Kept}},
  };
  for (const auto& c : cases) {
    reset();
    TScriptedUser user(OutFolder(), c.answers);
    auto outcomes = OutcomesOf(ConvertPlanFiles(plans, user));
    EXPECT_EQ(outcomes.back(), O::NotAPlan);
    // Drops the entry of notes.doc, so that the rest lines up with the three outcomes of the
    // table.
    outcomes.pop_back();
    EXPECT_EQ(outcomes, c.outcomes);
    EXPECT_EQ(user.OfferedAll, c.offered);
    EXPECT_EQ(user.Questions.front(), Question(OutFile("A.rte")));  // the question's text stays
    // Index 0 stands for A.rte, 1 for B.rte and 2 for C.rte. Checking the bytes as well shows that
    // a reported Kept really left "old" on disk.
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(ReadBytes(OutFile(std::string(1, char('A' + i)) + ".rte")),
                c.outcomes[i] == O::Written ? kSampleRoute : "old");
  }
  // A plan that fails later still counts as left when the question comes.
  reset();
  TScriptedUser user(OutFolder(), {A::Yes});
  // FEW.pln has a single waypoint and will fail, but while A.rte is being asked about it has not
  // been converted yet, so the answers "to all" are still offered.
  ConvertPlanFiles({plans[0], Plan("FEW.pln", "waypoint.0=X\r\n")}, user);
  EXPECT_EQ(user.OfferedAll, std::vector<bool>{true});
}

TEST_F(BatchTest, QuestionComesOnlyForPlansThatConverted) {
  // The old file is there so that a batch which asked before converting would be caught: the
  // script is empty and any question fails the test.
  WriteBytes(OutFile("FEW.rte"), "old");
  TScriptedUser user(OutFolder());
  const auto reports = ConvertPlanFiles({Plan("FEW.pln", "waypoint.0=EDDM\r\n")}, user);
  EXPECT_EQ(OutcomesOf(reports), std::vector<O>{O::Failed});
  EXPECT_EQ(user.Questions, Names{});
  EXPECT_EQ(user.FolderAskedFor, Names{});
  EXPECT_EQ(ReadBytes(OutFile("FEW.rte")), "old");
}

TEST_F(BatchTest, FolderAtTheOutputPathIsNoFileToAskAboutAndFails) {
  // Made before the batch, so the output path exists but is not a file; there is nothing that a
  // Yes could overwrite.
  fs::create_directory(OutFile("ROUTE.rte"));
  TScriptedUser user(OutFolder());
  const auto reports = ConvertPlanFiles({Plan("ROUTE.pln"), Plan("NEXT.pln")}, user);

  EXPECT_EQ(OutcomesOf(reports), (std::vector<O>{O::Failed, O::Written}));
  EXPECT_EQ(reports[0].Reason,
            "cannot write " + OutFile("ROUTE.rte").string() + ": a folder has that name");
  EXPECT_EQ(user.Questions, Names{});
  // The folder is empty, so a plain remove of the output path would succeed and take it away. This
  // checks that it is still a folder.
  EXPECT_TRUE(fs::is_directory(OutFile("ROUTE.rte")));
  EXPECT_EQ(NamesIn(Out / "out"), (Names{"NEXT.rte", "ROUTE.rte"}));
}

TEST_F(BatchTest, MissingOutputFolderFailsEveryPlanAndSaysSo) {
  // This path is never created. The batch has to report it as it was given and must not create it,
  // which the last check of the test confirms.
  const std::string missing = (Out / "missing").string() + "/";
  TScriptedUser user(missing);
  const auto reports = ConvertPlanFiles({Plan("ROUTE.pln"), Plan("NEXT.pln")}, user);

  // The missing folder does not end the batch at the first plan: each plan is tried and gets its
  // own line.
  EXPECT_EQ(OutcomesOf(reports), (std::vector<O>{O::Failed, O::Failed}));
  EXPECT_EQ(
      user.Messages,
      Names{Joined({"Finished!", "",
                    "ROUTE.pln: cannot write " + missing + "ROUTE.rte: the folder does not exist",
                    "NEXT.pln: cannot write " + missing + "NEXT.rte: the folder does not exist"})});
  EXPECT_FALSE(fs::exists(Out / "missing"));
}

TEST_F(BatchTest, UnreadablePlansArePassedOverAndTheNextIsHandled) {
  // Its name has a plan's extension, so this folder passes the check of names and fails on
  // reading. The folder without an extension in the mixed drop is NotAPlan instead.
  fs::create_directory(In / "in" / "FOLDER.pln");
  // Only the path is built, without Plan(), so no file of that name exists.
  const std::string gone = (In / "in" / "GONE.pln").string();  // removed after the drop
  TScriptedUser user(OutFolder());
  const auto reports =
      ConvertPlanFiles({(In / "in" / "FOLDER.pln").string(), gone, Plan("ROUTE.pln")}, user);

  EXPECT_EQ(OutcomesOf(reports), (std::vector<O>{O::Failed, O::Failed, O::Written}));
  // The plan's name leads its line: the reason does not name it again.
  EXPECT_EQ(reports[0].Reason, "it is a folder");
  EXPECT_EQ(reports[1].Reason, "the file does not exist");
  EXPECT_EQ(user.Messages, Names{Joined({"Finished!", "", "FOLDER.pln: it is a folder",
                                         "GONE.pln: the file does not exist"})});
  EXPECT_EQ(NamesIn(Out / "out"), Names{"ROUTE.rte"});
}

// A pipe dropped among plans must not hold the window in its drop: it fails at once, as a
// device through a link does, and the next plan is converted. The watchdog fails a hang.
TEST_F(BatchTest, PlansThatAreNoFilesFailAtOnce) {
  const std::string fifo = (In / "in" / "f.pln").string(), zero = (In / "in" / "z.pln").string();
  // Opening a pipe for reading normally blocks until somebody opens it for writing, which nobody
  // does here. The batch has to find out what the entry is before it opens it that way.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // /dev/zero never reaches an end, so reading it whole would not finish. The check has to follow
  // the link, as the link itself is not the device.
  fs::create_symlink("/dev/zero", zero);
  const std::string good = Plan("ROUTE.pln");
  // The scripted user lives inside the callable and just its message is handed back. What was
  // written is checked on disk afterwards.
  const std::string message = test::InChild(10, [&] {
    TScriptedUser user(OutFolder());
    ConvertPlanFiles({fifo, zero, good}, user);
    return user.Messages.at(0);
  });
  EXPECT_EQ(message,
            Joined({"Finished!", "", "f.pln: not a regular file", "z.pln: not a regular file"}));
  EXPECT_EQ(NamesIn(Out / "out"), Names{"ROUTE.rte"});
}

TEST_F(BatchTest, FinalMessageListsEveryPlanWithoutRouteFileAndNothingElse) {
  std::string overflow = kSamplePlan;
  // The search text includes ", UL856" to pick one particular altitude, while the length 10 covers
  // just "+000000.00". 1e39 is beyond the largest float, about 3.4e38.
  overflow.replace(overflow.find("+000000.00, UL856"), 10, "+1e39");
  std::string invalid = kSamplePlan;
  // Again 10 characters are replaced, so the line end stays. 1e19 fits a float, whose nearest
  // value is the 9999999980506447872 of the message, but it exceeds the largest signed 64-bit
  // integer, about 9.22e18.
  invalid.replace(invalid.find("+001486.00\r\n"), 10, "+1e19");
  WriteBytes(OutFile("KEPT.rte"), "old");

  TScriptedUser user(OutFolder(), {A::No});
  const auto reports =
      ConvertPlanFiles({Plan("notes.doc"), Plan("FEW.pln", "waypoint.0=EDDM\r\nwaypoint.1=\r\n"),
                        Plan("OVER.pln", overflow), Plan("KEPT.pln"), Plan("INVALID.PLN", invalid),
                        Plan("GOOD.pln")},
                       user);

  EXPECT_EQ(OutcomesOf(reports),
            (std::vector<O>{O::NotAPlan, O::Failed, O::Failed, O::Kept, O::Failed, O::Written}));
  // Written out as one text, so the blank line after the first and the missing line break at the
  // end are checked literally. KEPT.pln stands between two failures and leaves no gap.
  EXPECT_EQ(user.Messages,
            Names{"Finished!\n\n"
                  "FEW.pln: fewer than two waypoints\n"
                  "OVER.pln: number \"+1e39\" is out of single-precision range\n"
                  "INVALID.PLN: altitude 9999999980506447872 cannot be rounded to a whole number"});
  EXPECT_EQ(NamesIn(Out / "out"), (Names{"GOOD.rte", "KEPT.rte"}));
}

TEST_F(BatchTest, FinalMessageListsTwentyFailuresAndCountsTheRest) {
  const std::string twenty = R"(F100.pln: fewer than two waypoints
F101.pln: fewer than two waypoints
F102.pln: fewer than two waypoints
F103.pln: fewer than two waypoints
F104.pln: fewer than two waypoints
F105.pln: fewer than two waypoints
F106.pln: fewer than two waypoints
F107.pln: fewer than two waypoints
F108.pln: fewer than two waypoints
F109.pln: fewer than two waypoints
F110.pln: fewer than two waypoints
F111.pln: fewer than two waypoints
F112.pln: fewer than two waypoints
F113.pln: fewer than two waypoints
F114.pln: fewer than two waypoints
F115.pln: fewer than two waypoints
F116.pln: fewer than two waypoints
F117.pln: fewer than two waypoints
F118.pln: fewer than two waypoints
F119.pln: fewer than two waypoints)";
  const std::string five = R"(F120.pln: fewer than two waypoints
F121.pln: fewer than two waypoints
F122.pln: fewer than two waypoints
F123.pln: fewer than two waypoints
F124.pln: fewer than two waypoints)";
  // 20 is the limit itself, where the message still holds every failure and nothing is counted. 25
  // goes beyond it and leaves 25 - 20 = 5 for the last line.
  for (const std::size_t count : {20, 25}) {
    Names plans;
    // Numbering from 100 gives F100 to F119 or F124, the names in the two texts above. GOOD.pln is
    // one more entry but no failure, so it must not change the count.
    for (std::size_t i = 0; i < count; ++i)
      plans.push_back(Plan("F" + std::to_string(100 + i) + ".pln", "waypoint.0=X\r\n"));
    plans.push_back(Plan("GOOD.pln"));
    // The first round leaves GOOD.rte behind, which would bring up a question in the second. When
    // the file is missing, as in the first round, remove returns false and does not throw.
    fs::remove(OutFile("GOOD.rte"));
    TScriptedUser user(OutFolder());
    ConvertPlanFiles(plans, user);
    if (count == 20) {
      EXPECT_EQ(user.Messages, Names{"Finished!\n\n" + twenty});
      EXPECT_EQ(user.Details, Names{""});  // every line is in the message
    } else {
      EXPECT_EQ(user.Messages, Names{"Finished!\n\n" + twenty + "\n... and 5 more"});
      // The details hold all 25 lines, including the first twenty, and not just the five that the
      // message leaves out.
      EXPECT_EQ(user.Details, Names{twenty + "\n" + five});
    }
  }
}

TEST(EscapeControlBytes, Table) {
  // Bytes from 0x80 up are no control bytes here and pass unchanged; 0xE9 is an accented e in
  // Windows-1252.
  EXPECT_EQ(EscapeControlBytes("plain caf\xE9 name.pln"), "plain caf\xE9 name.pln");
  EXPECT_EQ(EscapeControlBytes("a\nb\rc\td"), "a\\nb\\rc\\td");
  // Control bytes without a short form become \x and two lower-case hex digits. 0x7F is included
  // although it lies above the printable characters.
  EXPECT_EQ(EscapeControlBytes("\x1b[31mred\x7f"), "\\x1b[31mred\\x7f");
  // The length is given because a std::string made from a plain literal would end at the zero
  // byte.
  EXPECT_EQ(EscapeControlBytes(std::string("a\0b", 3)), "a\\x00b");
  // Since a backslash is not doubled, the result is for reading only: a name with a real backslash
  // and n looks the same as an escaped line feed.
  EXPECT_EQ(EscapeControlBytes("C:\\in\\x.pln"), "C:\\in\\x.pln");  // a backslash stays itself
}

TEST_F(BatchTest, ControlBytesInNamesAreEscapedInTheFinalMessage) {
  TScriptedUser user(OutFolder());
  // A Linux file name may hold a line feed or an escape byte. Unescaped, the first name would make
  // one failure look like two lines of the message.
  ConvertPlanFiles({Plan("two\nlines.pln", "waypoint.0=X\r\n"), Plan("\x1b[2J.pln", "")}, user);
  EXPECT_EQ(user.Messages,
            Names{Joined({"Finished!", "", "two\\nlines.pln: fewer than two waypoints",
                          "\\x1b[2J.pln: fewer than two waypoints"})});
}

TEST_F(BatchTest, XmlPlansAmongKeyValuePlansGiveRouteFilesOrTheirReason) {
  const std::string xml = ReadBytes(SKARVEL_TEST_DATA "/xml/fsx.pln");
  std::string broken = xml;
  // Both tags have 12 characters and differ in the case of one letter. XML names are
  // case-sensitive, so the end tag no longer matches, while the rest of the text keeps its place.
  broken.replace(broken.find("</ATCAirway>"), 12, "</ATCairway>");
  TScriptedUser user(OutFolder());
  const auto reports =
      ConvertPlanFiles({Plan("XML.pln", xml), Plan("BROKEN.pln", broken), Plan("KV.pln"),
                        Plan("NONE.pln", ReadBytes(SKARVEL_TEST_DATA "/xml/msfs2024-none.pln"))},
                       user);
  EXPECT_EQ(OutcomesOf(reports), (std::vector<O>{O::Written, O::Failed, O::Written, O::Failed}));
  EXPECT_EQ(ReadBytes(OutFile("XML.rte")), kSampleRoute);
  EXPECT_EQ(ReadBytes(OutFile("KV.rte")), kSampleRoute);
  // The broken XML is reported with its line, whereas NONE.pln is refused for what it lacks. The
  // key=value plan between them is converted as usual.
  EXPECT_EQ(
      user.Messages,
      Names{"Finished!\n\n"
            "BROKEN.pln: not a well-formed XML plan (line 39: end tag does not match)\n"
            "NONE.pln: the plan carries no coordinates at all (plans saved by MSFS 2024, or by "
            "SimBrief for it, have none)"});
  EXPECT_EQ(NamesIn(Out / "out"), (Names{"KV.rte", "XML.rte"}));
}

TEST_F(BatchTest, RouteLinesStartEmptyForEveryPlan) {
  // The overflow stops the first conversion halfway, with lines already in the route list.
  std::string overflow = kSamplePlan;
  overflow.replace(overflow.find("+000000.00, UL856"), 10, "+1e39");
  TScriptedUser user(OutFolder());
  // The order is the point of the test: ROUTE.pln follows two failures, and lines left over from
  // either would appear in its route file and break the comparison.
  ConvertPlanFiles(
      {Plan("OVER.pln", overflow), Plan("FEW.pln", "waypoint.0=X\r\n"), Plan("ROUTE.pln")}, user);
  EXPECT_EQ(ReadBytes(OutFile("ROUTE.rte")), kSampleRoute);
}

TEST_F(BatchTest, FolderTextWithoutFinalSeparatorGetsOne) {
  TScriptedUser user((Out / "out").string());
  ConvertPlanFiles({Plan("ROUTE.pln")}, user);
  EXPECT_EQ(NamesIn(Out / "out"), Names{"ROUTE.rte"});
  // This is the name that joining folder and file without a separator would give, a file beside
  // the output folder.
  EXPECT_FALSE(fs::exists(Out / "outROUTE.rte"));
}

TEST_F(BatchTest, EmptyFolderTextWritesIntoTheCurrentFolder) {
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process, so it is put back right after the batch,
  // before the check and before other tests run.
  fs::current_path(Out / "out");
  TScriptedUser user("");
  ConvertPlanFiles({Plan("ROUTE.pln")}, user);
  fs::current_path(before);
  EXPECT_EQ(ReadBytes(OutFile("ROUTE.rte")), kSampleRoute);
}

TEST_F(BatchTest, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  const std::string old(40, 'o');
  WriteBytes(OutFile("ROUTE.rte"), old);
  // Both plans are written before the limit is in force, so that it bears on the batch's own saves
  // and not on the test's setup.
  const std::string plan = Plan("ROUTE.pln"), next = Plan("NEXT.pln");
  // The route text is 299 bytes: no file may grow beyond 100, so both saves fail midway.
  const std::string message = test::WithFileSizeLimit(100, [&] {
    TScriptedUser user(OutFolder(), {A::Yes});
    ConvertPlanFiles({plan, next}, user);
    return user.Messages.empty() ? std::string() : user.Messages[0];
  });
  EXPECT_EQ(
      message,
      Joined(
          {"Finished!", "",
           "ROUTE.pln: cannot write " + OutFile("ROUTE.rte").string() + ": the file is too large",
           "NEXT.pln: cannot write " + OutFile("NEXT.rte").string() + ": the file is too large"}));
  // The user said Yes, and still the old 40 bytes are intact: a save that fails midway must not
  // have touched the file it was to replace.
  EXPECT_EQ(ReadBytes(OutFile("ROUTE.rte")), old);
  EXPECT_EQ(NamesIn(Out / "out"), Names{"ROUTE.rte"});  // no temporary, no partial NEXT.rte
}

// Route strings: texts named after their airports, .txt files after the file, company routes
// after the route; asked about and reported as plans are, each failing route on its own line.
TEST_F(BatchTest, RouteStringsFromTextsAndFilesAreNamedAndAskedAboutAsPlans) {
  TFakeSource source("fake");
  source.Add(TNavKind::Airport, "EDDF", "ED", 50.0333, 8.5706, "", 364);
  source.Add(TNavKind::Airport, "LOWW", "LO", 48.1103, 16.5697, "", 600);
  source.Add(TNavKind::Intersection, "TOBAK", "ED", 49.9, 8.9);
  TNavData data = DataOf({&source});
  // The first text has no file name to go by, so its route file is named from its two airports:
  // EDDF and LOWW give EDDFLOWW.rte, which therefore exists already.
  WriteBytes(OutFile("EDDFLOWW.rte"), "old");
  // The flag is true where the string is the route text itself and false where it is a path. XYZZY
  // is missing from the fake source, which makes route B fail.
  const std::vector<TBatchInput> inputs = {
      {" eddf dct tobak loww\n", true},
      {Plan("R.txt", "EDDF TOBAK LOWW"), false},
      {Plan("companyroutes.xml", "<companyroutes><route name=\"A\">EDDF LOWW</route>"
                                 "<route name=\"B\">EDDF XYZZY LOWW</route>"
                                 "<route>EDDF LOWW</route></companyroutes>"),
       false},
      {"EDDF", true},
      {Plan("empty.TXT", "\r\n"), false},
  };
  TScriptedUser user(OutFolder(), {A::Yes});
  const std::vector<TEntryReport> reports = ConvertBatch(inputs, user, &data);

  Names names;
  for (const TEntryReport& report : reports) names.push_back(ReportName(report, false));
  // Five inputs give seven reports, as the company-route file has one for each of its three
  // routes; reports and inputs do not share an index. The text's outer spaces and line end are
  // gone, its letter case stays.
  EXPECT_EQ(names, (Names{"route eddf dct tobak loww", "R.txt", "companyroutes.xml: route A",
                          "companyroutes.xml: route B", "companyroutes.xml: route \"\"",
                          "route EDDF", "empty.TXT"}));
  EXPECT_EQ(OutcomesOf(reports), (std::vector<O>{O::Written, O::Written, O::Written, O::Failed,
                                                 O::Failed, O::Failed, O::Failed}));
  EXPECT_EQ(user.Questions, Names{Question(OutFile("EDDFLOWW.rte"))});
  EXPECT_EQ(user.OfferedAll, std::vector<bool>{true});
  // A route text has no path, so the user gets an empty string. Inputs without any route written
  // do not appear here, and the company-route file appears once.
  EXPECT_EQ(user.FolderAskedFor, (Names{"", inputs[1].PathOrText, inputs[2].PathOrText}));
  EXPECT_EQ(user.Messages,
            Names{"Finished!\n\n"
                  "companyroutes.xml: route B: point 2 XYZZY (waypoint) is in none of: fake (and "
                  "none of them holds airways)\n"
                  "companyroutes.xml: route \"\": \"\" cannot name a route file\n"
                  "route EDDF: a route string starts and ends with its airports: this one has "
                  "only EDDF\n"
                  "empty.TXT: holds no route"});
  EXPECT_EQ(NamesIn(Out / "out"), (Names{"A.rte", "EDDFLOWW.rte", "R.rte"}));
  // Lower-case letters and the word dct make no difference: both inputs give the same route.
  EXPECT_EQ(ReadBytes(OutFile("EDDFLOWW.rte")), ReadBytes(OutFile("R.rte")));
  // Only one question for the rest of a company-route file's routes when it is the last input.
  WriteBytes(OutFile("B.rte"), "old");
  // A.rte is left from the batch above and B.rte was just added, so both routes bring up a
  // question. The first offers the answers "to all" because route B is still to come, the second
  // does not.
  TScriptedUser last(OutFolder(), {A::No, A::No});
  ConvertBatch({{Plan("c.xml", "<companyroutes><route name=\"A\">EDDF LOWW</route>"
                               "<route name=\"B\">EDDF LOWW</route></companyroutes>"),
                 false}},
               last, &data);
  EXPECT_EQ(last.OfferedAll, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace skarvel
