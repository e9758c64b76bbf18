// Where plan points saved without position are placed; no reading of any source here.
#include "core/navdata.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <tuple>
#include <new>
#include <utility>

#include "core/coordinates.h"
#include "core/errors.h"
#include "core/text.h"

namespace skarvel {

// Places route points that lack a position by looking them up in navigation sources and choosing
// among the same-named candidates. ResolveRoute goes through the points in order, ResolvePoint
// finds a placed neighbour to measure from, and Resolve tries the point's airway, then each source
// in turn, then other regions nearby. TNavData, shared by the plans of a batch, opens its sources
// on first use and keeps the airways it has built. TAirway turns a name's segments into a graph,
// which Named and Same search by ident and Follow walks. ExplainRoute runs after resolution,
// reporting Found and FoundIn.
const std::vector<std::unique_ptr<TNavSource>>& TNavData::Sources() {
  if (!Done) {
    // Set before the attempt, so the opening runs once even when it fails; later calls use the
    // kept Failure or List.
    Done = true;
    try {
      List = Open(MissingText);
    } catch (const std::bad_alloc&) {
      Failure = "not enough memory to open the navigation data";
    } catch (const std::exception& e) {
      Failure = e.what();
    }
    // Finding nothing is no failure: the empty list is returned and ResolvePoint puts this text in
    // its message.
    if (Failure.empty() && List.empty() && MissingText.empty())
      MissingText = "no navigation data was found";
  }
  if (!Failure.empty()) throw ENavDataError(Failure);
  return List;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadiusMiles = 3440.065;  // mean radius, nautical miles

const char* KindName(TNavKind kind) {
  static const char* const kNames[] = {"airport", "intersection", "VOR", "NDB"};  // by TNavKind
  return kNames[static_cast<int>(kind)];
}

const char* KindName(const TRoutePoint& point) {
  return point.AnyKind ? "waypoint" : KindName(point.Kind);
}

// The plan's region, or empty when it gives none: empty, ZZ (user points) and KK (route finder)
// stand for no region.
std::string RegionOf(const TRoutePoint& point) {
  std::string region = UpperCase(Trim(point.Region));
  if (region == "ZZ" || region == "KK") region.clear();
  return region;
}

// "point 4 MEDAN (intersection, K5)".
std::string Describe(const TRoutePoint& point, std::size_t index) {
  std::string text =
      "point " + std::to_string(index + 1) + " " + Shown(point.Ident) + " (" + KindName(point);
  const std::string region = RegionOf(point);
  // An airport's region is left out, since Resolve does not search by it.
  if (!region.empty() && !(point.Kind == TNavKind::Airport && !point.AnyKind))
    text += ", " + Shown(region);
  if (!point.Airport.empty()) text += ", airport " + Shown(point.Airport);
  return text + ")";
}

// The limits themselves pass. A NaN position must not get through: Nearest could keep it as best,
// since no later distance compares below NaN.
bool ValidPosition(const TNavCandidate& c) {
  return std::isfinite(c.Latitude) && std::isfinite(c.Longitude) && std::fabs(c.Latitude) <= 90 &&
         std::fabs(c.Longitude) <= 180;
}

// Where distances are measured from; To has a meaning only while Known is true, else it measures
// from 0, 0.
struct TReference {
  bool Known = false;
  double Latitude = 0, Longitude = 0;
  double To(const TNavCandidate& c) const {
    return DistanceMiles(Latitude, Longitude, c.Latitude, c.Longitude);
  }
};

// The candidates a source gives for the point, narrowed to its terminal area: those of the
// airport the plan names (none of them: the en-route ones), or without one the en-route ones
// when there are any.
std::vector<TNavCandidate> AskSource(TNavSource& source, const TRoutePoint& point,
                                     const std::string& ident) {
  std::vector<TNavCandidate> all;
  // The order counts when Nearest takes the first that passes: for a point of any kind an
  // intersection goes before a VOR, an NDB and an airport.
  static const TNavKind kEvery[] = {TNavKind::Intersection, TNavKind::Vor, TNavKind::Ndb,
                                    TNavKind::Airport};
  for (TNavKind kind : kEvery) {
    if (!point.AnyKind && kind != point.Kind) continue;
    for (TNavCandidate& c : source.Candidates(ident, kind)) {
      c.Kind = kind;
      if (ValidPosition(c)) all.push_back(std::move(c));
    }
  }
  // Terminal points of an airport the plan does not name go into neither list; they come back only
  // through all, when the plan names no airport and there is no en-route point.
  std::vector<TNavCandidate> area, enroute;
  for (const TNavCandidate& c : all) {
    if (c.Airport.empty())
      enroute.push_back(c);
    else if (!point.Airport.empty() && SameTextAscii(c.Airport, point.Airport))
      area.push_back(c);
  }
  if (!area.empty()) return area;
  if (!enroute.empty() || !point.Airport.empty()) return enroute;
  return all;
}

// The candidate nearest to the reference among those that pass, or nullptr; the first one
// when the reference is unknown.
template <class Passes>
const TNavCandidate* Nearest(const std::vector<TNavCandidate>& candidates,
                             const TReference& reference, Passes passes) {
  const TNavCandidate* best = nullptr;
  double bestMiles = 0;
  for (const TNavCandidate& c : candidates) {
    if (!passes(c)) continue;
    if (!reference.Known) return &c;
    const double miles = reference.To(c);
    // Strict, so the earliest of equally distant candidates stays.
    if (!best || miles < bestMiles) {
      best = &c;
      bestMiles = miles;
    }
  }
  return best;
}

// Places the point or throws. The first step that yields a candidate ends the search, so a nearer
// one in a later source is not considered.
void Resolve(TRoutePoint& point, std::size_t index, const TReference& reference, TNavData& data) {
  const std::vector<std::unique_ptr<TNavSource>>& sources = data.Sources();
  const std::string ident = UpperCase(Trim(point.Ident));
  const bool airport = point.Kind == TNavKind::Airport && !point.AnyKind;
  // Airports are looked up by ident alone: their region is no part of how they are named.
  const std::string region = airport ? std::string() : RegionOf(point);
  const auto inRegion = [&](const TNavCandidate& c) {
    return region.empty() || SameTextAscii(c.Region, region);
  };
  // Needs a known reference, tested before its use below. At the limit of 250 miles a candidate
  // 240 miles off passes and one 260 miles off does not.
  const auto nearbyElsewhere = [&](const TNavCandidate& c) {
    return !SameTextAscii(c.Region, region) && reference.To(c) <= kOtherRegionMiles;
  };
  // Found keeps the candidate whole, decimal texts included. Once Placed is set, the point can be
  // the reference for others.
  auto take = [&](const TNavCandidate& c, const std::string& source) {
    point.Found = c;
    point.FoundIn = source;
    point.Placed = true;
    point.Latitude = c.Latitude;
    point.Longitude = c.Longitude;
  };
  // A point saved with its airway but without region is one of that airway's points: a
  // same-named fix nearer to the route may lie off it.
  if (!point.Airway.empty() && region.empty()) {
    const TAirway& airway = data.Airway(point.Airway);
    std::vector<TNavCandidate> onAirway;
    for (const std::size_t i : airway.Named(ident)) {
      TNavCandidate c = airway.Point(i);
      if ((point.AnyKind || c.Kind == point.Kind) && ValidPosition(c))
        onAirway.push_back(std::move(c));
    }
    if (const TNavCandidate* c =
            Nearest(onAirway, reference, [](const TNavCandidate&) { return true; }))
      return take(*c, airway.Source);
  }
  // answers[i] belongs to sources[i] and is kept for the second pass, so no source is asked twice
  // for the point.
  std::vector<std::vector<TNavCandidate>> answers;
  answers.reserve(sources.size());
  for (const auto& source : sources) {
    answers.push_back(AskSource(*source, point, ident));
    if (const TNavCandidate* c = Nearest(answers.back(), reference, inRegion))
      return take(*c, source->Name());
  }
  // Sources sometimes disagree on a point's region: another region's point is taken only
  // close to where the route already is.
  if (!region.empty() && reference.Known) {
    // Runs after every source was tried for the plan's region: for a plan that says K5, a K5 point
    // in the second source wins over a nearer K6 point in the first.
    for (std::size_t i = 0; i < sources.size(); ++i)
      if (const TNavCandidate* c = Nearest(answers[i], reference, nearbyElsewhere))
        return take(*c, sources[i]->Name());
  }
  std::string names;
  for (const auto& source : sources) {
    names += (names.empty() ? "" : ", ") + source->Name();
    const std::string skipped = source->Skipped();
    if (!skipped.empty()) names += " (" + skipped + ")";
  }
  throw ENavDataError(Describe(point, index) + " is in none of: " + names);
}

}  // namespace

// Haversine formula. One degree along a meridian gives 3440.065 * pi / 180, about 60.04 miles.
double DistanceMiles(double lat1, double lon1, double lat2, double lon2) {
  const double toRadians = kPi / 180;
  const double p1 = lat1 * toRadians, p2 = lat2 * toRadians;
  const double dp = p2 - p1, dl = (lon2 - lon1) * toRadians;
  const double a = std::sin(dp / 2) * std::sin(dp / 2) +
                   std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  // Rounding can lift a just above 1 for nearly opposite positions, where asin would give NaN.
  return 2 * kEarthRadiusMiles * std::asin(std::sqrt(std::fmin(1.0, a)));
}

// Changes point only after every check has passed, so a refused candidate leaves it as it was.
const char* PlaceWayPoint(const TNavCandidate& candidate, bool airport, TWayPoint& point) {
  std::string lat, lon;
  // Both texts or neither: with one missing, both coordinates come from the doubles.
  const bool fromText = !candidate.LatitudeText.empty() && !candidate.LongitudeText.empty();
  const bool ok = fromText ? ConvertXmlCoordinate(candidate.LatitudeText, true, lat) &&
                                 ConvertXmlCoordinate(candidate.LongitudeText, false, lon)
                           : ConvertDoubleCoordinate(candidate.Latitude, true, lat) &&
                                 ConvertDoubleCoordinate(candidate.Longitude, false, lon);
  if (!ok) return "position";
  if (airport) {
    const double elevation = candidate.Elevation;
    if (!std::isfinite(elevation) || std::fabs(elevation) > 1e6) return "elevation";
    point.Altitude = static_cast<float>(elevation);
  }
  point.Latitude = std::move(lat);
  point.Longitude = std::move(lon);
  return nullptr;
}

void ResolvePoint(std::vector<TRoutePoint>& points, std::size_t index, TNavData& data) {
  TReference reference;
  // The previous point placed; for the departure, the first point after it that is placed.
  for (std::size_t j = index; j-- > 0 && !reference.Known;)
    if (points[j].Placed) reference = {true, points[j].Latitude, points[j].Longitude};
  // Runs for any point with none placed before it, not just the departure. With no point placed at
  // all the reference stays unknown.
  for (std::size_t j = index + 1; j < points.size() && !reference.Known; ++j)
    if (points[j].Placed) reference = {true, points[j].Latitude, points[j].Longitude};
  const auto& sources = data.Sources();
  if (sources.empty())
    throw ENavDataError(Describe(points[index], index) + " has no coordinates and " +
                        data.Missing());
  Resolve(points[index], index, reference, data);
}

// Forward order matters, as each point placed becomes the reference for the next: with point 1
// given and 2 and 3 open, 2 is measured from 1 and 3 from 2.
void ResolveRoute(std::vector<TRoutePoint>& points, TNavData& data) {
  for (std::size_t i = 0; i < points.size(); ++i)
    if (!points[i].Placed && points[i].Wanted) ResolvePoint(points, i, data);
}

const TAirway& TNavData::Airway(std::string_view name) {
  std::string key = UpperCase(name);
  const auto known = Airways.find(key);
  if (known != Airways.end()) return known->second;
  TAirway airway;
  for (const auto& source : Sources()) {
    if (!source->HasAirways()) continue;
    const std::vector<TAirwaySegment> segments = source->AirwaySegments(key);
    if (segments.empty()) continue;
    airway = TAirway(key, source->Name(), segments);
    break;
  }
  // A name found nowhere is stored as an empty airway, so it is not looked up again; when a source
  // throws, nothing is stored and the next call asks anew.
  return Airways[std::move(key)] = std::move(airway);
}

namespace {

// Whether a comes before b, letter case disregarded: the order of their upper-cased bytes.
bool UpperLess(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const auto x = static_cast<unsigned char>(UpperAscii(a[i]));
    const auto y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

}  // namespace

TAirway::TAirway(std::string name, std::string source, const std::vector<TAirwaySegment>& segments)
    : Name(std::move(name)), Source(std::move(source)) {
  // Ends (2s the From, 2s + 1 the To of segment s) are one point when fragment, kind, ident and
  // position are; points are numbered as first met.
  const std::size_t ends = 2 * segments.size();
  const auto end = [&](std::size_t e) -> const TNavCandidate& {
    return e % 2 == 0 ? segments[e / 2].From : segments[e / 2].To;
  };
  std::vector<std::string> idents(ends);
  std::vector<std::size_t> order(ends);
  for (std::size_t e = 0; e < ends; ++e) {
    idents[e] = UpperCase(end(e).Ident);
    order[e] = e;
  }
  // Positions first: they tell most points apart without comparing texts.
  const auto key = [&](std::size_t e) {
    const TNavCandidate& c = end(e);
    return std::tie(c.Latitude, c.Longitude, segments[e / 2].Fragment, c.Kind, idents[e]);
  };
  // Stable, so the lowest end leads each group of equal keys.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  std::vector<std::size_t> first(ends);  // the first end of each end's point
  // Equal keys are neighbours, so the leader is handed along: segments A-B and B-C, with ends 0 to
  // 3, give first 0, 1, 1, 3.
  for (std::size_t i = 0; i < ends; ++i)
    first[order[i]] = i > 0 && key(order[i]) == key(order[i - 1]) ? first[order[i - 1]] : order[i];
  constexpr std::uint32_t kNoNode = static_cast<std::uint32_t>(-1);
  std::vector<std::uint32_t> node(ends, kNoNode);
  for (std::size_t e = 0; e < ends; ++e) {
    // True when e is the lowest end of its point; the ends of A-B and B-C get nodes 0, 1, 1, 2.
    // Region, airport and decimal texts are no part of the key and come from this end alone.
    if (node[first[e]] == kNoNode) {
      node[first[e]] = static_cast<std::uint32_t>(Nodes.size());  // of at most 2 kMostSegments
      const TNavCandidate& c = end(e);
      TNode& point = Nodes.emplace_back();
      point.Latitude = c.Latitude;
      point.Longitude = c.Longitude;
      point.Kind = c.Kind;
      point.Text = static_cast<std::uint32_t>(Texts.size());
      const std::string* const texts[] = {&c.Ident, &c.Region, &c.Airport, &c.LatitudeText,
                                          &c.LongitudeText};
      for (std::size_t t = 0; t < 5; ++t) {
        Texts += *texts[t];
        // Checked before the offset is narrowed to 32 bits.
        if (Texts.size() > UINT32_MAX)
          throw ENavDataError("airway " + Shown(Name) + " of " + Source + " is too large");
        point.Ends[t] = static_cast<std::uint32_t>(Texts.size());
      }
    }
    node[e] = node[first[e]];
  }
  ByIdent.resize(Nodes.size());
  for (std::size_t i = 0; i < Nodes.size(); ++i) ByIdent[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(ByIdent.begin(), ByIdent.end(), [&](std::uint32_t a, std::uint32_t b) {
    return UpperLess(Ident(a), Ident(b));
  });
  // Each point's links in the order of the segments: a breadth-first search tries them so.
  LinksOf.assign(Nodes.size() + 1, 0);
  // Counts go one slot up so that the sums become starts: nodes 0, 1, 1, 2 give 0, 1, 2, 1, then
  // 0, 1, 3, 4, and node 1 has links 1 and 2.
  for (std::size_t e = 0; e < ends; ++e) ++LinksOf[node[e] + 1];
  for (std::size_t i = 1; i < LinksOf.size(); ++i) LinksOf[i] += LinksOf[i - 1];
  Links.resize(ends);
  std::vector<std::uint32_t> next(LinksOf.begin(), LinksOf.end() - 1);
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const std::uint32_t from = node[2 * s], to = node[2 * s + 1];
    const char direction = segments[s].Direction;
    // A one-way segment is kept at both points: for 'F' the way to To is allowed and the way back
    // is stored as not allowed.
    Links[next[from]++] = {to, direction != 'B'};
    Links[next[to]++] = {from, direction != 'F'};
  }
}

std::string_view TAirway::TextOf(std::size_t i, std::size_t text) const {
  const TNode& node = Nodes[i];
  // The texts lie end to end: with MEDAN and K5 first in Texts, the ident is 0 to 5 and the region
  // 5 to 7.
  const std::uint32_t from = text == 0 ? node.Text : node.Ends[text - 1];
  return std::string_view(Texts).substr(from, node.Ends[text] - from);
}

TNavCandidate TAirway::Point(std::size_t i) const {
  TNavCandidate c;
  c.Ident = TextOf(i, 0);
  c.Region = TextOf(i, 1);
  c.Airport = TextOf(i, 2);
  c.LatitudeText = TextOf(i, 3);
  c.LongitudeText = TextOf(i, 4);
  c.Latitude = Nodes[i].Latitude;
  c.Longitude = Nodes[i].Longitude;
  c.Kind = Nodes[i].Kind;
  return c;
}

std::pair<const std::uint32_t*, const std::uint32_t*> TAirway::RunOf(
    std::string_view ident) const {
  const std::uint32_t* const from = ByIdent.data();
  const std::uint32_t* const to = from + ByIdent.size();
  // The two searches pass their arguments in opposite order, hence two lambdas. For an unknown
  // ident both stop at the same place and the run is empty.
  return {std::lower_bound(from, to, ident,
                           [&](std::uint32_t i, std::string_view x) { return UpperLess(Ident(i), x); }),
          std::upper_bound(from, to, ident, [&](std::string_view x, std::uint32_t i) {
            return UpperLess(x, Ident(i));
          })};
}

std::vector<std::size_t> TAirway::Named(std::string_view ident) const {
  const auto [from, to] = RunOf(ident);
  return std::vector<std::size_t>(from, to);
}

std::size_t TAirway::Same(std::string_view ident, double latitude, double longitude) const {
  constexpr double kSamePointMiles = 1;
  std::size_t best = kNone;
  // Starts at the limit, so one comparison does for both limit and nearest; a point exactly a mile
  // off counts, and of equally near ones the last wins.
  double bestMiles = kSamePointMiles;
  const auto [from, to] = RunOf(ident);
  for (auto i = from; i != to; ++i) {
    const double miles =
        DistanceMiles(latitude, longitude, Nodes[*i].Latitude, Nodes[*i].Longitude);
    if (miles <= bestMiles) {
      best = *i;
      bestMiles = miles;
    }
  }
  return best;
}

std::vector<std::size_t> TAirway::Follow(std::size_t start,
                                         const std::function<bool(std::size_t)>& arrives) const {
  // Also marks the points already reached; start leads to itself so that no link enters it again.
  std::vector<std::size_t> before(Nodes.size(), kNone);
  std::vector<bool> allowed(Nodes.size(), true);  // may the step into the point be flown
  std::deque<std::size_t> queue{start};
  before[start] = start;
  while (!queue.empty()) {
    const std::size_t at = queue.front();
    queue.pop_front();
    if (at != start && arrives(at)) {
      std::vector<std::size_t> path;
      for (std::size_t i = at; i != start; i = before[i]) path.push_back(i);
      std::reverse(path.begin(), path.end());
      std::size_t from = start;
      // The search crosses forbidden links as well and only the path found is checked, so a way
      // against the direction fails with its points named instead of seeming not to exist.
      for (const std::size_t to : path) {
        if (!allowed[to])
          throw EPlanError("airway " + Shown(Name) + " is one-way: it cannot be flown from " +
                           Shown(Ident(from)) + " to " + Shown(Ident(to)));
        from = to;
      }
      return path;
    }
    for (std::size_t l = LinksOf[at]; l < LinksOf[at + 1]; ++l)
      if (const TLink& link = Links[l]; before[link.To] == kNone) {
        before[link.To] = at;
        allowed[link.To] = link.Allowed;
        queue.push_back(link.To);
      }
  }
  return {};
}

void ExplainRoute(const std::vector<TRoutePoint>& route, const std::vector<TWayPoint>& points,
                  TNavData& data) {
  if (!data.Explain) return;
  std::size_t previous = route.size();  // the last point placed before, none yet
  for (std::size_t i = 0; i < route.size(); ++i) {
    const TRoutePoint& point = route[i];
    if (!point.FoundIn.empty()) {
      // Ident, kind and region are told as the chosen candidate has them, not as the plan gave
      // them.
      const TNavCandidate& found = point.Found;
      std::string line = "point " + std::to_string(i + 1) + " " + Shown(found.Ident) + " (" +
                         KindName(found.Kind) +
                         (found.Region.empty() ? "" : ", " + Shown(found.Region)) + ") " +
                         points[i].Latitude + " " + points[i].Longitude + " from " + point.FoundIn;
      if (previous < route.size())
        line += ", " +
                std::to_string(std::llround(DistanceMiles(route[previous].Latitude,
                                                          route[previous].Longitude,
                                                          point.Latitude, point.Longitude))) +
                " NM from point " + std::to_string(previous + 1);
      data.Explain(line);
    }
    // Points the plan placed count too; when point 3 stays unplaced, point 4 is measured from
    // point 2.
    if (point.Placed) previous = i;
  }
}

}  // namespace skarvel
