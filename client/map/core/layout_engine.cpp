// The multi-level force-directed layout (see layout_engine.h). Nodes live in flat arrays by
// slot (the order of adding); `order` lists the slots in id order for the passes whose
// order matters. One force iteration sorts the nodes into a grid of cells at least half the
// repulsion range wide (a counting sort), compares each pair of cells within reach once and
// gives both nodes their share, adds the springs once per edge and the gravity per node.
#include "client/map/core/layout_engine.h"
#include "base/random15.h"
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const float MAP_MAX = 65535;
const uint32_t NO_SLOT = 0xFFFFFFFFu;
// A level of more than MERGE_ABOVE nodes that dropping its leaves would leave with more than
// KEEP_MOST / KEEP_DENOMINATOR of its nodes also merges neighbouring nodes in pairs.
const uint32_t MERGE_ABOVE = 100;
const uint64_t KEEP_MOST = 4, KEEP_DENOMINATOR = 5;
// The repulsion's grid has cells of a fraction of its range: the cells within reach of a
// node then cover less ground beyond the range (a 5 x 5 block of cells half the range wide
// in place of a 3 x 3 block of full ones), so fewer pairs out of range are compared.
const uint32_t MAX_REACH = 2;
// A position beyond any repulsion's range (and still finite in every sum).
const float FAR_AWAY = 1e7f;
// The most a crowded layout is spread out before its boxes are pushed apart.
const float SPREAD_MOST = 4;

// Into [margin, MAP_MAX - margin]: the map's middle when the map is narrower than that.
float clampToMap(float v, float margin = 0) {
  if (margin * 2 >= MAP_MAX) return std::floor(MAP_MAX / 2);
  if (!(v >= margin)) return margin;  // NaN as well
  return v > MAP_MAX - margin ? MAP_MAX - margin : v;
}

// The nodes sorted into square cells: the slots of cell c are slot[start[c] .. start[c + 1]).
struct CellGrid {
  float originX = 0, originY = 0, size = 1;
  uint32_t columns = 1, rows = 1;
  // How many cells away (each way) a pair within the range may lie.
  uint32_t reach = 1;
  std::vector<uint32_t> start;
  std::vector<uint32_t> slot;  // node slots in cell order
  std::vector<uint32_t> cellOf, fill;

  // Sorts `count` nodes (slots where `take` is set, all when it is empty) into cells at
  // least `minSize` wide; at most about two cells a node, so sparse layouts stay cheap.
  // Pairs within `range` (at least the cells' width when 0) lie `reach` cells apart at most.
  void build(const std::vector<float>& px, const std::vector<float>& py, const std::vector<uint8_t>* take,
             float minSize, float range = 0) {
    uint32_t n = px.size();
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    uint32_t count = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (take && !(*take)[i]) continue;
      ++count;
      if (!(px[i] >= x0)) x0 = std::isnan(px[i]) ? x0 : px[i];
      if (!(px[i] <= x1)) x1 = std::isnan(px[i]) ? x1 : px[i];
      if (!(py[i] >= y0)) y0 = std::isnan(py[i]) ? y0 : py[i];
      if (!(py[i] <= y1)) y1 = std::isnan(py[i]) ? y1 : py[i];
    }
    if (!(x0 <= x1)) x0 = x1 = 0;
    if (!(y0 <= y1)) y0 = y1 = 0;
    originX = x0;
    originY = y0;
    double w = (double)x1 - x0, h = (double)y1 - y0;
    double s = minSize > 1 ? minSize : 1;
    double limit = 2.0 * count + 16;
    if ((w / s + 1) * (h / s + 1) > limit) s = std::max(s, std::sqrt(w * h / limit) + 1);
    while ((w / s + 1) * (h / s + 1) > limit) s *= 1.5;
    size = (float)s;
    columns = (uint32_t)(w / s) + 1;
    rows = (uint32_t)(h / s) + 1;
    reach = range > s ? (uint32_t)std::ceil(range / s) : 1;
    start.assign((size_t)columns * rows + 1, 0);
    cellOf.assign(n, 0);
    for (uint32_t i = 0; i < n; ++i) {
      if (take && !(*take)[i]) continue;
      cellOf[i] = cellAt(px[i], py[i]);
      ++start[cellOf[i] + 1];
    }
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    slot.resize(count);
    fill.assign(start.begin(), start.end() - 1);
    for (uint32_t i = 0; i < n; ++i) {
      if (take && !(*take)[i]) continue;
      slot[fill[cellOf[i]]++] = i;
    }
  }

  uint32_t cellAt(float px, float py) const {
    double cx = ((double)px - originX) / size, cy = ((double)py - originY) / size;
    uint32_t c = cx >= 0 && cx < columns ? (uint32_t)cx : (cx >= columns ? columns - 1 : 0);
    uint32_t r = cy >= 0 && cy < rows ? (uint32_t)cy : (cy >= rows ? rows - 1 : 0);
    return r * columns + c;
  }

  // Calls ranges(a0, a1, b0, b1) for every cell [a0, a1) that holds nodes (in cell order):
  // once with itself (b0 == a0), once with the cells east of it within reach, and once
  // with each row below within reach (the cells from `reach` west to `reach` east of it),
  // each a range [b0, b1) of neighbouring cells; every pair of cells within reach comes once.
  template <class Ranges>
  void eachCellPair(Ranges ranges) const {
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < columns; ++c) {
        uint32_t cell = r * columns + c;
        uint32_t a0 = start[cell], a1 = start[cell + 1];
        if (a0 == a1) continue;
        ranges(a0, a1, a0, a1);
        uint32_t west = c >= reach ? c - reach : 0, east = std::min(columns - 1, c + reach);
        if (east > c && start[cell + east - c + 1] != a1) ranges(a0, a1, a1, start[cell + east - c + 1]);
        for (uint32_t dr = 1; dr <= reach && r + dr < rows; ++dr) {
          uint32_t row = (r + dr) * columns;
          uint32_t b0 = start[row + west], b1 = start[row + east + 1];
          if (b0 != b1) ranges(a0, a1, b0, b1);
        }
      }
    }
  }

  // Calls visit(i, j) for every pair of positions (in cell order) of the same or of
  // neighbouring cells, each pair once.
  template <class Visit>
  void eachNearPair(Visit visit) const {
    eachCellPair([&](uint32_t a0, uint32_t a1, uint32_t b0, uint32_t b1) {
      for (uint32_t i = a0; i < a1; ++i)
        for (uint32_t j = b0 == a0 ? i + 1 : b0; j < b1; ++j) visit(i, j);
    });
  }

  // How many pairs eachNearPair visits.
  uint64_t pairCount() const {
    uint64_t total = 0;
    eachCellPair([&](uint32_t a0, uint32_t a1, uint32_t b0, uint32_t b1) {
      uint64_t a = a1 - a0;
      total += b0 == a0 ? a * (a - 1) / 2 : a * (b1 - b0);
    });
    return total;
  }
};

class Engine : public LayoutEngine {
public:
  Engine() : S(0), R(0), P(0), L(0), G(0), cx(0), cy(0), random(1), movableCount(0), prepared(true) {}

  void addNode(uint32_t id, uint32_t x, uint32_t y, bool fixed) override {
    float px = x == LAYOUT_RANDOM ? randomUpTo(100.0) : (float)x;
    float py = y == LAYOUT_RANDOM ? randomUpTo(100.0) : (float)y;
    auto found = slotOf.find(id);
    uint32_t s;
    if (found != slotOf.end()) {
      s = found->second;
      if (!fixedOf[s]) --movableCount;
    } else {
      s = ids.size();
      slotOf[id] = s;
      ids.push_back(id);
      X.push_back(0);
      Y.push_back(0);
      fixedOf.push_back(0);
      W.push_back(0);
      H.push_back(0);
    }
    X[s] = px;
    Y[s] = py;
    fixedOf[s] = fixed ? 1 : 0;
    if (!fixed) ++movableCount;
    prepared = false;
  }

  void addEdge(uint32_t id, uint32_t from, uint32_t to) override {
    auto a = slotOf.find(from), b = slotOf.find(to);
    if (a == slotOf.end() || b == slotOf.end()) return;
    edges.push_back(Edge{id, a->second, b->second});
    prepared = false;
  }

  void setGravity(uint32_t g) override { G = (float)g; }
  void setRepulsion(uint32_t s, uint32_t r) override {
    S = (float)s;
    R = (float)r;
  }
  void setSpring(uint32_t p, uint32_t l) override {
    P = (float)p;
    L = (float)l;
  }
  void setSeed(uint32_t seed) override {
    seedValue = seed;
    random.seed(seed);
  }
  void setNodeSize(uint32_t id, uint32_t width, uint32_t height) override {
    auto found = slotOf.find(id);
    if (found == slotOf.end()) return;
    W[found->second] = (float)width;
    H[found->second] = (float)height;
  }

  LayoutEngine* makeCoarser() override {
    prepare();
    uint32_t n = ids.size();
    partner.assign(n, NO_SLOT);
    // The nodes of degree 1 (and 0) are dropped; they come back beside their neighbour.
    uint32_t kept = 0;
    for (uint32_t s = 0; s < n; ++s)
      if (degree[s] > 1) ++kept;
    // What that leaves of a large graph may hardly shrink (paths and rings do not lose
    // their nodes): then neighbouring kept nodes are also merged in pairs.
    bool merge = kept > MERGE_ABOVE && (uint64_t)kept * KEEP_DENOMINATOR > (uint64_t)n * KEEP_MOST;
    if (merge) merge = matchPairs() > 0;
    // A level that drops nothing would be the same graph again.
    if (kept == n && !merge) return nullptr;
    Engine* coarse = new Engine;  // count 0: the caller adopts it
    coarse->setSeed(seedValue);
    for (uint32_t s : order)
      if (degree[s] > 1 && partner[s] == NO_SLOT)
        coarse->addNode(ids[s], (uint32_t)(int32_t)X[s], (uint32_t)(int32_t)Y[s], fixedOf[s] != 0);
    std::unordered_set<uint64_t> joined;
    for (const Edge& e : edges) {
      if (degree[e.a] <= 1 || degree[e.b] <= 1) continue;
      uint32_t a = partner[e.a] == NO_SLOT ? e.a : partner[e.a];
      uint32_t b = partner[e.b] == NO_SLOT ? e.b : partner[e.b];
      if (merge) {
        if (a == b) continue;
        uint64_t key = a < b ? ((uint64_t)a << 32 | b) : ((uint64_t)b << 32 | a);
        if (!joined.insert(key).second) continue;
      }
      coarse->addEdge(e.id, ids[a], ids[b]);
    }
    coarse->setRepulsion((uint32_t)S, (uint32_t)R);
    coarse->setSpring((uint32_t)P, (uint32_t)L);
    return coarse;
  }

  // Pairs of movable kept nodes joined by an edge, each node in one pair at most: in id
  // order, an unpaired node takes its unpaired neighbour of the smallest degree (the first
  // in its edge order among equals) and stands for both in the coarser level.
  uint32_t matchPairs() {
    uint32_t pairs = 0;
    for (uint32_t s : order) {
      if (degree[s] <= 1 || fixedOf[s] || partner[s] != NO_SLOT) continue;
      uint32_t best = NO_SLOT;
      for (uint32_t i = adjacencyStart[s]; i < adjacencyStart[s + 1]; ++i) {
        uint32_t q = adjacency[i];
        if (q == s || degree[q] <= 1 || fixedOf[q] || partner[q] != NO_SLOT) continue;
        if (best == NO_SLOT || degree[q] < degree[best]) best = q;
      }
      if (best == NO_SLOT) continue;
      partner[s] = s;
      partner[best] = s;
      ++pairs;
    }
    for (uint32_t s = 0; s < partner.size(); ++s)
      if (partner[s] == s) partner[s] = NO_SLOT;
    return pairs;
  }

  void initFromCoarser(LayoutEngine* coarser) override {
    prepare();
    if (coarser) {
      for (uint32_t s : order) {
        if (fixedOf[s]) continue;
        LayoutPoint p = coarser->getPosition(ids[s]);
        if (p.x == 0 && p.y == 0) continue;
        X[s] = (float)p.x;
        Y[s] = (float)p.y;
      }
    }
    // A node merged into its partner there starts beside it.
    if (partner.size() == ids.size())
      for (uint32_t s : order) {
        uint32_t q = partner[s];
        if (q == NO_SLOT || fixedOf[s]) continue;
        X[s] = X[q] + randomUpTo(10.0) - 5;
        Y[s] = Y[q] + randomUpTo(10.0) - 5;
      }
    // A leaf starts beside its only neighbour (seen at its new place when placed already).
    for (uint32_t s : order) {
      if (degree[s] != 1 || fixedOf[s]) continue;
      uint32_t q = adjacency[adjacencyStart[s]];
      X[s] = X[q] + randomUpTo(10.0) - 5;
      Y[s] = Y[q] + randomUpTo(10.0) - 5;
    }
  }

  void step(uint32_t iterations) override {
    uint32_t n = ids.size();
    if (!n) return;
    prepare();
    float sx = 0, sy = 0;
    for (uint32_t s : order) {
      sx += X[s];
      sy += Y[s];
    }
    cx = sx / n;
    cy = sy / n;
    float k = (float)(2 * (1.0 / n));
    if (movableCount)
      for (uint32_t i = 0; i < iterations; ++i) iterate(k);
    shiftAndClamp();
  }

  LayoutPoint getPosition(uint32_t id) override {
    auto found = slotOf.find(id);
    if (found == slotOf.end()) return LayoutPoint{0, 0};
    return LayoutPoint{(int32_t)X[found->second], (int32_t)Y[found->second]};
  }

  bool isFixed(uint32_t id) override {
    auto found = slotOf.find(id);
    return found == slotOf.end() || fixedOf[found->second];
  }
  uint32_t nodeCount() override { return ids.size(); }
  uint32_t edgeCount() override { return edges.size(); }

  uint64_t iterationWork() override {
    if (ids.empty()) return 0;
    uint64_t pairs = 0;
    if (R > 0) {
      buildRangeGrid();
      pairs = grid.pairCount();
    }
    return pairs + ids.size() + edges.size();
  }

  uint32_t removeOverlaps(uint32_t gap) override {
    while (!removeOverlapsStep(gap, ~(uint64_t)0)) {
    }
    return countOverlaps(boxes.boxed, boxes.gap, boxes.cell);
  }

  bool removeOverlapsStep(uint32_t gap, uint64_t work) override {
    prepare();
    if (boxes.phase == BoxWork::DONE || boxes.gapUnits != gap) beginBoxes(gap);
    uint64_t spent = 0;
    // A crowded layout is first spread out as a whole, so that the pushes find room.
    if (boxes.phase == BoxWork::SPREAD) {
      spent += spreadOut();
      boxes.phase = BoxWork::PUSH;
    }
    // Pushes: each overlapping pair apart along its shallower overlap, shared between two
    // movable nodes; a few passes settle nearly every layout.
    while (boxes.phase == BoxWork::PUSH && spent < work) {
      spent += pushPass() + ids.size();
      if (!boxes.lastOverlaps || ++boxes.passes >= 60) {
        shiftAndClamp();
        beginSettle();
      }
    }
    // What the pushes left: every movable node still overlapping another goes, in id
    // order, to the nearest free place on rings around it (its box on the map), among the
    // boxes that overlap nothing and those placed before it.
    while (boxes.phase == BoxWork::SETTLE && spent < work) {
      if (boxes.next >= boxes.queue.size()) {
        boxes.placed.clear();
        boxes.queue.clear();
        shiftAndClamp();
        boxes.phase = BoxWork::DONE;
        return true;
      }
      if (settleSome(boxes.queue[boxes.next], work - spent, spent)) ++boxes.next;
    }
    return boxes.phase == BoxWork::DONE;
  }

private:
  struct Edge {
    uint32_t id;
    uint32_t a, b;
  };

  float randomUpTo(double limit) { return (float)(random.next() * limit / 32767); }

  // The id order, the degrees and the adjacency (other ends in the order of adding).
  void prepare() {
    if (prepared) return;
    prepared = true;
    uint32_t n = ids.size();
    order.resize(n);
    for (uint32_t s = 0; s < n; ++s) order[s] = s;
    std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return ids[a] < ids[b]; });
    degree.assign(n, 0);
    for (const Edge& e : edges) {
      ++degree[e.a];
      ++degree[e.b];
    }
    adjacencyStart.assign(n + 1, 0);
    for (uint32_t s = 0; s < n; ++s) adjacencyStart[s + 1] = adjacencyStart[s] + degree[s];
    adjacency.resize(adjacencyStart[n]);
    std::vector<uint32_t> fill(adjacencyStart.begin(), adjacencyStart.end() - 1);
    for (const Edge& e : edges) {
      adjacency[fill[e.a]++] = e.b;
      adjacency[fill[e.b]++] = e.a;
    }
  }

  // Half a node's box, rounded up to whole units: a node at an integer position at least
  // this far from the map's edges (getPosition truncates) keeps its box on the map.
  static float halfOf(float size) { return std::ceil(size / 2); }

  // When every node is movable, the layout moves so that its smallest x is 75 and its
  // smallest y 50, or further where a box would then reach beyond the map's left or top
  // edge: the position is the centre of its box. Then every movable node's box is kept on
  // the map and every fixed node's position (fixed boxes are where the operator put them).
  void shiftAndClamp() {
    uint32_t n = ids.size();
    if (n && movableCount == n) {
      float minX = 1e8f, minY = 1e8f, needX = -1e8f, needY = -1e8f;
      for (uint32_t s = 0; s < n; ++s) {
        if (X[s] < minX) minX = X[s];
        if (Y[s] < minY) minY = Y[s];
        needX = std::max(needX, halfOf(W[s]) - X[s]);
        needY = std::max(needY, halfOf(H[s]) - Y[s]);
      }
      float shiftX = std::max(75 - minX, needX), shiftY = std::max(50 - minY, needY);
      for (uint32_t s = 0; s < n; ++s) {
        X[s] += shiftX;
        Y[s] += shiftY;
      }
    }
    for (uint32_t s = 0; s < n; ++s) {
      if (fixedOf[s]) {
        X[s] = clampToMap(X[s]);
        Y[s] = clampToMap(Y[s]);
      } else {
        X[s] = clampToMap(X[s], halfOf(W[s]));
        Y[s] = clampToMap(Y[s], halfOf(H[s]));
      }
    }
  }

  void iterate(float k) {
    uint32_t n = ids.size();
    FX.assign(n, 0);
    FY.assign(n, 0);
    // Repulsion within the range (a range of 0 repels nothing): (R - d) * S / R along the
    // line between the two, d the Manhattan distance but at least 1. The grid's cells are
    // squares of the turned plane (x + y, x - y), in which the nodes within a Manhattan
    // distance form a square: nearly two thirds of the nodes in the 5 x 5 cells of half the
    // range around a node are within its range.
    if (R > 0) {
      buildRangeGrid();
      uint32_t m = grid.slot.size();
      // Room for a last part of four read beyond the end (far away: out of any range).
      GXs.resize(m + 3);
      GYs.resize(m + 3);
      for (uint32_t i = 0; i < m; ++i) {
        GXs[i] = X[grid.slot[i]];
        GYs[i] = Y[grid.slot[i]];
      }
      for (uint32_t i = m; i < m + 3; ++i) GXs[i] = GYs[i] = FAR_AWAY;
      GX.assign(m + 3, 0);
      GY.assign(m + 3, 0);
      const float r = R, sr = S / R;
      const uint32_t reach = std::min(grid.reach, MAX_REACH);
      const float* gx = GXs.data();
      const float* gy = GYs.data();
      float* fx = GX.data();
      float* fy = GY.data();
      for (uint32_t row = 0; row < grid.rows; ++row) {
        for (uint32_t col = 0; col < grid.columns; ++col) {
          uint32_t cell = row * grid.columns + col;
          uint32_t a0 = grid.start[cell], a1 = grid.start[cell + 1];
          if (a0 == a1) continue;
          // The rest of this cell and the cells east of it within reach lie together in
          // cell order, and so do the cells of each row below within reach.
          uint32_t west = col >= reach ? col - reach : 0, eastmost = std::min(grid.columns - 1, col + reach);
          uint32_t east = grid.start[cell + eastmost - col + 1];
          uint32_t below[2 * MAX_REACH], belowCount = 0;
          for (uint32_t dr = 1; dr <= reach && row + dr < grid.rows; ++dr) {
            uint32_t first = (row + dr) * grid.columns;
            uint32_t b0 = grid.start[first + west], b1 = grid.start[first + eastmost + 1];
            if (b0 == b1) continue;
            below[belowCount++] = b0;
            below[belowCount++] = b1;
          }
          for (uint32_t i = a0; i < a1; ++i) {
            repel(gx, gy, fx, fy, i, i + 1, east, r, sr);
            for (uint32_t b = 0; b < belowCount; b += 2) repel(gx, gy, fx, fy, i, below[b], below[b + 1], r, sr);
          }
        }
      }
      for (uint32_t i = 0; i < m; ++i) {
        FX[grid.slot[i]] += GX[i];
        FY[grid.slot[i]] += GY[i];
      }
    }
    // Springs: a constant pull beyond their length, proportional within it (a length of 0
    // pulls constantly); the same force on both ends.
    for (const Edge& e : edges) {
      if (e.a == e.b) continue;
      float dx = X[e.b] - X[e.a], dy = Y[e.b] - Y[e.a];
      float dist = std::fabs(dx) + std::fabs(dy);
      float d, w;
      if (dist > L || L <= 0) {
        d = dist > 0 ? dist : 1;
        w = P;
      } else {
        d = dist > 1 ? dist : 1;
        w = d * P / L;
      }
      float f = w / d;
      FX[e.a] += dx * f;
      FY[e.a] += dy * f;
      FX[e.b] -= dx * f;
      FY[e.b] -= dy * f;
    }
    // Gravity towards the centre of all nodes; the movable nodes take their next position.
    for (uint32_t s = 0; s < n; ++s) {
      if (fixedOf[s]) continue;
      float m = std::fabs(X[s] - cx) + std::fabs(Y[s] - cy);
      float fx = FX[s], fy = FY[s];
      if (m > 0) {
        fx += (cx - X[s]) / m * G;
        fy += (cy - Y[s]) / m * G;
      }
      X[s] += fx * k;
      Y[s] += fy * k;
    }
  }

  // The repulsion between the position i and the positions [b0, b1) (in cell order), on
  // both sides; a pair out of range contributes a factor of 0. Four pairs at a time where
  // the processor has SSE2 (every x86-64 does), the same arithmetic otherwise.
  static void repel(const float* __restrict gx, const float* __restrict gy, float* __restrict fx,
                    float* __restrict fy, uint32_t i, uint32_t b0, uint32_t b1, float r, float sr) {
    const float xi = gx[i], yi = gy[i];
    float sumX = 0, sumY = 0;
    uint32_t j = b0;
#if defined(__SSE2__)
    // Four pairs at a time; the last part reads past b1 (the arrays have room for that)
    // and its lanes past b1 count for nothing.
    if (b0 < b1) {
      const __m128 vx = _mm_set1_ps(xi), vy = _mm_set1_ps(yi), vr = _mm_set1_ps(r), vsr = _mm_set1_ps(sr);
      const __m128 one = _mm_set1_ps(1), sign = _mm_set1_ps(-0.0f);
      const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
      __m128 accX = _mm_setzero_ps(), accY = _mm_setzero_ps();
      for (; j < b1; j += 4) {
        __m128 dx = _mm_sub_ps(vx, _mm_loadu_ps(gx + j));
        __m128 dy = _mm_sub_ps(vy, _mm_loadu_ps(gy + j));
        __m128 dist = _mm_add_ps(_mm_andnot_ps(sign, dx), _mm_andnot_ps(sign, dy));
        __m128 d = _mm_max_ps(dist, one);
        __m128 f = _mm_div_ps(_mm_mul_ps(_mm_sub_ps(vr, d), vsr), d);
        __m128 in = _mm_cmple_ps(dist, vr);
        if (b1 - j < 4) in = _mm_and_ps(in, _mm_castsi128_ps(_mm_cmplt_epi32(lane, _mm_set1_epi32((int)(b1 - j)))));
        f = _mm_and_ps(f, in);
        __m128 px = _mm_mul_ps(dx, f), py = _mm_mul_ps(dy, f);
        accX = _mm_add_ps(accX, px);
        accY = _mm_add_ps(accY, py);
        _mm_storeu_ps(fx + j, _mm_sub_ps(_mm_loadu_ps(fx + j), px));
        _mm_storeu_ps(fy + j, _mm_sub_ps(_mm_loadu_ps(fy + j), py));
      }
      float lanes[4];
      _mm_storeu_ps(lanes, accX);
      sumX = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
      _mm_storeu_ps(lanes, accY);
      sumY = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }
#else
    for (; j < b1; ++j) {
      float dx = xi - gx[j], dy = yi - gy[j];
      float dist = std::fabs(dx) + std::fabs(dy);
      float d = dist > 1 ? dist : 1;
      float f = dist <= r ? (r - d) * sr / d : 0.0f;
      sumX += dx * f;
      sumY += dy * f;
      fx[j] -= dx * f;
      fy[j] -= dy * f;
    }
#endif
    fx[i] += sumX;
    fy[i] += sumY;
  }

  // The grid of the repulsion: cells of half the range's width in the turned plane.
  void buildRangeGrid() {
    uint32_t n = ids.size();
    U.resize(n);
    V.resize(n);
    for (uint32_t s = 0; s < n; ++s) {
      U[s] = X[s] + Y[s];
      V[s] = X[s] - Y[s];
    }
    grid.build(U, V, nullptr, R / MAX_REACH, R);
  }

  bool overlap(uint32_t a, uint32_t b, float g) const {
    return std::fabs(X[a] - X[b]) < (W[a] + W[b]) / 2 + g && std::fabs(Y[a] - Y[b]) < (H[a] + H[b]) / 2 + g;
  }

  uint32_t countOverlaps(const std::vector<uint8_t>& boxed, float g, float cell) {
    grid.build(X, Y, &boxed, cell);
    uint32_t count = 0;
    grid.eachNearPair([&](uint32_t i, uint32_t j) {
      if (overlap(grid.slot[i], grid.slot[j], g)) ++count;
    });
    return count;
  }

  // The state of a removal of overlaps that runs in parts (removeOverlapsStep).
  struct BoxWork {
    enum Phase { DONE, SPREAD, PUSH, SETTLE } phase = DONE;
    uint32_t gapUnits = 0, passes = 0, lastOverlaps = 0;
    float gap = 0, cell = 1;
    std::vector<uint8_t> boxed;
    std::vector<uint32_t> queue;
    size_t next = 0;
    std::unordered_map<uint64_t, std::vector<uint32_t>> placed;
    // The search of the node queue[next]: where it started and how far it went.
    bool searching = false;
    float x0 = 0, y0 = 0;
    int32_t ring = 0, off = 0, side = 0;
  };

  void beginBoxes(uint32_t gap) {
    boxes = BoxWork();
    boxes.phase = BoxWork::SPREAD;
    boxes.gapUnits = gap;
    boxes.gap = (float)gap;
    boxes.boxed.assign(ids.size(), 0);
    float widest = 0;
    for (uint32_t s = 0; s < ids.size(); ++s) {
      boxes.boxed[s] = W[s] > 0 || H[s] > 0;
      widest = std::max(widest, std::max(W[s], H[s]));
    }
    boxes.cell = widest + boxes.gap + 1;
  }

  // When every node is movable and more than a quarter as many pairs of boxes as there are
  // boxes overlap, pushing them apart one pair at a time shoves whole neighbourhoods across
  // each other and tangles the links. Moving every node away from the layout's corner by
  // one factor keeps the drawing as it is (no link comes to cross another) and only
  // separates: the factor is the least that leaves at most that many pairs overlapping
  // (a pair parts once the factor stretches its distance along one axis to the room its
  // boxes need), at most SPREAD_MOST and what the map holds. Pairs that only a larger factor
  // would part are left to the pushes. Answers the pairs it compared.
  uint64_t spreadOut() {
    uint32_t n = ids.size();
    if (!n || movableCount != n) return 0;
    const float g = boxes.gap;
    grid.build(X, Y, &boxes.boxed, boxes.cell);
    uint64_t pairs = 0;
    std::vector<float> parting;
    grid.eachNearPair([&](uint32_t i, uint32_t j) {
      ++pairs;
      uint32_t a = grid.slot[i], b = grid.slot[j];
      float dx = std::fabs(X[a] - X[b]), dy = std::fabs(Y[a] - Y[b]);
      float needX = (W[a] + W[b]) / 2 + g, needY = (H[a] + H[b]) / 2 + g;
      if (dx >= needX || dy >= needY) return;
      float f = std::min(dx > 0 ? needX / dx : INFINITY, dy > 0 ? needY / dy : INFINITY);
      if (f <= SPREAD_MOST) parting.push_back(f);
    });
    size_t allowed = grid.slot.size() / 4;
    if (parting.size() <= allowed) return pairs;
    // The factor that parts all but `allowed` of these pairs.
    std::nth_element(parting.begin(), parting.end() - allowed - 1, parting.end());
    float factor = parting[parting.size() - allowed - 1];
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY, halfW = 0, halfH = 0;
    for (uint32_t s = 0; s < n; ++s) {
      minX = std::min(minX, X[s]);
      minY = std::min(minY, Y[s]);
      maxX = std::max(maxX, X[s] + W[s] / 2);
      maxY = std::max(maxY, Y[s] + H[s] / 2);
      halfW = std::max(halfW, halfOf(W[s]));
      halfH = std::max(halfH, halfOf(H[s]));
    }
    // Room on the map after the shift to (75, 50), or as far as the widest box needs.
    if (maxX - minX > 0) factor = std::min(factor, (MAP_MAX - std::max(75.0f, halfW)) / (maxX - minX));
    if (maxY - minY > 0) factor = std::min(factor, (MAP_MAX - std::max(50.0f, halfH)) / (maxY - minY));
    if (!(factor > 1)) return pairs;
    for (uint32_t s = 0; s < n; ++s) {
      X[s] = minX + (X[s] - minX) * factor;
      Y[s] = minY + (Y[s] - minY) * factor;
    }
    return pairs;
  }

  // One pass of pushes; answers the pairs it compared.
  uint64_t pushPass() {
    const float g = boxes.gap;
    grid.build(X, Y, &boxes.boxed, boxes.cell);
    uint32_t overlaps = 0;
    uint64_t pairs = 0;
    grid.eachNearPair([&](uint32_t i, uint32_t j) {
      ++pairs;
      uint32_t a = grid.slot[i], b = grid.slot[j];
      if (fixedOf[a] && fixedOf[b]) return;
      float dx = X[a] - X[b], dy = Y[a] - Y[b];
      float ox = (W[a] + W[b]) / 2 + g - std::fabs(dx);
      float oy = (H[a] + H[b]) / 2 + g - std::fabs(dy);
      if (ox <= 0 || oy <= 0) return;
      ++overlaps;
      bool alongX = ox < oy;
      float by = (alongX ? ox : oy) + 0.5f;
      float d = alongX ? dx : dy;
      float sign = d > 0 ? 1 : (d < 0 ? -1 : (a < b ? -1 : 1));
      float shareA = fixedOf[a] ? 0 : (fixedOf[b] ? 1 : 0.5f);
      float shareB = fixedOf[b] ? 0 : (fixedOf[a] ? 1 : 0.5f);
      float* pa = alongX ? &X[a] : &Y[a];
      float* pb = alongX ? &X[b] : &Y[b];
      *pa += sign * by * shareA;
      *pb -= sign * by * shareB;
    });
    boxes.lastOverlaps = overlaps;
    return pairs;
  }

  static uint64_t cellKey(int32_t column, int32_t row) { return ((uint64_t)(uint32_t)column << 32) | (uint32_t)row; }

  // The movable nodes that still overlap a box go to the queue; the others are placed.
  void beginSettle() {
    boxes.phase = BoxWork::SETTLE;
    uint32_t n = ids.size();
    std::vector<uint8_t> conflicted(n, 0);
    grid.build(X, Y, &boxes.boxed, boxes.cell);
    grid.eachNearPair([&](uint32_t i, uint32_t j) {
      uint32_t a = grid.slot[i], b = grid.slot[j];
      if (!overlap(a, b, boxes.gap)) return;
      if (!fixedOf[a]) conflicted[a] = 1;
      if (!fixedOf[b]) conflicted[b] = 1;
    });
    for (uint32_t s : order) {
      if (!boxes.boxed[s]) continue;
      if (conflicted[s])
        boxes.queue.push_back(s);
      else
        place(s);
    }
  }

  void place(uint32_t s) {
    boxes.placed[cellKey((int32_t)std::floor(X[s] / boxes.cell), (int32_t)std::floor(Y[s] / boxes.cell))].push_back(s);
  }

  // A look at the 3 x 3 cells around a place costs about as much as this many pairs.
  static const uint64_t LOOK_WORK = 200;

  bool freeAt(uint32_t s, uint64_t& spent) {
    spent += LOOK_WORK;
    int32_t c0 = (int32_t)std::floor(X[s] / boxes.cell), r0 = (int32_t)std::floor(Y[s] / boxes.cell);
    for (int32_t dc = -1; dc <= 1; ++dc)
      for (int32_t dr = -1; dr <= 1; ++dr) {
        auto it = boxes.placed.find(cellKey(c0 + dc, r0 + dr));
        if (it == boxes.placed.end()) continue;
        for (uint32_t o : it->second) {
          ++spent;
          if (overlap(s, o, boxes.gap)) return false;
        }
      }
    return true;
  }

  // Moves node s towards the nearest free place: its own first, then ring by ring of half a
  // box, each ring's sides from their middles outwards. A search that outlasts the work
  // given goes on at the next call; true once the node is placed.
  bool settleSome(uint32_t s, uint64_t work, uint64_t& spent) {
    uint64_t limit = spent + work;
    if (!boxes.searching) {
      boxes.searching = true;
      boxes.x0 = X[s];
      boxes.y0 = Y[s];
      boxes.off = 0;
      boxes.side = 0;
      boxes.ring = 1;
      if (freeAt(s, spent)) return settled(s);
    }
    float stepX = std::max(1.0f, (W[s] + boxes.gap) / 2), stepY = std::max(1.0f, (H[s] + boxes.gap) / 2);
    for (; boxes.ring < 65536; ++boxes.ring, boxes.off = 0) {
      for (; boxes.off <= boxes.ring; ++boxes.off, boxes.side = 0) {
        for (; boxes.side < 8; ++boxes.side) {
          if (spent >= limit) return false;
          int32_t ring = boxes.ring, off = boxes.off, side = boxes.side;
          if (off == 0 && (side & 1)) continue;
          int32_t u = (side & 1) ? -off : off;
          int32_t dxs, dys;
          switch (side >> 1) {
            case 0: dxs = ring; dys = u; break;
            case 1: dxs = -ring; dys = u; break;
            case 2: dxs = u; dys = ring; break;
            default: dxs = u; dys = -ring; break;
          }
          float x = boxes.x0 + dxs * stepX, y = boxes.y0 + dys * stepY;
          if (x < halfOf(W[s]) || y < halfOf(H[s]) || x > MAP_MAX - halfOf(W[s]) || y > MAP_MAX - halfOf(H[s]))
            continue;
          X[s] = x;
          Y[s] = y;
          if (freeAt(s, spent)) return settled(s);
        }
      }
    }
    // No free place on the whole map: it stays where it was.
    X[s] = boxes.x0;
    Y[s] = boxes.y0;
    return settled(s);
  }

  bool settled(uint32_t s) {
    boxes.searching = false;
    place(s);
    return true;
  }

  float S, R, P, L, G;
  float cx, cy;
  Random15 random;
  uint32_t seedValue = 1;
  // By slot (the order of adding).
  std::vector<uint32_t> ids;
  std::vector<float> X, Y, W, H;
  std::vector<uint8_t> fixedOf;
  std::map<uint32_t, uint32_t> slotOf;
  std::vector<Edge> edges;
  uint32_t movableCount;
  // Derived from the above by prepare().
  bool prepared;
  std::vector<uint32_t> order;
  std::vector<uint32_t> degree;
  std::vector<uint32_t> adjacencyStart, adjacency;
  // By slot, after makeCoarser: the node that stands for this one in the coarser level.
  std::vector<uint32_t> partner;
  // Scratch of the iterations.
  CellGrid grid;
  BoxWork boxes;
  std::vector<float> FX, FY, GX, GY, GXs, GYs, U, V;
};

}  // namespace

LayoutEngine* newLayoutEngine() { return new Engine; }
