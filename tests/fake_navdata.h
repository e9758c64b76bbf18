// A source of navigation data for tests: points and airways from a table the test fills.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/navdata.h"

namespace skarvel {

// A source that answers from a table and counts what it is asked.
class TFakeSource : public TNavSource {
 public:
  explicit TFakeSource(std::string name) : Label(std::move(name)) {}
  void Add(TNavKind kind, std::string ident, std::string region, double lat, double lon,
           std::string airport = "", double elevation = 0) {
    TNavCandidate c;
    c.Ident = ident;
    c.Region = std::move(region);
    c.Airport = std::move(airport);
    c.Latitude = lat;
    c.Longitude = lon;
    c.Elevation = elevation;
    Table[{kind, ident}].push_back(c);
  }
  // A segment of airway name from a to b (points added before), direction N, F or B.
  void AddSegment(const std::string& name, TNavKind kind, const std::string& a,
                  const std::string& b, char direction = 'N', long long fragment = 0,
                  std::size_t whichA = 0, std::size_t whichB = 0) {
    TAirwaySegment segment;
    segment.From = Table.at({kind, a}).at(whichA);
    segment.From.Kind = kind;
    segment.To = Table.at({kind, b}).at(whichB);
    segment.To.Kind = kind;
    segment.Direction = direction;
    segment.Fragment = fragment;
    Airways[name].push_back(segment);
  }
  void AddSegments(const std::string& name, const std::vector<TAirwaySegment>& segments) {
    Airways[name].insert(Airways[name].end(), segments.begin(), segments.end());
  }
  std::string Name() const override { return Label; }
  std::string Skipped() const override { return Unread; }
  bool HasAirways() override { return !Airways.empty(); }
  std::vector<TAirwaySegment> AirwaySegments(std::string_view name) override {
    const auto found = Airways.find(std::string(name));
    return found == Airways.end() ? std::vector<TAirwaySegment>() : found->second;
  }
  std::vector<TNavCandidate> Candidates(std::string_view ident, TNavKind kind) override {
    ++Asked;
    const auto found = Table.find({kind, std::string(ident)});
    return found == Table.end() ? std::vector<TNavCandidate>() : found->second;
  }
  int Asked = 0;
  std::string Unread;

 private:
  std::string Label;
  std::map<std::pair<TNavKind, std::string>, std::vector<TNavCandidate>> Table;
  std::map<std::string, std::vector<TAirwaySegment>> Airways;
};

// Navigation data made of fake sources, kept alive by the test.
inline TNavData DataOf(std::vector<TFakeSource*> fakes, int* opened = nullptr) {
  return TNavData([fakes, opened](std::string& missing) {
    if (opened) ++*opened;
    std::vector<std::unique_ptr<TNavSource>> sources;
    for (TFakeSource* fake : fakes) {
      // A source that forwards to the test's fake, so that the test can look at it afterwards.
      struct TForward : TNavSource {
        TFakeSource* To;
        explicit TForward(TFakeSource* to) : To(to) {}
        std::string Name() const override { return To->Name(); }
        std::string Skipped() const override { return To->Skipped(); }
        std::vector<TNavCandidate> Candidates(std::string_view i, TNavKind k) override {
          return To->Candidates(i, k);
        }
        bool HasAirways() override { return To->HasAirways(); }
        std::vector<TAirwaySegment> AirwaySegments(std::string_view name) override {
          return To->AirwaySegments(name);
        }
      };
      sources.push_back(std::make_unique<TForward>(fake));
    }
    if (sources.empty()) missing = "no navigation data was found (looked in X); name one";
    return sources;
  });
}

}  // namespace skarvel
