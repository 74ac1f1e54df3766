// The multi-level force-directed layout (see layout_engine.h). Nodes live in flat arrays by
// slot (the order of adding); `order` lists the slots in id order for the passes whose
// order matters. One force iteration sorts the nodes into a grid of cells at least the
// repulsion range wide (a counting sort), compares each pair of neighbouring cells once and
// gives both nodes their share, adds the springs once per edge and the gravity per node.
#include "client/map/core/layout_engine.h"
#include "base/random15.h"
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const float MAP_MAX = 65535;

float clampToMap(float v) {
  if (!(v >= 0)) return 0;  // NaN as well
  return v > MAP_MAX ? MAP_MAX : v;
}

// The nodes sorted into square cells: the slots of cell c are slot[start[c] .. start[c + 1]).
struct CellGrid {
  float originX = 0, originY = 0, size = 1;
  uint32_t columns = 1, rows = 1;
  std::vector<uint32_t> start;
  std::vector<uint32_t> slot;  // node slots in cell order

  // Sorts `count` nodes (slots where `take` is set, all when it is empty) into cells at
  // least `minSize` wide; at most about two cells a node, so sparse layouts stay cheap.
  void build(const std::vector<float>& px, const std::vector<float>& py, const std::vector<uint8_t>* take,
             float minSize) {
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
    start.assign((size_t)columns * rows + 1, 0);
    std::vector<uint32_t> cellOf(n, 0);
    for (uint32_t i = 0; i < n; ++i) {
      if (take && !(*take)[i]) continue;
      cellOf[i] = cellAt(px[i], py[i]);
      ++start[cellOf[i] + 1];
    }
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    slot.resize(count);
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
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
  // once with itself (b0 == a0) and once with each of its forward neighbours (east, and the
  // three below) [b0, b1), so that every pair of neighbouring cells comes once.
  template <class Ranges>
  void eachCellPair(Ranges ranges) const {
    const int32_t dc[4] = {1, -1, 0, 1};
    const int32_t dr[4] = {0, 1, 1, 1};
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < columns; ++c) {
        uint32_t cell = r * columns + c;
        uint32_t a0 = start[cell], a1 = start[cell + 1];
        if (a0 == a1) continue;
        ranges(a0, a1, a0, a1);
        for (int k = 0; k < 4; ++k) {
          int64_t nc = (int64_t)c + dc[k], nr = (int64_t)r + dr[k];
          if (nc < 0 || nc >= columns || nr >= rows) continue;
          uint32_t other = (uint32_t)nr * columns + (uint32_t)nc;
          if (start[other] != start[other + 1]) ranges(a0, a1, start[other], start[other + 1]);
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
    Engine* coarse = new Engine;  // count 0: the caller adopts it
    coarse->setSeed(seedValue);
    bool leftOut = false;
    for (uint32_t s : order) {
      if (degree[s] > 1)
        coarse->addNode(ids[s], (uint32_t)(int32_t)X[s], (uint32_t)(int32_t)Y[s], fixedOf[s] != 0);
      else
        leftOut = true;
    }
    // A level that drops nothing would be the same graph again.
    if (!leftOut) {
      delete coarse;
      return nullptr;
    }
    for (const Edge& e : edges)
      if (degree[e.a] > 1 && degree[e.b] > 1) coarse->addEdge(e.id, ids[e.a], ids[e.b]);
    coarse->setRepulsion((uint32_t)S, (uint32_t)R);
    coarse->setSpring((uint32_t)P, (uint32_t)L);
    return coarse;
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
    // order, to the nearest free place on rings around it (within the map), among the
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

  void shiftAndClamp() {
    uint32_t n = ids.size();
    if (n && movableCount == n) {
      float minX = 1e8f, minY = 1e8f;
      for (uint32_t s = 0; s < n; ++s) {
        if (X[s] < minX) minX = X[s];
        if (Y[s] < minY) minY = Y[s];
      }
      float shiftX = 75 - minX, shiftY = 50 - minY;
      for (uint32_t s = 0; s < n; ++s) {
        X[s] += shiftX;
        Y[s] += shiftY;
      }
    }
    for (uint32_t s = 0; s < n; ++s) {
      X[s] = clampToMap(X[s]);
      Y[s] = clampToMap(Y[s]);
    }
  }

  void iterate(float k) {
    uint32_t n = ids.size();
    FX.assign(n, 0);
    FY.assign(n, 0);
    // Repulsion within the range (a range of 0 repels nothing): (R - d) * S / R along the
    // line between the two, d the Manhattan distance but at least 1. The grid's cells are
    // squares of the turned plane (x + y, x - y), in which the nodes within a Manhattan
    // distance form a square: neighbouring cells hold nearly half of what they hold there.
    if (R > 0) {
      buildRangeGrid();
      uint32_t m = grid.slot.size();
      GXs.resize(m);
      GYs.resize(m);
      for (uint32_t i = 0; i < m; ++i) {
        GXs[i] = X[grid.slot[i]];
        GYs[i] = Y[grid.slot[i]];
      }
      GX.assign(m, 0);
      GY.assign(m, 0);
      const float r = R, sr = S / R;
      const float* gx = GXs.data();
      const float* gy = GYs.data();
      float* fx = GX.data();
      float* fy = GY.data();
      for (uint32_t row = 0; row < grid.rows; ++row) {
        for (uint32_t col = 0; col < grid.columns; ++col) {
          uint32_t cell = row * grid.columns + col;
          uint32_t a0 = grid.start[cell], a1 = grid.start[cell + 1];
          if (a0 == a1) continue;
          // The rest of this cell and the next one east lie together in cell order, and
          // so do the three cells below (south-west to south-east).
          uint32_t east = col + 1 < grid.columns ? grid.start[cell + 2] : a1;
          uint32_t b0 = a1, b1 = a1;
          if (row + 1 < grid.rows) {
            uint32_t below = cell + grid.columns;
            b0 = grid.start[col > 0 ? below - 1 : below];
            b1 = grid.start[col + 1 < grid.columns ? below + 2 : below + 1];
          }
          for (uint32_t i = a0; i < a1; ++i) {
            repel(gx, gy, fx, fy, i, i + 1, east, r, sr);
            if (b0 != b1) repel(gx, gy, fx, fy, i, b0, b1, r, sr);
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
    if (b1 - b0 >= 4) {
      const __m128 vx = _mm_set1_ps(xi), vy = _mm_set1_ps(yi), vr = _mm_set1_ps(r), vsr = _mm_set1_ps(sr);
      const __m128 one = _mm_set1_ps(1), sign = _mm_set1_ps(-0.0f);
      __m128 accX = _mm_setzero_ps(), accY = _mm_setzero_ps();
      for (; j + 4 <= b1; j += 4) {
        __m128 dx = _mm_sub_ps(vx, _mm_loadu_ps(gx + j));
        __m128 dy = _mm_sub_ps(vy, _mm_loadu_ps(gy + j));
        __m128 dist = _mm_add_ps(_mm_andnot_ps(sign, dx), _mm_andnot_ps(sign, dy));
        __m128 d = _mm_max_ps(dist, one);
        __m128 f = _mm_div_ps(_mm_mul_ps(_mm_sub_ps(vr, d), vsr), d);
        f = _mm_and_ps(f, _mm_cmple_ps(dist, vr));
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
#endif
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
    fx[i] += sumX;
    fy[i] += sumY;
  }

  // The grid of the repulsion: cells of the range's width in the turned plane.
  void buildRangeGrid() {
    uint32_t n = ids.size();
    U.resize(n);
    V.resize(n);
    for (uint32_t s = 0; s < n; ++s) {
      U[s] = X[s] + Y[s];
      V[s] = X[s] - Y[s];
    }
    grid.build(U, V, nullptr, R);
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
    enum Phase { DONE, PUSH, SETTLE } phase = DONE;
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
    boxes.phase = BoxWork::PUSH;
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
          if (x < 0 || y < 0 || x > MAP_MAX || y > MAP_MAX) continue;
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
  // Scratch of the iterations.
  CellGrid grid;
  BoxWork boxes;
  std::vector<float> FX, FY, GX, GY, GXs, GYs, U, V;
};

}  // namespace

LayoutEngine* newLayoutEngine() { return new Engine; }
