// From the track table to the centre line: straights and circular bends through the
// control points, measured by arc length, with heights interpolated monotonically
// between keys (so equal keys give exactly level road), banking from the curvature, and
// the gaps of the jumps.
#include <algorithm>
#include <cmath>

#include "tools/track_layout.h"

namespace {

struct Point2 {
  double x = 0.0, z = 0.0;
};

Point2 lerp2(Point2 a, Point2 b, double ta, double tb, double t) {
  double w = (t - ta) / (tb - ta);
  return {a.x + (b.x - a.x) * w, a.z + (b.z - a.z) * w};
}

// The closed loop as straights between the control points, each corner rounded by a
// circular arc of its own radius (tangent to both straights), sampled densely, with the
// cumulative horizontal length. Constant radius through a bend lets a glider hold one
// steering angle; a corner without a radius must be a straight point.
struct DenseCurve {
  std::vector<Point2> points;
  std::vector<double> length;  // length[i] from points[0]; one extra entry closes the loop
};

struct Fillet {
  Point2 enter, leave;  // tangent points on the incoming and outgoing straights
  Point2 centre;
  double radius = 0.0, turn = 0.0;  // turn: signed angle, positive turning right
};

Fillet filletAt(Point2 prev, Point2 corner, Point2 next, double radius) {
  double ax = corner.x - prev.x, az = corner.z - prev.z, bx = next.x - corner.x, bz = next.z - corner.z;
  double la = std::hypot(ax, az), lb = std::hypot(bx, bz);
  ax /= la, az /= la, bx /= lb, bz /= lb;
  Fillet f;
  f.turn = std::atan2(ax * bz - az * bx, ax * bx + az * bz);
  f.radius = radius;
  double t = radius * std::tan(std::fabs(f.turn) * 0.5);
  f.enter = {corner.x - ax * t, corner.z - az * t};
  f.leave = {corner.x + bx * t, corner.z + bz * t};
  // With y up, a right turn's centre lies to the right: (-az, ax) in x-z.
  double side = f.turn >= 0.0 ? 1.0 : -1.0;
  f.centre = {f.enter.x - az * radius * side, f.enter.z + ax * radius * side};
  return f;
}

void appendLine(std::vector<Point2>& out, Point2 a, Point2 b) {
  int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.z - a.z))));
  for (int k = 0; k < steps; ++k) out.push_back(lerp2(a, b, 0.0, 1.0, static_cast<double>(k) / steps));
}

void appendArc(std::vector<Point2>& out, const Fillet& f) {
  double a0 = std::atan2(f.enter.z - f.centre.z, f.enter.x - f.centre.x);
  int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(f.turn) * f.radius * 2.0)));
  for (int k = 0; k < steps; ++k) {
    double a = a0 + f.turn * k / steps;
    out.push_back({f.centre.x + f.radius * std::cos(a), f.centre.z + f.radius * std::sin(a)});
  }
}

DenseCurve sampleCircuit(const std::vector<TrackControlPoint>& cps) {
  int n = static_cast<int>(cps.size());
  auto at = [&](int i) {
    const TrackControlPoint& c = cps[((i % n) + n) % n];
    return Point2{c.x, c.z};
  };
  std::vector<Fillet> fillets;
  for (int i = 0; i < n; ++i) fillets.push_back(filletAt(at(i - 1), at(i), at(i + 1), cps[i].radius));
  DenseCurve curve;
  for (int i = 0; i < n; ++i) {
    appendArc(curve.points, fillets[i]);
    appendLine(curve.points, fillets[i].leave, fillets[(i + 1) % n].enter);
  }
  curve.length.push_back(0.0);
  for (size_t i = 1; i <= curve.points.size(); ++i) {
    Point2 a = curve.points[i - 1], b = curve.points[i % curve.points.size()];
    curve.length.push_back(curve.length.back() + std::hypot(b.x - a.x, b.z - a.z));
  }
  return curve;
}

// The curve point at arc length s (any value; wraps around the loop).
Point2 curveAt(const DenseCurve& curve, double s) {
  double total = curve.length.back();
  s = std::fmod(s, total);
  if (s < 0.0) s += total;
  size_t i = std::upper_bound(curve.length.begin(), curve.length.end(), s) - curve.length.begin();
  i = std::min(std::max<size_t>(i, 1), curve.points.size());
  double segment = curve.length[i] - curve.length[i - 1];
  double w = segment > 0.0 ? (s - curve.length[i - 1]) / segment : 0.0;
  Point2 a = curve.points[i - 1], b = curve.points[i % curve.points.size()];
  return {a.x + (b.x - a.x) * w, a.z + (b.z - a.z) * w};
}

// Arc length of the curve point nearest to (x, z).
double nearestArcLength(const DenseCurve& curve, double x, double z) {
  double best = 1e300, bestS = 0.0;
  for (size_t i = 0; i < curve.points.size(); ++i) {
    double d = std::hypot(curve.points[i].x - x, curve.points[i].z - z);
    if (d < best) {
      best = d;
      bestS = curve.length[i];
    }
  }
  return bestS;
}

double wrapArc(double s, double total) {
  s = std::fmod(s, total);
  return s < 0.0 ? s + total : s;
}

struct Key {
  double s, h;
};

// Periodic monotone cubic (PCHIP) through the keys: no overshoot, and level between two
// equal keys.
double monotoneHeight(const std::vector<Key>& keys, double total, double s) {
  int n = static_cast<int>(keys.size());
  if (n == 0) return 0.0;
  if (n == 1) return keys[0].h;
  auto key = [&](int i) {
    int wraps = static_cast<int>(std::floor(static_cast<double>(i) / n));
    Key k = keys[i - wraps * n];
    return Key{k.s + wraps * total, k.h};
  };
  auto secant = [&](int i) {
    Key a = key(i), b = key(i + 1);
    return (b.h - a.h) / (b.s - a.s);
  };
  auto slope = [&](int i) {
    double d0 = secant(i - 1), d1 = secant(i);
    if (d0 * d1 <= 0.0) return 0.0;
    double h0 = key(i).s - key(i - 1).s, h1 = key(i + 1).s - key(i).s;
    double w1 = 2.0 * h1 + h0, w2 = h1 + 2.0 * h0;
    return (w1 + w2) / (w1 / d0 + w2 / d1);
  };
  s = wrapArc(s, total);
  int i = n - 1;
  while (i > 0 && keys[i].s > s) --i;
  if (keys[0].s > s) i = -1;  // before the first key: the segment from the last one
  Key a = key(i), b = key(i + 1);
  double h = b.s - a.s, t = (s - a.s) / h;
  double t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * a.h + (t3 - 2 * t2 + t) * h * slope(i) +
         (-2 * t3 + 3 * t2) * b.h + (t3 - t2) * h * slope(i + 1);
}

// Height keys in arc length: the table's keys plus the level zones, which replace every
// table key inside them.
std::vector<Key> heightKeys(const TrackDesign& design, const DenseCurve& curve, double origin,
                            std::vector<std::pair<double, double>>& zones) {
  double total = curve.length.back();
  double spacing = total / design.waypointCount;
  std::vector<Key> keys;
  zones.clear();
  for (const LevelZone& zone : design.levelZones) {
    double s = wrapArc(nearestArcLength(curve, zone.x, zone.z) - origin, total);
    zones.push_back({s - zone.before, s + zone.after});
    keys.push_back({wrapArc(s - zone.before, total), zone.height});
    keys.push_back({wrapArc(s + zone.after, total), zone.height});
  }
  for (const HeightKey& hk : design.heights) {
    double s = wrapArc(hk.waypoint * spacing, total);
    bool inside = false;
    for (auto& z : zones)
      inside = inside || wrapArc(s - z.first, total) <= z.second - z.first;
    if (!inside) keys.push_back({s, hk.height});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.s < b.s; });
  return keys;
}

// Signed horizontal curvature (positive turning right) at arc length s, by central
// differences over a few units.
double curvatureAt(const DenseCurve& curve, double s) {
  const double h = 2.0;
  Point2 a = curveAt(curve, s - h), b = curveAt(curve, s), c = curveAt(curve, s + h);
  double h1 = std::atan2(b.z - a.z, b.x - a.x), h2 = std::atan2(c.z - b.z, c.x - b.x);
  double turn = std::remainder(h2 - h1, 2.0 * kPi);
  // Heading measured in the x-z plane: with y up, an increasing angle turns right.
  return turn / h;
}

double levelMask(const std::vector<std::pair<double, double>>& zones, double blend, double total,
                 double s) {
  double mask = 1.0;
  for (auto& z : zones) {
    double length = z.second - z.first;
    double into = wrapArc(s - z.first, total);
    double distance = 0.0;
    if (into > length) {
      double after = into - length, before = total - into;
      distance = std::min(after, before);
    }
    double t = std::min(distance / blend, 1.0);
    mask = std::min(mask, t * t * (3.0 - 2.0 * t));
  }
  return mask;
}

}  // namespace

TrackPath buildTrackPath(const TrackDesign& design) {
  DenseCurve curve = sampleCircuit(design.controlPoints);
  double total = curve.length.back();
  double origin = nearestArcLength(curve, design.startPosition.x, design.startPosition.z) +
                  design.startLineAhead;
  std::vector<std::pair<double, double>> zones;
  std::vector<Key> keys = heightKeys(design, curve, origin, zones);

  TrackPath path;
  path.length = total;
  path.samplesPerWaypoint = design.samplesPerWaypoint;
  path.halfWidth = design.roadWidth * 0.5;
  int count = design.waypointCount * design.samplesPerWaypoint;
  double ds = total / count;

  // Banking: curvature clamped, averaged along the road, faded out next to level zones.
  std::vector<double> rawBank(count);
  for (int k = 0; k < count; ++k) {
    // Banking lifts the outer edge: the right one in a left turn.
    double bank = -curvatureAt(curve, origin + k * ds) * design.bankPerCurvature;
    rawBank[k] = std::max(-design.maxBank, std::min(design.maxBank, bank));
  }
  int window = std::max(0, static_cast<int>(design.bankSmoothing / ds));
  double spacing = total / design.waypointCount;
  for (int k = 0; k < count; ++k) {
    double s = k * ds;
    double sum = 0.0;
    for (int j = -window; j <= window; ++j) sum += rawBank[((k + j) % count + count) % count];
    TrackSample sample;
    sample.s = s;
    sample.bank = sum / (2 * window + 1) * levelMask(zones, design.bankBlend, total, s);
    Point2 p = curveAt(curve, origin + s);
    sample.centre = {p.x, monotoneHeight(keys, total, s), p.z};
    for (const TrackGap& gap : design.gaps) {
      double into = wrapArc(s - gap.lipWaypoint * spacing, total);
      if (into > 1e-6 && into < gap.length - 1e-6) sample.road = false;
    }
    path.samples.push_back(sample);
  }
  // Frames from neighbouring centre points, so the slope is in the tangent.
  for (int k = 0; k < count; ++k) {
    TrackSample& sample = path.samples[k];
    const double h = 0.5;
    Point2 a = curveAt(curve, origin + sample.s - h), b = curveAt(curve, origin + sample.s + h);
    double ya = monotoneHeight(keys, total, sample.s - h), yb = monotoneHeight(keys, total, sample.s + h);
    sample.forward = normalize(Vec3{b.x - a.x, yb - ya, b.z - a.z});
    Vec3 flatRight = normalize(Vec3{-sample.forward.z, 0.0, sample.forward.x});
    Vec3 up = normalize(cross(flatRight, sample.forward));
    sample.right = flatRight * std::cos(sample.bank) + up * std::sin(sample.bank);
    sample.normal = normalize(cross(sample.right, sample.forward));
  }
  return path;
}

const TrackSample& waypointSample(const TrackPath& path, int i) {
  int count = static_cast<int>(path.samples.size());
  int k = i * path.samplesPerWaypoint;
  return path.samples[((k % count) + count) % count];
}

Vec3 roadPoint(const TrackSample& sample, double across) { return sample.centre + sample.right * across; }

Vec3 toTrackFrame(const TrackDesign& design, Vec3 world) { return world - design.trackOrigin; }
