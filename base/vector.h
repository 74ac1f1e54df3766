// Growable arrays. vector_base is the untyped engine (sizes in bytes); vector<T> is the typed
// template over it. A vector holds only its begin and end; the capacity is what the size
// hook reports for its block. Element types that need construction relocate through a
// per-type function; plain types move with memmove and grow with the realloc hook.
#pragma once
#include "base/memory.h"
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Constructs the element at dst from the one at src and leaves src destroyed.
typedef void (*RelocateFn)(void* dst, void* src);

class vector_base {
public:
  vector_base() : begin_(nullptr), end_(nullptr) {}

  // Makes the capacity at least n bytes; never shrinks. Aborts when memory is exhausted.
  void reserve_raw(uint64_t n, uint32_t elemSize, RelocateFn move);
  // Opens a gap of count elements at pos and returns it; end already covers the gap.
  char* insert_raw(char* pos, uint64_t count, uint32_t elemSize, RelocateFn move);
  // Moves [src, end) down to dst; the elements of [dst, src) must already be destroyed.
  char* erase_raw(char* dst, char* src, uint32_t elemSize, RelocateFn move);
  void swap(vector_base& other) {
    std::swap(begin_, other.begin_);
    std::swap(end_, other.end_);
  }
  void free_raw() { freeHook(this, begin_); }

protected:
  char* begin_;
  char* end_;
};

template <class T>
void relocateElement(void* dst, void* src) {
  T* s = static_cast<T*>(src);
  new (dst) T(std::move(*s));
  s->~T();
}

// Plain element types pass no relocation function.
template <class T>
constexpr RelocateFn relocatorOf() {
  return std::is_trivially_copyable<T>::value ? nullptr : &relocateElement<T>;
}

template <class T>
class vector : protected vector_base {
  static constexpr RelocateFn MOVE = relocatorOf<T>();
  static constexpr uint32_t ES = (uint32_t)sizeof(T);

public:
  typedef T value_type;
  typedef T* iterator;
  typedef const T* const_iterator;

  vector() {}
  vector(const T* first, const T* last) { insert(end(), first, last); }
  // A vector of n value-initialised (zero-filled for plain types) elements.
  explicit vector(uint32_t n) { resize(n); }
  vector(std::initializer_list<T> items) { insert(end(), items.begin(), items.end()); }
  vector(const vector& other) { insert(end(), other.begin(), other.end()); }
  vector(vector&& other) {
    moveHook(this, &other);
    begin_ = other.begin_;
    end_ = other.end_;
    other.begin_ = other.end_ = nullptr;
  }
  ~vector() {
    destroyRange(begin(), end());
    free_raw();
  }

  vector& operator=(const vector& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  // No self test: a self move leaves the vector empty.
  vector& operator=(vector&& other) {
    moveHook(this, &other);
    destroyRange(begin(), end());
    free_raw();
    begin_ = other.begin_;
    end_ = other.end_;
    other.begin_ = other.end_ = nullptr;
    return *this;
  }

  void assign(const T* first, const T* last) {
    if (first >= begin() && first < end()) {  // the range is our own: keep a copy
      vector tmp(first, last);
      clear();
      insert(begin(), tmp.begin(), tmp.end());
      return;
    }
    clear();
    insert(begin(), first, last);
  }
  void assign(uint32_t n, const T& value) {
    T copy(value);
    clear();
    insert(begin(), n, copy);
  }

  T* begin() { return reinterpret_cast<T*>(begin_); }
  T* end() { return reinterpret_cast<T*>(end_); }
  const T* begin() const { return reinterpret_cast<const T*>(begin_); }
  const T* end() const { return reinterpret_cast<const T*>(end_); }
  T* data() { return begin(); }
  const T* data() const { return begin(); }
  uint32_t size() const { return (uint32_t)((end_ - begin_) / ES); }
  bool empty() const { return begin_ == end_; }
  uint32_t capacity() const { return sizeHook(const_cast<vector*>(this), begin_) / ES; }
  T& operator[](uint32_t i) { return begin()[i]; }
  const T& operator[](uint32_t i) const { return begin()[i]; }
  T& front() { return *begin(); }
  T& back() { return end()[-1]; }
  const T& front() const { return *begin(); }
  const T& back() const { return end()[-1]; }

  // Grows to twice the count (at least one element) when full.
  T* push_back(const T& value) {
    if (size() == capacity()) {
      if (&value >= begin() && &value < end()) {  // the value lives in our block
        T copy(value);
        grow();
        return push_back(copy);
      }
      grow();
    }
    T* slot = end();
    new (slot) T(value);
    end_ += ES;
    return slot;
  }
  T* push_back(T&& value) {
    if (size() == capacity()) {
      if (&value >= begin() && &value < end()) {
        T copy(std::move(value));
        grow();
        return push_back(std::move(copy));
      }
      grow();
    }
    T* slot = end();
    new (slot) T(std::move(value));
    end_ += ES;
    return slot;
  }
  void pop_back() {
    end()[-1].~T();
    end_ -= ES;
  }

  // Insertion grows to exactly what is needed (raised to a multiple of 8 bytes). Plain
  // elements come over in one copy (a read of 256 KiB appended to a byte vector is one
  // memcpy, not a loop over its bytes).
  T* insert(T* pos, const T* first, const T* last) {
    if (first == last) return pos;
    if (first >= begin() && first < end()) {  // the range is our own: keep a copy
      vector tmp(first, last);
      return insert(pos, tmp.begin(), tmp.end());
    }
    uint64_t n = (uint64_t)(last - first);
    T* gap = reinterpret_cast<T*>(insert_raw(reinterpret_cast<char*>(pos), n, ES, MOVE));
    if constexpr (std::is_trivially_copyable<T>::value)
      memcpy(static_cast<void*>(gap), first, (size_t)(n * ES));
    else
      for (uint64_t i = 0; i < n; ++i) new (gap + i) T(first[i]);
    return gap;
  }
  T* insert(T* pos, uint32_t n, const T& value) {
    if (n == 0) return pos;
    T copy(value);
    T* gap = reinterpret_cast<T*>(insert_raw(reinterpret_cast<char*>(pos), n, ES, MOVE));
    for (uint32_t i = 0; i < n; ++i) new (gap + i) T(copy);
    return gap;
  }
  T* insert(T* pos, const T& value) { return insert(pos, 1, value); }

  T* erase(T* first, T* last) {
    if (first == last) return first;
    destroyRange(first, last);
    return reinterpret_cast<T*>(erase_raw(reinterpret_cast<char*>(first), reinterpret_cast<char*>(last), ES, MOVE));
  }
  T* erase(T* pos) { return erase(pos, pos + 1); }
  void clear() { erase(begin(), end()); }

  void resize(uint32_t n) {
    uint32_t c = size();
    if (n < c) {
      erase(begin() + n, end());
    } else if (n > c) {
      T* gap = reinterpret_cast<T*>(insert_raw(end_, n - c, ES, MOVE));
      for (uint32_t i = 0; i < n - c; ++i) new (gap + i) T();
    }
  }
  void reserve(uint32_t n) { reserve_raw((uint64_t)n * ES, ES, MOVE); }
  void swap(vector& other) { vector_base::swap(other); }

  bool contains(const T& value) const { return find(value) != end(); }
  const T* find(const T& value) const {
    for (const T* p = begin(); p != end(); ++p)
      if (*p == value) return p;
    return end();
  }
  T* find(const T& value) {
    for (T* p = begin(); p != end(); ++p)
      if (*p == value) return p;
    return end();
  }
  // Erases every element equal to value, keeping the order of the rest.
  bool removeAll(const T& value) {
    T copy(value);
    bool any = false;
    for (uint32_t i = 0; i < size();) {
      if (begin()[i] == copy) {
        erase(begin() + i);
        any = true;
      } else {
        ++i;
      }
    }
    return any;
  }

  bool operator==(const vector& other) const {
    if (end_ - begin_ != other.end_ - other.begin_) return false;
    for (uint32_t i = 0; i < size(); ++i)
      if (!(begin()[i] == other.begin()[i])) return false;
    return true;
  }
  bool operator!=(const vector& other) const { return !(*this == other); }

private:
  void grow() {
    uint32_t c = size();
    reserve_raw((uint64_t)(c ? 2 * (uint64_t)c : 1) * ES, ES, MOVE);
  }
  static void destroyRange(T* first, T* last) {
    if (!std::is_trivially_destructible<T>::value)
      for (T* p = first; p != last; ++p) p->~T();
  }
};
