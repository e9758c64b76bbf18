// The parts of a path, split at the platform's separators; the same code on every side.
#include "platform/filenames.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/text.h"

namespace skarvel {

namespace {

bool IsPathSeparator(char c) { return c != '\0' && std::strchr(kPathSeparators, c) != nullptr; }

std::size_t LastSeparator(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsPathSeparator(path[i - 1])) return i - 1;
  return std::string_view::npos;
}

}  // namespace

std::string StripExtension(std::string_view name) {
  for (std::size_t i = name.size(); i > 0; --i) {
    const char c = name[i - 1];
    if (c == '.') return std::string(name.substr(0, i - 1));
    // The backslash ends the scan on every platform, so "old.d\route" stays whole; "/" does
    // only where it is the folder separator. ":" never does, unlike in the other helpers:
    // "c:a.pln" gives "c:a". Both are the window's rules for the output name; keep them.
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

bool IsSystemSeparator(char c) { return c == '/' || IsPathSeparator(c); }

std::string ExtractSystemFolder(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsSystemSeparator(path[i - 1])) return std::string(path.substr(0, i));
  return {};
}

std::string WithFinalSeparator(std::string folder) {
  if (!folder.empty() && !IsSystemSeparator(folder.back())) folder += kFolderSeparator;
  return folder;
}

const char kPlanExtensions[] = ".pln, .lnmpln, .fms, .fpl, .txt, .xml";

bool IsPlanFileName(std::string_view path) {
  // Exact after upper-casing; the format itself is told by the plan's content.
  const std::string extension = UpperCase(ExtractFileExt(path));
  return extension == ".PLN" || extension == ".LNMPLN" || extension == ".FMS" ||
         extension == ".FPL" || extension == ".TXT" || extension == ".XML";
}

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name.size() > 200 || name.back() == ' ' || name.back() == '.' ||
      name.find_first_of("<>:\"/\\|?*") != std::string_view::npos ||
      std::any_of(name.begin(), name.end(), [](char c) { return IsBlankOrControl(c) && c != ' '; }))
    return false;
  const std::string stem = UpperCase(name.substr(0, name.find('.')));
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  const bool numbered = stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 ||
                                             stem.compare(0, 3, "LPT") == 0) &&
                        stem[3] >= '1' && stem[3] <= '9';
  return !numbered && std::find(std::begin(kDevices), std::end(kDevices), stem) == std::end(kDevices);
}

}  // namespace skarvel
