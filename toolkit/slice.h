#pragma once
// Slice<T>: a view of [min, max) of a list that is also its own enumerator.
// Callers keep 0 <= min <= max <= the list's count; the slice does not clamp,
// but it never reads past the list's end (an element past it reads as the
// default after an assertion).
#include <string>
#include <vector>

#include <fmt/format.h>

#include "toolkit/orr_assert.h"

namespace Scripts::Orrindale {

template <class T>
class Slice {
 public:
  Slice() = default;
  Slice(const std::vector<T>& sourceList, int min, int max)
      : sourceList_(&sourceList), min_(min), max_(max), index_(min) {}

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Length() const { return max_ - min_; }

  // The element at position min + i, after asserting that i lies in the slice.
  const T& operator[](int i) const {
    if (i < 0) Orr::Assert(false, fmt::format("Tried to index with a value that was less than zero: {}", i));
    if (i >= Length())
      Orr::Assert(false, fmt::format("Tried to index with a value that was greater than the length of the slice: {}", i));
    return Read(min_ + i);
  }

  // Enumerating works on a copy, so the slice itself is not disturbed.
  Slice GetEnumerator() const { return *this; }

  // Reads the next element into Current; true when one was read.
  bool MoveNext() {
    const bool read = index_ < max_;
    if (read) current_ = Read(index_);
    ++index_;
    return read;
  }
  const T& Current() const { return current_; }
  void Reset() {
    index_ = min_;
    current_ = T{};
  }
  void Dispose() {
    sourceList_ = nullptr;
    current_ = T{};
  }

  std::vector<T> ToList() const {
    std::vector<T> out;
    if (Length() > 0) out.reserve(static_cast<size_t>(Length()));
    for (int i = min_; i < max_; ++i) out.push_back(Read(i));
    return out;
  }

  // Range-for support.
  class Iterator {
   public:
    Iterator(const Slice* slice, int index) : slice_(slice), index_(index) {}
    const T& operator*() const { return slice_->Read(index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const Iterator& o) const { return index_ == o.index_; }

   private:
    const Slice* slice_;
    int index_;
  };
  Iterator begin() const { return Iterator(this, min_); }
  Iterator end() const { return Iterator(this, max_ > min_ ? max_ : min_); }

 private:
  const T& Read(int at) const {
    if (!sourceList_ || at < 0 || static_cast<size_t>(at) >= sourceList_->size()) {
      Orr::Assert(false, fmt::format("Slice read outside its list: {}", at));
      static const T kDefault{};
      return kDefault;
    }
    return (*sourceList_)[static_cast<size_t>(at)];
  }

  const std::vector<T>* sourceList_ = nullptr;
  int min_ = 0;
  int max_ = 0;
  int index_ = 0;
  T current_{};
};

namespace SliceExtensions {

// [0, count); the count is read now.
template <class T>
Scripts::Orrindale::Slice<T> Slice(const std::vector<T>& list) {
  return {list, 0, static_cast<int>(list.size())};
}
template <class T>
Scripts::Orrindale::Slice<T> Slice(const std::vector<T>& list, int min, int max) {
  return {list, min, max};
}
template <class T>
Scripts::Orrindale::Slice<T> SliceMax(const std::vector<T>& list, int max) {
  return {list, 0, max};
}
template <class T>
Scripts::Orrindale::Slice<T> SliceMin(const std::vector<T>& list, int min) {
  return {list, min, static_cast<int>(list.size())};
}

}  // namespace SliceExtensions
}  // namespace Scripts::Orrindale
