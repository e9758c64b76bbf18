// files_check.exe: the Windows file operations against a real (or Wine's) file system.
// Usage: files_check FOLDER (an empty folder to work in); prints each failed check, exits 1.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/file_helpers.h"
#include "tests/line_text.h"
#include "tests/win32/check.h"

namespace {

using skarvel::test::Check;
using skarvel::test::failures;

// The message of the EFileError that f throws, or "" when it throws none.
template <typename F>
std::string ErrorOf(F f) {
  // Catches EFileError alone: another exception type passes through and, with no handler in main,
  // ends the program before its summary line. The value f returns is dropped.
  try {
    f();
  } catch (const skarvel::EFileError& e) {
    return e.what();
  }
  return "";
}

// Counts the entries directly in folder that are not directories, which also drops the "." and
// ".." that the "\\*" pattern finds. A folder that cannot be searched counts as 0, the same as an
// empty one.
int CountFiles(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  int count = 0;
  if (search == INVALID_HANDLE_VALUE) return 0;
  // FindFirstFileA has already filled found with the first entry, so it is counted before
  // FindNextFileA overwrites it.
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return count;
}

}  // namespace

// The checks share one folder and build on each other: ROUTE.rte stays from the first write to the
// end, NEW.rte exists only from its Commit to the DeleteFileA. Moving a step changes the texts and
// file counts that later checks expect.
int main(int argc, char** argv) {
  using namespace skarvel;
  using namespace skarvel::test;
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  const std::string file = dir + "\\ROUTE.rte";

  Check(std::strcmp(kPathSeparators, "\\:") == 0 && kFolderSeparator == '\\', "separators");

  TLineList lines;
  lines.Add("a\xE9\xFF");
  lines.Add("");
  lines.Add("b");
  ReplaceFileWithLines(lines, file);
  TLineList back;
  LoadFromFile(back, file);
  Check(TextOf(back) == "a\xE9\xFF\r\n\r\nb\r\n", "write and load keep the bytes");
  Check(FileExists(file) && !FolderExists(file), "a file is a file");
  Check(FolderExists(dir) && !FileExists(dir), "a folder is no file");
  Check(!FileExists(dir + "\\missing") && !FolderExists(dir + "\\missing"), "missing path");

  TLineList other;
  other.Add("replaced");
  ReplaceFileWithLines(other, file);
  // back still holds the three lines loaded before, so this also shows that loading replaces a
  // list's content instead of adding to it.
  LoadFromFile(back, file);
  Check(TextOf(back) == "replaced\r\n", "replace puts the new text in place");
  Check(CountFiles(dir) == 1, "replace leaves no temporary file");

  {
    // A file that appeared at a new file's name after the look is kept unless the question
    // allows otherwise.
    TWriteGroup group;
    group.Create(lines, file);
    // Commit gets no question here, so the name already taken by ROUTE.rte gives Kept with an
    // empty Error: a kept file is an outcome, not a failure.
    const std::vector<TWriteGroup::TOutcome> outcomes = group.Commit();
    Check(outcomes.size() == 1 && outcomes[0].Kept && outcomes[0].Error.empty(),
          "a new file never replaces an existing one unasked");
  }
  LoadFromFile(back, file);
  Check(TextOf(back) == "replaced\r\n" && CountFiles(dir) == 1,
        "the existing file keeps its text, no temporary is left");
  const std::string fresh = dir + "\\NEW.rte";
  std::string identity;
  {
    TWriteGroup group;
    group.Create(lines, fresh, &identity);
    // This look falls between Create and Commit, so it also shows that a look into the folder
    // leaves the pending text of a running program alone; otherwise the Commit below could not put
    // it in place.
    Check(LookAtRouteFile(fresh).Kind == TRouteFileLook::Nothing, "a new file waits for Commit");
    const std::vector<TWriteGroup::TOutcome> outcomes = group.Commit();
    Check(outcomes.size() == 1 && !outcomes[0].Kept && outcomes[0].Error.empty() &&
              LookAtRouteFile(fresh).Kind == TRouteFileLook::File &&
              LookAtRouteFile(fresh).Identity == identity && !identity.empty(),
          "a new file is created, with the identity it was given");
  }
  Check(LookAtRouteFile(dir).Kind == TRouteFileLook::Folder, "a folder at the route name is seen");
  Check(ErrorOf([&] { ReplaceFileWithLines(lines, dir); }) ==
            "cannot write " + dir + ": a folder has that name",
        "a folder at the route name fails");
  {
    TWriteGroup group;
    // The two files swap texts: NEW.rte held the three lines and gets "replaced", ROUTE.rte the
    // reverse. A file left unreplaced would therefore show in the loads below.
    group.Replace(other, fresh);
    group.Replace(lines, file);
    const std::vector<TWriteGroup::TOutcome> outcomes = group.Commit();
    Check(outcomes.size() == 2 && outcomes[0].Error.empty() && outcomes[1].Error.empty(),
          "a group replaces");
  }
  LoadFromFile(back, fresh);
  Check(TextOf(back) == "replaced\r\n", "the group's first file is in place");
  LoadFromFile(back, file);
  Check(TextOf(back) == "a\xE9\xFF\r\n\r\nb\r\n", "the group's second file is in place");
  Check(CountFiles(dir) == 2, "the group leaves no temporary file");
  ::DeleteFileA(fresh.c_str());

  const std::string missing = dir + "\\missing\\ROUTE.rte";
  // Here the folder is missing as well, which Windows reports with another error code than a
  // missing file, yet the message must be the same.
  const std::string loadError = ErrorOf([&] { LoadFromFile(back, missing); });
  Check(loadError == "cannot open " + missing + ": the file does not exist",
        "load error names the file and the reason in the words of every side");
  Check(!ErrorOf([&] { ReplaceFileWithLines(other, missing); }).empty(),
        "replace into a missing folder fails");
  Check(!ErrorOf([&] { ReplaceFileWithLines(other, dir); }).empty(), "replacing a folder fails");

  // A program writing the file keeps us from loading it, and its contents stay.
  HANDLE writer = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(writer != INVALID_HANDLE_VALUE, "open for writing");
  // The writer's handle shares reading and writing, so the refusal has to come from how the loader
  // opens the file.
  Check(!ErrorOf([&] { LoadFromFile(back, file); }).empty(), "load refuses a file being written");
  CloseHandle(writer);
  Check(CountFiles(dir) == 1, "failures leave no temporary file");

  // Only temporaries of ended runs are removed, by the first look into their folder; a name that
  // only looks like ours stays, however old.
  const std::string temps = dir + "\\temps";
  ::CreateDirectoryA(temps.c_str(), nullptr);
  for (const char* name :
       {".skarvel-user-notes.tmp", ".skarvel-backup.tmp", ".skarvel-4000001-0.tmp"})
    ::CloseHandle(::CreateFileA((temps + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  // The look must stay the first operand: it does the removing, and && evaluates left to right, so
  // the count and the attribute query see its result. Three files were made and one goes, which
  // leaves 2.
  Check(LookAtRouteFile(temps + "\\ROUTE.rte").Kind == TRouteFileLook::Nothing &&
            CountFiles(temps) == 2 &&
            ::GetFileAttributesA((temps + "\\.skarvel-4000001-0.tmp").c_str()) ==
                INVALID_FILE_ATTRIBUTES,
        "a dead run's temporary goes, the user's look-alikes stay");

  std::printf("%s\n", failures ? "files_check: failed" : "files_check: all passed");
  return failures ? 1 : 0;
}
