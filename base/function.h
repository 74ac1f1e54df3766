// Callback values. A function<R(A...)> is two words {fn; obj} holding one of:
//   nothing                     fn = obj = null
//   a plain function            fn = obj = the function; called as fn(a...)
//   a function with a context   fn = the function, obj = the context; called fn(obj, a...)
//   a callable object           fn = null, obj = a heap callable owned by the value
// Plain functions, functions with a context and lambdas that capture nothing are copied
// and called without touching the heap; a bound member function or a capturing lambda
// lives in a heap callable that is cloned when the value is copied.
//
//   function<void(uint32_t)> a(&onCount);                  // plain
//   function<void(uint32_t)> b(&onCountWith, context);     // void onCountWith(void*, uint32_t)
//   function<void(uint32_t)> c(window, &Window::onCount);  // bound member (target not counted)
//   function<void(uint32_t)> d([name](uint32_t n) { ... }); // functor with its captures
#pragma once
#include "base/memory.h"
#include <cstddef>
#include <type_traits>
#include <utility>

template <class Sig>
class callable;
template <class Sig>
class function;

// A heap callable: invoke, clone, then the destructors.
template <class R, class... A>
class callable<R(A...)> {
public:
  virtual R invoke(A... a) const = 0;
  virtual callable* clone() const = 0;
  virtual ~callable() {}
};

// A member function bound to a target that the callable does not count.
template <class Sig, class T, class M>
class BoundMember;
template <class R, class... A, class T, class M>
class BoundMember<R(A...), T, M> : public callable<R(A...)> {
public:
  BoundMember(T* t, M m) : target(t), member(m) {}
  R invoke(A... a) const override {
    if constexpr (std::is_void<R>::value)
      (target->*member)(std::forward<A>(a)...);
    else
      return (target->*member)(std::forward<A>(a)...);
  }
  callable<R(A...)>* clone() const override { return new BoundMember(*this); }

private:
  T* target;
  M member;
};

// A body written where the callback is made, with its captured state.
template <class Sig, class F>
class Functor;
template <class R, class... A, class F>
class Functor<R(A...), F> : public callable<R(A...)> {
public:
  explicit Functor(F&& f) : body(std::move(f)) {}
  explicit Functor(const F& f) : body(f) {}
  R invoke(A... a) const override {
    if constexpr (std::is_void<R>::value)
      body(std::forward<A>(a)...);
    else
      return body(std::forward<A>(a)...);
  }
  callable<R(A...)>* clone() const override { return new Functor(body); }

private:
  mutable F body;
};

template <class R, class... A>
class function<R(A...)> {
public:
  typedef R (*Plain)(A...);
  typedef R (*WithContext)(void*, A...);
  typedef callable<R(A...)> Callable;

  function() : fn(nullptr), obj(nullptr) {}
  function(std::nullptr_t) : fn(nullptr), obj(nullptr) {}
  function(Plain f) : fn(reinterpret_cast<Raw>(f)), obj(reinterpret_cast<void*>(f)) {}
  function(WithContext f, void* context) : fn(reinterpret_cast<Raw>(f)), obj(context) {}
  // Takes ownership of a heap callable.
  explicit function(Callable* c) : fn(nullptr), obj(c) {}
  // A member function (virtual or not) of target; the target is not counted.
  template <class T, class M, class = std::enable_if_t<std::is_member_function_pointer<M>::value>>
  function(T* target, M member) : fn(nullptr), obj(new BoundMember<R(A...), T, M>(target, member)) {}
  // A lambda or other function object: one without captures becomes a plain function.
  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<std::is_class<D>::value && !std::is_same<D, function>::value &&
                                     std::is_invocable_r<R, D&, A...>::value>>
  function(F&& f) : fn(nullptr), obj(nullptr) {
    if constexpr (std::is_convertible<D, Plain>::value) {
      Plain p = f;
      fn = reinterpret_cast<Raw>(p);
      obj = reinterpret_cast<void*>(p);
    } else {
      obj = new Functor<R(A...), D>(std::forward<F>(f));
    }
  }

  function(const function& other) : fn(other.fn), obj(other.obj) {
    if (!fn && obj) obj = static_cast<Callable*>(obj)->clone();
  }
  // Take-over: the words move and the source becomes empty.
  function(function&& other) : fn(other.fn), obj(other.obj) { other.fn = nullptr, other.obj = nullptr; }
  ~function() { reset(); }

  function& operator=(const function& other) {
    if (this == &other) return *this;
    reset();
    fn = other.fn;
    obj = other.obj;
    if (!fn && obj) obj = static_cast<Callable*>(obj)->clone();
    return *this;
  }
  function& operator=(function&& other) {
    if (this == &other) return *this;
    reset();
    fn = other.fn;
    obj = other.obj;
    other.fn = nullptr;
    other.obj = nullptr;
    return *this;
  }

  void reset() {
    if (!fn && obj) delete static_cast<Callable*>(obj);
    fn = nullptr;
    obj = nullptr;
  }
  explicit operator bool() const { return fn || obj; }

  // Calls in the form the words give. Calling an empty value does nothing and returns a
  // default result.
  R operator()(A... a) const {
    if (fn) {
      if (reinterpret_cast<void*>(fn) == obj) return reinterpret_cast<Plain>(fn)(std::forward<A>(a)...);
      return reinterpret_cast<WithContext>(fn)(obj, std::forward<A>(a)...);
    }
    if (obj) return static_cast<Callable*>(obj)->invoke(std::forward<A>(a)...);
    if constexpr (std::is_void<R>::value) {
      return;
    } else if constexpr (std::is_default_constructible<R>::value) {
      return R();
    } else {
      abortWith("empty function called");
    }
  }

  // The two words, for tests and for code that must know the form.
  bool isPlain() const { return fn && reinterpret_cast<void*>(fn) == obj; }
  bool hasContext() const { return fn && reinterpret_cast<void*>(fn) != obj; }
  bool isCallable() const { return !fn && obj; }
  void* context() const { return hasContext() ? obj : nullptr; }
  const Callable* target() const { return isCallable() ? static_cast<const Callable*>(obj) : nullptr; }

private:
  typedef void (*Raw)();
  Raw fn;
  void* obj;
};
