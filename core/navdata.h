// Where plan points saved without position are placed: the sources' answers and the rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/waypoint.h"

namespace skarvel {

// The kinds of point a source is asked about.
enum class TNavKind { Airport, Intersection, Vor, Ndb };

// One point of a source that bears the ident asked for.
struct TNavCandidate {
  std::string Ident;    // as the source writes it
  std::string Region;   // ICAO region, two letters; empty when the source gives none
  std::string Airport;  // the airport of a terminal point; empty for an en-route point
  // Decimal degrees, north and east positive. A text source also keeps the decimal text it
  // read, so that the route file's rounding is exact from that text; a binary source (SQLite)
  // leaves the texts empty and its double is rounded exactly instead.
  double Latitude = 0, Longitude = 0;
  std::string LatitudeText, LongitudeText;
  double Elevation = 0;  // feet; airports only
  // What the point is: set by the resolution for the kind asked, by a source for airway points.
  TNavKind Kind = TNavKind::Intersection;
};

// One segment of an airway: two points of the source (each with its kind) and the way it may be
// flown.
struct TAirwaySegment {
  TNavCandidate From, To;
  // 'N' either way, 'F' only from From to To, 'B' only from To to From.
  char Direction = 'N';
  // The source's number for the chain the segment belongs to, where the source numbers the
  // separate chains of one name (Little Navmap); 0 where it does not (X-Plane): segments then
  // form chains where they share a point.
  long long Fragment = 0;
};

// A source of positions: an X-Plane data folder or a Little Navmap database.
class TNavSource {
 public:
  virtual ~TNavSource() = default;
  // How a failure message names the source: "little_navmap_msfs24.sqlite (cycle 2410)".
  virtual std::string Name() const = 0;
  // Every point of that kind whose ident (for an airport: ident or ICAO code) equals ident,
  // letter case disregarded. Throws EPlanError (or a subclass) with a clear reason when the
  // source cannot be read.
  virtual std::vector<TNavCandidate> Candidates(std::string_view ident, TNavKind kind) = 0;
  // What the source left unread for this batch and why, told with a point it did not find:
  // "skipped Custom Scenery/KSEA/Earth nav data/apt.dat: not X-Plane's apt.dat". Empty when it
  // read everything it was asked for.
  virtual std::string Skipped() const { return {}; }
  // Whether the source holds airways at all.
  virtual bool HasAirways() { return false; }
  // Every segment of every airway named name (letter case disregarded), in the source's order;
  // none for a name the source does not know. Throws as Candidates does; more than
  // kMostSegments segments of one name fail the look-up.
  virtual std::vector<TAirwaySegment> AirwaySegments(std::string_view name) {
    static_cast<void>(name);
    return {};
  }
};

// More segments of one airway name than any real source holds (the longest airways of a name,
// worldwide, have a few hundred).
constexpr std::size_t kMostSegments = 20000;

// More candidates for one ident than any real source holds: a sign of a hostile file, which a
// source then fails with its reason.
constexpr std::size_t kMostCandidates = 10000;

// The segments of one airway name as chains: its points and the ways between them. Points are one
// node when ident, kind and position are the same (and, where the source numbers its chains, the
// chain), so that separate chains of one name stay apart. A batch keeps thousands: each point is
// kept in a few dozen bytes, and whole as a candidate only when asked for.
class TAirway {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  TAirway() = default;
  TAirway(std::string name, std::string source, const std::vector<TAirwaySegment>& segments);

  std::string Name;
  std::string Source;  // the Name() of the source it comes from

  std::size_t Size() const { return Nodes.size(); }  // the number of points
  // Point i as its source gave it (an airway's points are no airports: no elevation).
  TNavCandidate Point(std::size_t i) const;
  std::string_view Ident(std::size_t i) const { return TextOf(i, 0); }
  TNavKind Kind(std::size_t i) const { return Nodes[i].Kind; }
  double Latitude(std::size_t i) const { return Nodes[i].Latitude; }
  double Longitude(std::size_t i) const { return Nodes[i].Longitude; }

  // The points of the airway of that ident (letter case disregarded), in order.
  std::vector<std::size_t> Named(std::string_view ident) const;
  // The point of the airway that is the point of that ident and position: the nearest of its
  // ident within a mile (the data may give a fix and the VOR at its spot, each on one of two
  // airways); kNone when there is none.
  std::size_t Same(std::string_view ident, double latitude, double longitude) const;
  // The points from start (left out) to the first point that arrives(i) is true for, fewest
  // first, along the chain that holds start; empty when none of that chain is. Throws
  // EPlanError when the way runs against a one-way segment, naming the airway and the points.
  std::vector<std::size_t> Follow(std::size_t start,
                                  const std::function<bool(std::size_t)>& arrives) const;

 private:
  struct TNode {
    double Latitude, Longitude;
    TNavKind Kind;
    // Where its texts start in Texts (ident, region, airport, latitude, longitude), and where
    // each ends.
    std::uint32_t Text;
    std::uint32_t Ends[5];
  };
  struct TLink {
    std::uint32_t To;
    bool Allowed;  // from the point the link is kept at to To
  };
  std::string_view TextOf(std::size_t i, std::size_t text) const;
  // The entries of ByIdent of ident (letter case disregarded): [first, second).
  std::pair<const std::uint32_t*, const std::uint32_t*> RunOf(std::string_view ident) const;
  std::vector<TNode> Nodes;
  std::string Texts;
  std::vector<TLink> Links;          // each point's links together, in the order of the segments
  std::vector<std::uint32_t> LinksOf;  // where each point's links start, and their end
  std::vector<std::uint32_t> ByIdent;  // the points by ident upper-cased, then in order
};

// The sources of one batch, in the order they are tried, opened the first time a plan needs
// one: a batch of plans that carry every position never touches them.
class TNavData {
 public:
  // Gives the sources; when it gives none, missing says where they were looked for and how to
  // name one. What it throws fails every plan that needs a source, with its message.
  using TOpen = std::function<std::vector<std::unique_ptr<TNavSource>>(std::string& missing)>;
  explicit TNavData(TOpen open) : Open(std::move(open)) {}

  // Opens the sources on the first call. Throws ENavDataError with the opening's reason.
  const std::vector<std::unique_ptr<TNavSource>>& Sources();
  const std::string& Missing() const { return MissingText; }
  // Given: takes a line for each point placed from a source (ExplainRoute), so that users can
  // check what was chosen.
  std::function<void(const std::string& line)> Explain;

  // The airway named name (letter case disregarded) of the first source that has it, built once
  // for the batch; without nodes when no source has it. Throws as the sources do.
  const TAirway& Airway(std::string_view name);

 private:
  TOpen Open;
  bool Done = false;
  std::string Failure;  // why the opening failed
  std::string MissingText;
  std::vector<std::unique_ptr<TNavSource>> List;
  // By name upper-cased; an airway stays where it is as others are added.
  std::unordered_map<std::string, TAirway> Airways;
};

// One point of a plan's route as the resolution sees it, in route order (the departure first,
// the destination last).
struct TRoutePoint {
  std::string Ident;
  TNavKind Kind = TNavKind::Intersection;
  bool AnyKind = false;  // the plan does not say what the point is: every kind is asked for
  std::string Region;    // as the plan gives it; empty, ZZ and KK mean none
  std::string Airport;   // the airport of a terminal point (ICAOAirport), when given
  // The airway the route reaches the point by, when given: without a region, the point is first
  // looked for among that airway's points.
  std::string Airway;
  // Placed: the plan gave the position, or a source did (then Found holds it). Wanted: the route
  // file needs the point's position (an airport between the two endpoints is not written).
  bool Placed = false, Wanted = true;
  double Latitude = 0, Longitude = 0;
  TNavCandidate Found;
  std::string FoundIn;  // the source's Name()
};

// Candidates further than this from the previous point are never taken from another region.
constexpr double kOtherRegionMiles = 250;

// Gives every wanted point that has no position one from data's sources, in route order. Per
// point: the candidates of its ident and kind (and of its terminal area, when given; else the
// en-route ones before terminal ones); those of its region (none given: all) in the first source
// that has any, else those of another region within kOtherRegionMiles of the previous point, in
// the first source that has any; among several, the one nearest to the previous point by great
// circle. The departure airport's "previous point" is the next point the plan places itself; an
// airport ignores regions. Throws ENavDataError naming the point (its number from 1, ident,
// kind and region) and the sources searched, or where no source was found.
void ResolveRoute(std::vector<TRoutePoint>& points, TNavData& data);

// Places the one point points[index] by that rule, with the previous point placed (or, for the
// first, the next one given). Throws as ResolveRoute does.
void ResolvePoint(std::vector<TRoutePoint>& points, std::size_t index, TNavData& data);

// Gives data.Explain, when set, a line for each point of points that a source placed, with
// points[i] as written to the route file: "point 3 TOBAK (intersection, ED) N50.033 E008.383
// from SOURCE, 12 NM from point 2".
void ExplainRoute(const std::vector<TRoutePoint>& route, const std::vector<TWayPoint>& points,
                  TNavData& data);

// The route-file coordinates of a candidate's position into point: exactly from its decimal
// texts when it has them (ConvertXmlCoordinate), else exactly from its doubles
// (ConvertDoubleCoordinate). An airport also takes its elevation
// as altitude. Null when placed, else what is not valid: "position" or "elevation".
const char* PlaceWayPoint(const TNavCandidate& candidate, bool airport, TWayPoint& point);

// Great-circle distance in nautical miles between two positions in decimal degrees.
double DistanceMiles(double lat1, double lon1, double lat2, double lon2);

}  // namespace skarvel
