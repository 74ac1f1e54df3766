#include "client/map/core/layout_engine.h"
#include "base/map.h"
#include "base/vector.h"
#include <cmath>
#include <cstdlib>

namespace {

struct LayoutEdge;

struct LayoutNode : IBase {
  uint32_t id;
  float x, y;
  float nx, ny;  // the next position, written by a force pass
  vector<Ptr<LayoutEdge>> edges;
  LayoutNode(uint32_t i, float px, float py) : id(i), x(px), y(py), nx(0), ny(0) {}
};

struct LayoutEdge : IBase {
  uint32_t id;
  Ptr<LayoutNode> a, b;
  LayoutEdge(uint32_t i, LayoutNode* from, LayoutNode* to) : id(i), a(from), b(to) {}
  LayoutNode* other(LayoutNode* n) const { return n == a.get() ? b.get() : a.get(); }
};

// The C runtime's rand() of the Windows runtime gives 0 to 32767; other runtimes are
// brought to the same range.
float randomUpTo(double limit) { return (float)((rand() & 0x7FFF) * limit / 32767); }

class Engine : public LayoutEngine {
public:
  Engine() : S(0), R(0), P(0), L(0), G(0), cx(0), cy(0) {}
  ~Engine() override {
    // Nodes and edges hold each other: break the cycles before the maps release them.
    for (auto it = all.begin(); it != all.end(); ++it) it->value->edges.clear();
    for (uint32_t i = 0; i < edges.size(); ++i) {
      edges[i]->a = nullptr;
      edges[i]->b = nullptr;
    }
  }

  void addNode(uint32_t id, uint32_t x, uint32_t y, bool fixed) override {
    float px = x == LAYOUT_RANDOM ? randomUpTo(100.0) : (float)x;
    float py = y == LAYOUT_RANDOM ? randomUpTo(100.0) : (float)y;
    Ptr<LayoutNode> n = new LayoutNode(id, px, py);
    all[id] = n;
    if (fixed)
      movable.erase(id);
    else
      movable[id] = n;
  }

  void addEdge(uint32_t id, uint32_t from, uint32_t to) override {
    Ptr<LayoutNode>* a = all.get(from);
    Ptr<LayoutNode>* b = all.get(to);
    if (!a || !b) return;
    Ptr<LayoutEdge> e = new LayoutEdge(id, *a, *b);
    (*a)->edges.push_back(e);
    (*b)->edges.push_back(e);
    edges.push_back(e);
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

  LayoutEngine* makeCoarser() override {
    Engine* coarse = new Engine;  // count 0: the caller adopts it
    bool leftOut = false;
    for (auto it = all.begin(); it != all.end(); ++it) {
      LayoutNode* n = it->value;
      if (n->edges.size() > 1)
        coarse->addNode(n->id, (uint32_t)(int32_t)n->x, (uint32_t)(int32_t)n->y, isFixed(n->id));
      else
        leftOut = true;
    }
    // A level that drops nothing is the same graph; one that keeps nothing lays nothing out.
    if (!leftOut || coarse->all.empty()) {
      delete coarse;
      return nullptr;
    }
    for (uint32_t i = 0; i < edges.size(); ++i) {
      LayoutEdge* e = edges[i];
      if (e->a->edges.size() > 1 && e->b->edges.size() > 1) coarse->addEdge(e->id, e->a->id, e->b->id);
    }
    coarse->setRepulsion((uint32_t)S, (uint32_t)R);
    coarse->setSpring((uint32_t)P, (uint32_t)L);
    return coarse;
  }

  void initFromCoarser(LayoutEngine* coarser) override {
    if (coarser) {
      for (auto it = all.begin(); it != all.end(); ++it) {
        LayoutPoint p = coarser->getPosition(it->key);
        if (p.x == 0 && p.y == 0) continue;
        it->value->x = (float)p.x;
        it->value->y = (float)p.y;
      }
    }
    for (auto it = all.begin(); it != all.end(); ++it) {
      LayoutNode* n = it->value;
      if (n->edges.size() != 1) continue;
      LayoutNode* q = n->edges[0]->other(n);
      n->x = n->x + q->x + randomUpTo(10.0) - 5;
      n->y = n->y + q->y + randomUpTo(10.0) - 5;
    }
  }

  void step(uint32_t iterations) override {
    if (all.empty()) return;
    float sx = 0, sy = 0;
    for (auto it = all.begin(); it != all.end(); ++it) {
      sx += it->value->x;
      sy += it->value->y;
    }
    cx = sx / all.size();
    cy = sy / all.size();
    float k = (float)(2 * (1.0 / all.size()));
    for (uint32_t i = 0; i < iterations; ++i) iterate(k);
    if (movable.size() == all.size()) {
      float minX = 1e8f, minY = 1e8f;
      for (auto it = all.begin(); it != all.end(); ++it) {
        if (it->value->x < minX) minX = it->value->x;
        if (it->value->y < minY) minY = it->value->y;
      }
      float shiftX = 75 - minX, shiftY = 50 - minY;
      for (auto it = all.begin(); it != all.end(); ++it) {
        it->value->x += shiftX;
        it->value->y += shiftY;
      }
    }
    for (auto it = all.begin(); it != all.end(); ++it) {
      it->value->x = clamp(it->value->x);
      it->value->y = clamp(it->value->y);
    }
  }

  LayoutPoint getPosition(uint32_t id) override {
    Ptr<LayoutNode>* n = all.get(id);
    if (!n) return LayoutPoint{0, 0};
    return LayoutPoint{(int32_t)(*n)->x, (int32_t)(*n)->y};
  }

  bool isFixed(uint32_t id) override { return !movable.contains(id); }
  uint32_t nodeCount() override { return all.size(); }
  uint32_t edgeCount() override { return edges.size(); }

private:
  static float clamp(float v) {
    if (!(v >= 0)) return 0;  // NaN as well
    return v > 65535 ? 65535 : v;
  }

  void iterate(float k) {
    for (auto it = movable.begin(); it != movable.end(); ++it) {
      LayoutNode* n = it->value;
      float fx = 0, fy = 0;
      // Repulsion from every node within the range (a range of 0 repels nothing).
      if (R > 0) {
        for (auto m = all.begin(); m != all.end(); ++m) {
          float dx = n->x - m->value->x, dy = n->y - m->value->y;
          float dist = std::fabs(dx) + std::fabs(dy);
          if (dist > R) continue;
          float d = dist > 1 ? dist : 1;
          float w = (R - d) * S / R;
          fx += dx / d * w;
          fy += dy / d * w;
        }
      }
      // Springs: a constant pull beyond their length, proportional within it (a length of 0
      // pulls constantly).
      for (uint32_t e = 0; e < n->edges.size(); ++e) {
        LayoutNode* o = n->edges[e]->other(n);
        float dist = std::fabs(n->x - o->x) + std::fabs(n->y - o->y);
        float d, w;
        if (dist > L || L <= 0) {
          d = dist > 0 ? dist : 1;
          w = P;
        } else {
          d = dist > 1 ? dist : 1;
          w = d * P / L;
        }
        fx += (o->x - n->x) / d * w;
        fy += (o->y - n->y) / d * w;
      }
      float m = std::fabs(n->x - cx) + std::fabs(n->y - cy);
      if (m > 0) {
        fx += (cx - n->x) / m * G;
        fy += (cy - n->y) / m * G;
      }
      n->nx = n->x + fx * k;
      n->ny = n->y + fy * k;
    }
    for (auto it = movable.begin(); it != movable.end(); ++it) {
      it->value->x = it->value->nx;
      it->value->y = it->value->ny;
    }
  }

  float S, R, P, L, G;
  map<uint32_t, Ptr<LayoutNode>> all;
  map<uint32_t, Ptr<LayoutNode>> movable;
  vector<Ptr<LayoutEdge>> edges;
  float cx, cy;
};

}  // namespace

LayoutEngine* newLayoutEngine() { return new Engine; }
