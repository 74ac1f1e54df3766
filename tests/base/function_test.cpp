/*
 * Checks a callable wrapper that can be empty or hold a plain function, a function with a context
 * pointer, a bound member or a callable object of its own. The free functions leave their
 * arguments in globals, which the tests read after the call. Probe's live count shows when the
 * wrapper clones, hands over or destroys its callable; it is shared, so tests that use it set it
 * to 0 first. Shape and Square give different results for the same call, which reveals whether a
 * bound member is dispatched virtually.
 */
#include "base/function.h"
#include "base/string.h"
#include <gtest/gtest.h>

namespace {

int g_plainArg = 0;
void plain(int a) { g_plainArg = a; }
void* g_context = nullptr;
int g_contextArg = 0;
void withContext(void* context, int a) {
  g_context = context;
  g_contextArg = a;
}
int twice(int a) { return 2 * a; }

// Counts its live instances, so that clones and their destruction can be seen.
struct Probe {
  static int live;
  int base = 100;
  Probe() { ++live; }
  // Declaring this and the destructor suppresses the implicit move constructor, so moving a Probe
  // also copies it and is counted.
  Probe(const Probe& o) : base(o.base) { ++live; }
  ~Probe() { --live; }
  int operator()(int a) const { return base + a; }
};
int Probe::live = 0;

struct Shape {
  int calls = 0;
  virtual ~Shape() {}
  virtual int area(int scale) { return ++calls, scale; }
  int plainMember(int a) const { return a + 1; }
};
struct Square : Shape {
  int area(int scale) override { return ++calls, scale * scale; }
};

TEST(Function, EmptyValues) {
  function<void(int)> f;
  EXPECT_FALSE(f);
  f(3);  // does nothing
  function<int(int)> g(nullptr);
  EXPECT_FALSE(g);
  // Calling an empty wrapper that returns a value yields 0 rather than failing.
  EXPECT_EQ(g(3), 0);
  function<void(int)> none(static_cast<void (*)(int)>(nullptr));
  EXPECT_FALSE(none);
}

TEST(Function, PlainFunctionIsCalledWithoutAContext) {
  function<void(int)> f(&plain);
  EXPECT_TRUE(f);
  EXPECT_TRUE(f.isPlain());
  f(7);
  EXPECT_EQ(g_plainArg, 7);
  function<int(int)> t(twice);
  EXPECT_EQ(t(21), 42);
}

TEST(Function, ContextFunctionGetsItsContextFirst) {
  int cookie = 0;
  function<void(int)> f(&withContext, &cookie);
  EXPECT_TRUE(f.hasContext());
  EXPECT_EQ(f.context(), &cookie);
  f(9);
  EXPECT_EQ(g_context, &cookie);
  EXPECT_EQ(g_contextArg, 9);
  function<void(int)> nullContext(&withContext, nullptr);
  // Emptiness depends on the function alone; a null context is an ordinary value and is passed on.
  EXPECT_TRUE(nullContext);
  nullContext(1);
  EXPECT_EQ(g_context, nullptr);
}

TEST(Function, BoundMembersDispatchVirtually) {
  Square sq;
  Shape& shape = sq;
  function<int(int)> f(&shape, &Shape::area);
  EXPECT_TRUE(f.isCallable());
  // Square gives 5 * 5 = 25, whereas a call bound statically to Shape would give 5.
  EXPECT_EQ(f(5), 25);
  EXPECT_EQ(sq.calls, 1);
  function<int(int)> g(&shape, &Shape::plainMember);
  EXPECT_EQ(g(5), 6);
  // A member that returns int fits a void signature; the result is discarded but the call still
  // counts in sq.calls.
  function<void(int)> dropsResult(&shape, &Shape::area);
  dropsResult(2);
  EXPECT_EQ(sq.calls, 2);
}

TEST(Function, CopiesCloneTheCallableIndependently) {
  Probe::live = 0;
  {
    function<int(int)> f{Probe()};
    EXPECT_EQ(Probe::live, 1);
    {
      function<int(int)> copy(f);
      EXPECT_EQ(Probe::live, 2);
      EXPECT_NE(copy.target(), f.target());
      EXPECT_EQ(copy(1), 101);
    }
    EXPECT_EQ(Probe::live, 1);  // destroying the copy left the first intact
    EXPECT_EQ(f(2), 102);
    function<int(int)>& same = f;
    f = same;  // self assignment changes nothing
    EXPECT_EQ(Probe::live, 1);
    EXPECT_EQ(f(3), 103);
    function<int(int)> other(&twice);
    // Assigning over a plain function clones f's Probe, so two are alive.
    other = f;
    EXPECT_EQ(Probe::live, 2);
    other = function<int(int)>(&twice);  // replaces and frees the clone
    EXPECT_EQ(Probe::live, 1);
    EXPECT_EQ(other(4), 8);
  }
  EXPECT_EQ(Probe::live, 0);
}

TEST(Function, TakeOverEmptiesTheSource) {
  Probe::live = 0;
  function<int(int)> f{Probe()};
  const void* callable = f.target();
  function<int(int)> g(std::move(f));
  EXPECT_FALSE(f);
  // The same address and a count of 1 show that the callable itself changed hands and was not
  // cloned.
  EXPECT_EQ(g.target(), callable);
  EXPECT_EQ(Probe::live, 1);
  function<int(int)> h;
  h = std::move(g);
  EXPECT_FALSE(g);
  EXPECT_EQ(h(1), 101);
  h.reset();
  EXPECT_FALSE(h);
  EXPECT_EQ(Probe::live, 0);
}

TEST(Function, LambdasWithoutCapturesArePlainOthersKeepTheirState) {
  function<int(int)> f([](int a) { return a * 3; });
  EXPECT_TRUE(f.isPlain());  // no heap
  EXPECT_EQ(f(3), 9);
  string name("zelk");
  function<string(int)> g([name](int n) {
    string s(name);
    s.append(n, '!');
    return s;
  });
  EXPECT_TRUE(g.isCallable());
  // The lambda captured name by value, so this change must not show in g or its copy.
  name.append("-changed");
  function<string(int)> copy(g);
  g.reset();
  EXPECT_EQ(copy(2), "zelk!!");
  int counter = 0;
  // counter lives inside the stored callable and persists between calls, so the two calls append
  // '1' and then '2'. name is captured by reference and changes here.
  function<void()> counting([counter, &name]() mutable { name.push_back((char)('0' + ++counter)); });
  counting();
  counting();
  EXPECT_EQ(name, "zelk-changed12");
}

TEST(Function, StringArgumentsArriveAsCopiesTheCalleeMayKeep) {
  string kept;
  function<void(string)> keep([&kept](string s) {
    s.append(" (seen)");
    kept = std::move(s);
  });
  string original("event");
  keep(original);
  EXPECT_EQ(original, "event");
  EXPECT_EQ(kept, "event (seen)");
}

}  // namespace
