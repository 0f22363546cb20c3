/*
 * Holds one owned service object per interface in a function-local static, which the getters
 * dereference and the Install overloads replace.
 */
#include "core/neighbour_services.h"

namespace Scripts {
namespace {

template <class T>
std::unique_ptr<T>& Slot() {
  // Built on first use from the base class, so a getter works before any Install.
  static std::unique_ptr<T> slot = std::make_unique<T>();
  return slot;
}

template <class T>
void Put(std::unique_ptr<T> value) {
  // Null becomes a fresh default, keeping the slot filled for the getters; replacing destroys the
  // old object, so references taken earlier dangle.
  Slot<T>() = value ? std::move(value) : std::make_unique<T>();
}

}  // namespace

ScreenServices& Neighbours::Screens() { return *Slot<ScreenServices>(); }
MetaServices& Neighbours::Meta() { return *Slot<MetaServices>(); }
ShopServices& Neighbours::Shop() { return *Slot<ShopServices>(); }
PresentationServices& Neighbours::Presentation() { return *Slot<PresentationServices>(); }

void Neighbours::Install(std::unique_ptr<ScreenServices> screens) { Put(std::move(screens)); }
void Neighbours::Install(std::unique_ptr<MetaServices> meta) { Put(std::move(meta)); }
void Neighbours::Install(std::unique_ptr<ShopServices> shop) { Put(std::move(shop)); }
void Neighbours::Install(std::unique_ptr<PresentationServices> presentation) { Put(std::move(presentation)); }

void Neighbours::ResetAll() {
  Put<ScreenServices>(nullptr);
  Put<MetaServices>(nullptr);
  Put<ShopServices>(nullptr);
  Put<PresentationServices>(nullptr);
}

}  // namespace Scripts
