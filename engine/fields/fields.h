#pragma once
// One list of a record's fields drives JSON reading and writing, setting a
// field from text by name, CSV rows and template component fields.
//
//   struct WorldData {
//     int Version = 0;
//     std::string WorldId;
//     std::vector<GeneratorSaveData> Generators;
//     VH_FIELDS(WorldData, Version, WorldId, Generators)
//   };
//
// A record that extends another lists only its own fields:
//   struct PrestigeRequest : DefaultParameters {
//     int Count = 0;
//     VH_FIELDS_EXTENDS(PrestigeRequest, DefaultParameters, Count)
//   };
//
// The visitor is called as v(name, field) for every field in declaration order.
#include <type_traits>

#include "engine/fields/for_each.h"

#define VH_FIELD_VISIT_ONE(f) v(#f, self.f);

#define VH_FIELDS(Type, ...)                                         \
  using FieldsOwner = Type;                                          \
  template <class VhSelf, class VhVisitor>                           \
  static void VisitFieldsOf(VhSelf& self, VhVisitor&& v) {           \
    (void)self;                                                      \
    (void)v;                                                         \
    VH_FOR_EACH(VH_FIELD_VISIT_ONE, __VA_ARGS__)                     \
  }                                                                  \
  template <class VhVisitor>                                         \
  void VisitFields(VhVisitor&& v) {                                  \
    VisitFieldsOf(*this, v);                                         \
  }                                                                  \
  template <class VhVisitor>                                         \
  void VisitFields(VhVisitor&& v) const {                            \
    VisitFieldsOf(*this, v);                                         \
  }

#define VH_FIELDS_EXTENDS(Type, Base, ...)                                 \
  using FieldsOwner = Type;                                                \
  template <class VhSelf, class VhVisitor>                                 \
  static void VisitFieldsOf(VhSelf& self, VhVisitor&& v) {                 \
    using VhBase = std::conditional_t<std::is_const_v<VhSelf>, const Base, Base>; \
    Base::VisitFieldsOf(static_cast<VhBase&>(self), v);                    \
    VH_FOR_EACH(VH_FIELD_VISIT_ONE, __VA_ARGS__)                           \
  }                                                                        \
  template <class VhVisitor>                                               \
  void VisitFields(VhVisitor&& v) {                                        \
    VisitFieldsOf(*this, v);                                               \
  }                                                                        \
  template <class VhVisitor>                                               \
  void VisitFields(VhVisitor&& v) const {                                  \
    VisitFieldsOf(*this, v);                                               \
  }

namespace Engine::Fields {

// True for types declared with VH_FIELDS / VH_FIELDS_EXTENDS.
template <class T>
concept Record = requires { typename T::FieldsOwner; };

// True when T itself (not only a base) declares a field list.
template <class T>
concept OwnsFields = Record<T> && std::is_same_v<typename T::FieldsOwner, T>;

}  // namespace Engine::Fields
